// The estimate window's environment view: its Calc menu and the format dialogs of its selection.
#include "estimate/window/Poste.h"

#include "database/DirectoryFiles.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/sheet/CellProtection.h"
#include "estimate/sheet/DefineName.h"
#include "estimate/sheet/FindDlg.h"
#include "estimate/sheet/GotoCell.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"

#include <QFontDialog>
#include <QInputDialog>

#include <cmath>

namespace estimatewindow {

using startup::Text;

namespace {

constexpr int EnvironCalcPartialItem = 3;
// Fonts and row heights are stored in twips, a twentieth of a point: 12 points are 240.
constexpr int EnvironTwipsPerPoint = 20;
constexpr int EnvironRowHeightText = 3073;   // "Hauteur des lignes sélectionnées"
constexpr int EnvironColumnWidthText = 1221; // "Largeur des colonnes"
constexpr int EnvironNumberFormatText = 2942;
constexpr int EnvironProtectedCellsText = 3162;

// A dialog asking one number, answered through the modal hand-over.
std::optional<double> AskEnvironNumber(QWidget* parent, int label, double value, double maximum)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setLabelText(Text(label));
    dialog.setDoubleRange(0, maximum);
    dialog.setDoubleDecimals(2);
    dialog.setDoubleValue(value);
    database::RunModal(dialog);
    // No value on cancel, which keeps a cancelled dialog apart from an accepted 0.
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.doubleValue();
}

} // namespace

// The partial calculation has its own driver; the three listed commands go to Calc under their own
// number. An item outside these four does nothing.
void Poste::EMnuCalcItem_Click(qint16 item)
{
    if (item == EnvironCalcPartialItem)
        RunDriver(&calc::CalculPartiel);
    else if (item == qint16(CalcCommand::CostSum) || item == qint16(CalcCommand::GlobalSum) ||
             item == qint16(CalcCommand::AutomaticChanges))
        Calc(item);
}

void Poste::MarkEnvironFormatted()
{
    SetNeedToSave();
    NeedAnEnvironRefresh(true);
    MarkEnvironModified();
}

// Runs a dialog that changes the current environment sheet. The marks for saving and refreshing
// are set before the dialog opens, whatever its answer. The callback receives the sheet with the
// view's protection lifted, and must finish its writes before it returns.
void Poste::EnvironFormatDialog(const std::function<void(sheet::Sheet&)>& dialog)
{
    MarkEnvironFormatted();
    views_[1]->setEnableProtection(false);
    dialog(EnvironWorkbook().current());
    // An early return in a callback, as on cancel, leaves only the lambda, so the protection still
    // comes back on here.
    views_[1]->setEnableProtection(true);
    GiveFocusTOActiveControl();
}

void Poste::EFontMnu_Click()
{
    // The dialog opens on the font of the active cell, but the answer goes to the whole selection:
    // cells that differed before all end with the same name, size and styles.
    EnvironFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        const sheet::Font& current = s.format(at.row, at.col).font;
        QFont font(current.name);
        // 210 twips divided as a double give 10.5 points; an integer division would lose the half
        // point.
        font.setPointSizeF(double(current.size) / EnvironTwipsPerPoint);
        font.setBold(current.bold);
        font.setItalic(current.italic);
        font.setUnderline(current.underline);
        font.setStrikeOut(current.strikeout);
        QFontDialog dialog(font, this);
        database::RunModal(dialog);
        if (dialog.result() != QDialog::Accepted)
            return;
        const QFont chosen = dialog.selectedFont();
        FormatSelection([&](sheet::CellFormat& f) {
            f.font.name = chosen.family();
            // Rounded rather than cut, since a product such as 10.5 * 20 must land on the whole
            // 210 even when the floating value falls just below it.
            f.font.size = int(std::lround(chosen.pointSizeF() * EnvironTwipsPerPoint));
            f.font.bold = chosen.bold();
            f.font.italic = chosen.italic();
            f.font.underline = chosen.underline();
            f.font.strikeout = chosen.strikeOut();
        });
    });
}

void Poste::ERowHeight()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        // The active cell's row gives the proposed height, in points; the accepted height then
        // goes to the rows of each selected area.
        const double points = double(s.rowHeightSetting(s.activeCell().row)) / EnvironTwipsPerPoint;
        // The test is on the presence of an answer, not its value: an accepted 0 is applied, a
        // cancel is not. The upper bound of 409 points makes 8180 twips.
        if (const std::optional<double> height = AskEnvironNumber(this, EnvironRowHeightText, points, 409))
            for (const sheet::Range& area : s.selection().areas)
                s.setRowHeight(area.row1, area.row2, int(std::lround(*height * EnvironTwipsPerPoint)));
    });
}

void Poste::EColumnWidth()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        // Widths are kept in 256ths of a character: 2560 is proposed as 10, and an answer of 8.5
        // is stored as 2176.
        const double characters = double(s.colWidthChars256(s.activeCell().col)) / 256;
        if (const std::optional<double> width = AskEnvironNumber(this, EnvironColumnWidthText, characters, 255))
            for (const sheet::Range& area : s.selection().areas)
                s.setColWidthChars256(area.col1, area.col2, int(std::lround(*width * 256)));
    });
}

// The active cell's format string is proposed for editing; on acceptance the text goes unchanged
// to every cell FormatSelection visits.
void Poste::EFmnNumberMnu_Click()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        QInputDialog dialog(this);
        dialog.setLabelText(Text(EnvironNumberFormatText));
        dialog.setTextValue(s.format(at.row, at.col).numberFormat);
        database::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted)
            FormatSelection([&](sheet::CellFormat& f) { f.numberFormat = dialog.textValue(); });
    });
}

// Searching formats nothing, so this does not go through EnvironFormatDialog: no mark is set and
// the protection stays on. The selection handler is called directly afterwards, because the search
// may have left the cursor on another cell.
void Poste::EFindMnu_Click()
{
    startup::G().DialogParam8.clear();
    sheetcommands::FindDlg dialog(EnvironWorkbook().current(), this);
    database::RunModal(dialog);
    EnvironF1Book1_SelChange();
    views_[1]->setFocus();
}

// The workbook recalculates once the replacements are over. The protection stays on: locked
// cells keep their formulas.
void Poste::FindAndReplace()
{
    sheet::Workbook& book = EnvironWorkbook();
    book.setAutoRecalc(false);
    sheetcommands::FindReplace dialog(book.current(), this);
    database::RunModal(dialog);
    book.setAutoRecalc(true);
    book.recalc();
    // Unlike the format dialogs, the marks wait for the result: closing the dialog without a
    // replacement leaves the environment unmarked. They follow the recalculation, so a refresh
    // starts from up-to-date values.
    if (dialog.replacedCells() > 0) {
        NeedAnEnvironRefresh(true);
        MarkEnvironModified();
    }
    GiveFocusTOActiveControl();
}

void Poste::EGotoMnu_Click()
{
    sheetcommands::GotoCell dialog(EnvironWorkbook().current(), this);
    database::RunModal(dialog);
}

// Defining a name goes through the format path, so the environment is marked and the view's
// protection is off while the dialog is open.
void Poste::ENameMnu_Click()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        sheetcommands::DefineName dialog(s, this);
        database::RunModal(dialog);
    });
}

void Poste::EProtectMnu_Click()
{
    // A selection that the page rules protect is refused with a message before the dialog is
    // built, so its lock settings cannot be edited from here.
    if (environment::IsEnvironSelectionProtected(EnvironWorkbook(), Options.PVMode)) {
        MarkEnvironFormatted();
        ui::MsgBox(Text(EnvironProtectedCellsText), ui::vbExclamation);
        views_[1]->setFocus();
        return;
    }
    EnvironFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        sheetcommands::CellProtection dialog(s.format(at.row, at.col), this);
        database::RunModal(dialog);
        // The dialog starts from the active cell's format but applies its choice to each selected
        // cell's own format.
        if (dialog.result() == QDialog::Accepted)
            FormatSelection([&](sheet::CellFormat& f) { dialog.apply(f); });
    });
}

} // namespace estimatewindow
