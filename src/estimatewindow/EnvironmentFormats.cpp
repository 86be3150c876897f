// The estimate window's environment view: its Calc and Tools menus and the dialogs of its selection.
#include "estimatewindow/EnvironmentPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/bordereau/PricingCommands.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/sheet/DefineName.h"
#include "estimate/sheet/GotoCell.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/SheetLayoutService.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/CellBorder.h"
#include "sheetdialogs/CellFill.h"
#include "sheetdialogs/CellFont.h"
#include "sheetdialogs/CellProtection.h"
#include "sheetdialogs/CharColor.h"
#include "sheetdialogs/FindDlg.h"
#include "sheetdialogs/ObjectDefinition.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"

#include <QPointer>

#include <cmath>

namespace estimatewindow {

using startup::Text;

namespace {

// The Calc menu's items: the partial recalculation here; the cost-price and global
// recalculations and the automatic modifications as the estimate's Calc menu has them.
constexpr int EnvironCalcPartialItem = 3;
// Row heights are stored in twentieths of a point while the dialog speaks in points: a stored 255
// is shown as 12.75.
constexpr int EnvironTwipsPerPoint = 20;
constexpr int EnvironRowHeightText = 3073; // "Hauteur des lignes sélectionnées"
constexpr double EnvironHighestRow = 409;  // points
constexpr int EnvironProtectedCellsText = 3162;
constexpr int EnvironFormatFailedText = 3277;
constexpr int EnvironChartLineText = 5936, EnvironChartLineTitleText = 5254;

// What InsertANewChart places: its kind, its size in columns and rows, and the message
// telling of it.
struct EnvironNewObject {
    sheet::DrawingObject::Kind kind;
    double width, height;
    int title, text, hint;
};

// The default stands for the list box, which holds because InsertANewChart refuses numbers outside
// its range before calling. A new kind needs its own case here and a wider range there.
EnvironNewObject EnvironObjectToPlace(qint16 passedParm)
{
    using Kind = sheet::DrawingObject::Kind;
    switch (passedParm) {
    case startup::InsertChartParm: return {Kind::Chart, 6, 15, 2303, 5405, 5396};
    case startup::InsertCheckBoxParm: return {Kind::CheckBox, 2, 1, 2297, 1558, 5411};
    default: return {Kind::ListBox, 2, 4, 2297, 1559, 5412};
    }
}

} // namespace

// The partial recalculation goes through its driver function, while the three others are passed on
// under their own command number. Any other item number is ignored.
void EnvironmentPart::EMnuCalcItem_Click(qint16 item)
{
    if (item == EnvironCalcPartialItem)
        session_.Window->Find<calc::CalcRuns>()->RunDriver(&calc::CalculPartiel);
    else if (item == qint16(bordereau::CalcCommand::CostSum) || item == qint16(bordereau::CalcCommand::GlobalSum) ||
             item == qint16(bordereau::CalcCommand::AutomaticChanges))
        session_.Window->Find<calc::CalcRuns>()->Calc(item);
}

void EnvironmentPart::EMnuToolsItem_Click(qint16 item)
{
    if (item != startup::EnvironToolsVariablesItem)
        return;
    ShowEstimateVariablesDialog();
    // The variables are published again after the dialog closes, whatever its answer, so the
    // workbooks' names agree with the values now in force.
    LoadENVVar();
}

// NeedAnEnvironRefresh does more than show a notice: with the automatic option set it starts a
// partial recalculation, so this call may take that path before it returns.
void EnvironmentPart::MarkEnvironFormatted()
{
    session_.Window->SetNeedToSave();
    NeedAnEnvironRefresh(true);
    MarkEnvironModified();
}

// The common frame of the modal format commands. Protection has to be off while the dialog's
// result is written, since it may fall on locked cells, and it goes back on before the focus
// returns to the sheet. The callback must therefore return normally: an exception leaving it would
// skip the line that restores protection.
void EnvironmentPart::EnvironFormatDialog(const std::function<void(sheet::Sheet&)>& dialog)
{
    MarkEnvironFormatted();
    EnvironView()->setEnableProtection(false);
    dialog(EnvironWorkbook().current());
    EnvironView()->setEnableProtection(true);
    session_.Window->GiveFocusTOActiveControl();
}

std::optional<sheet::Font> EnvironmentPart::AskFont(const sheet::Font& current, bool withColor)
{
    sheetcommands::CellFont dialog(current, withColor, frame_);
    database::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.font();
}

void EnvironmentPart::EFontMnu_Click()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        if (const std::optional<sheet::Font> chosen = AskFont(s.format(at.row, at.col).font, false))
            FormatToolsOf(*session_.Window).FormatSelection([&](sheet::CellFormat& f) {
                // The font was asked for without its colour, so each format's own colour is saved
                // around the assignment. With red and black cells selected, a new typeface changes
                // both and leaves them red and black.
                const sheet::Color colour = f.font.color;
                f.font = *chosen;
                f.font.color = colour;
            });
    });
}

void EnvironmentPart::AskSelectedRowsHeight(sheet::Sheet& s)
{
    // The active row's height is the starting value, and the answer is written to the rows of
    // every selected area. A typed 15 is stored as 300; rounding keeps a product such as 12.3
    // times 20 at 246 if floating point lands just below it.
    const double points = double(s.rowHeightSetting(s.activeCell().row)) / EnvironTwipsPerPoint;
    if (const std::optional<double> height =
            sheetcommands::AskSheetNumber(frame_, Text(EnvironRowHeightText), points, EnvironHighestRow))
        for (const sheet::Range& area : s.selection().areas)
            s.setRowHeight(area.row1, area.row2, int(std::lround(*height * EnvironTwipsPerPoint)));
}

void EnvironmentPart::ERowHeight()
{
    EnvironFormatDialog([this](sheet::Sheet& s) { AskSelectedRowsHeight(s); });
}

void EnvironmentPart::EColumnWidth()
{
    EnvironFormatDialog([this](sheet::Sheet& s) { sheetcommands::AskSelectedColumnsWidth(s, frame_); });
}

void EnvironmentPart::EFmnNumberMnu_Click()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        const QString current = s.format(at.row, at.col).numberFormat;
        if (const std::optional<QString> format = sheetcommands::AskNumberFormat(frame_, current))
            FormatToolsOf(*session_.Window).FormatSelection([&](sheet::CellFormat& f) { f.numberFormat = *format; });
    });
}

void EnvironmentPart::EAlignMnu_Click()
{
    // The dialog opens on the active cell's alignment, then applies its result to the formats of
    // the whole selection, so cells that differed beforehand take what the dialog applies.
    EnvironFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        sheetcommands::CellAlignment dialog(s.format(at.row, at.col), frame_);
        database::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted)
            FormatToolsOf(*session_.Window).FormatSelection([&](sheet::CellFormat& f) { dialog.apply(f); });
    });
}

void EnvironmentPart::EBorderMnu_Click()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        sheetcommands::CellBorder dialog(frame_);
        database::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted)
            ApplyEnvironFormat([&] {
                // Borders go to the sheet by whole area, not through FormatSelection's cell
                // formats, because an outline depends on where a cell lies within its area.
                for (const sheet::Range& area : s.selection().areas)
                    s.setBorders(area, dialog.spec());
            });
    });
}

void EnvironmentPart::EFillMnu_Click()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        sheetcommands::CellFill dialog(s.format(at.row, at.col), frame_);
        database::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted)
            ApplyEnvironFormat([&] {
                FormatToolsOf(*session_.Window).FormatSelection([&](sheet::CellFormat& f) { dialog.apply(f); });
            });
    });
}

// A sheet error is caught here and turned into a message, so that control returns to
// EnvironFormatDialog, which still has to put the protection back.
void EnvironmentPart::ApplyEnvironFormat(const std::function<void()>& apply)
{
    try {
        apply();
    } catch (const sheet::Error&) {
        ui::MsgBox(Text(EnvironFormatFailedText), ui::vbExclamation);
    }
}

// The palette is shown without waiting, so this returns before a colour is chosen. That is why
// EnvironFormatDialog doesn't serve here: its protection-off span would end too early, and
// WriteEnvironFontColor opens its own.
void EnvironmentPart::EFontColorMnu_Click()
{
    MarkEnvironFormatted();
    EnvironView()->setEnableProtection(false);
    const sheet::Sheet& s = EnvironWorkbook().current();
    const sheet::CellRef at = s.activeCell();
    QWidget* main = frame_->window();
    const sheet::Color current = sheet::FromQColor(sheet::ToQColor(s.format(at.row, at.col).font.color));
    sheetcommands::PlaceUnderTextColorTool(*main, current);
    startup::G().DialogValue7 = sheetcommands::CharColorEnvironMode;
    // The palette can outlive this object. The QPointer turns null when the object is destroyed,
    // and a colour chosen after that is dropped instead of being written through a dead pointer.
    QPointer<EnvironmentPart> self(this);
    auto* palette = new sheetcommands::CharColor(
        [self](sheet::Color color) {
            if (self)
                self->WriteEnvironFontColor(color);
        },
        main);
    palette->show();
    EnvironView()->setEnableProtection(true);
}

void EnvironmentPart::WriteEnvironFontColor(sheet::Color color)
{
    EnvironView()->setEnableProtection(false);
    // Sheet and selection are read when the colour is chosen, not when the palette was opened: if
    // the user has selected other cells meanwhile, those are coloured. Other font attributes stay
    // as they are.
    sheet::Sheet& s = EnvironWorkbook().current();
    for (const sheet::Range& area : s.selection().areas)
        s.modifyFormat(area, [color](sheet::CellFormat& f) { f.font.color = color; });
    EnvironView()->setEnableProtection(true);
    EnvironView()->setFocus();
}

// The object is defined before the protection goes back on; cancelled, it is removed. A chart
// draws the values of the selection's first area, which needs two rows and two columns.
void EnvironmentPart::InsertANewChart(qint16 passedParm)
{
    if (passedParm < startup::InsertChartParm || passedParm > startup::InsertListBoxParm)
        return;
    sheet::Sheet& s = EnvironWorkbook().current();
    const sheet::Range first = s.selection().areas.front().normalized();
    const bool chart = passedParm == startup::InsertChartParm;
    if (chart && (first.row1 == first.row2 || first.col1 == first.col2)) {
        ui::MsgBox(Text(EnvironChartLineText), ui::vbExclamation, Text(EnvironChartLineTitleText));
        EnvironView()->setFocus();
        return;
    }
    const EnvironNewObject placed = EnvironObjectToPlace(passedParm);
    sheet::DrawingObject object;
    object.kind = placed.kind;
    // Objects are placed by zero-based cell edges. A chart on a selection starting at C5 runs from
    // x 2, y 4 to x 8, y 19, that is 6 columns and 15 rows; the selection's own size has no effect
    // on it.
    object.x1 = first.col1 - 1;
    object.y1 = first.row1 - 1;
    object.x2 = object.x1 + placed.width;
    object.y2 = object.y1 + placed.height;
    if (chart)
        object.source = first;
    EnvironView()->setEnableProtection(false);
    // The id is kept, and the object is looked up by it each time it is needed, so no pointer into
    // the sheet is held while the message and the dialog run.
    const int id = s.addObject(object);
    ui::MsgBox(Text(placed.text) + QStringLiteral("\n\n") + Text(placed.hint), ui::vbInformation, Text(placed.title));
    sheetcommands::ObjectDefinition dialog(*s.object(id), frame_);
    database::RunModal(dialog);
    if (dialog.result() == QDialog::Accepted) {
        dialog.apply(*s.object(id));
        MarkEnvironFormatted();
    } else {
        s.deleteObject(id);
    }
    EnvironView()->viewport()->update();
    EnvironView()->setEnableProtection(true);
    EnvironView()->setFocus();
}

void EnvironmentPart::EFindMnu_Click()
{
    startup::G().DialogParam8.clear();
    sheetcommands::FindDlg dialog(*EnvironView(), false, session_.RunningRecall, frame_);
    database::RunModal(dialog);
    // The search may have moved the active cell, so the combos and the cell box are brought up to
    // date by a direct call.
    EnvironF1Book1_SelChange();
    EnvironView()->setFocus();
}

// The workbook recalculates once the replacements are over. The protection stays on: locked
// cells keep their formulas.
void EnvironmentPart::FindAndReplace()
{
    sheet::Workbook& book = EnvironWorkbook();
    book.setAutoRecalc(false);
    sheetcommands::FindReplace dialog(book.current(), frame_);
    database::RunModal(dialog);
    book.setAutoRecalc(true);
    book.recalc();
    // The workbook has been recalculated either way, but the refresh notice and the save marks
    // depend on at least one cell having been replaced.
    if (dialog.replacedCells() > 0) {
        NeedAnEnvironRefresh(true);
        MarkEnvironModified();
    }
    session_.Window->GiveFocusTOActiveControl();
}

void EnvironmentPart::EGotoMnu_Click()
{
    sheetcommands::GotoCell dialog(EnvironWorkbook().current(), frame_);
    database::RunModal(dialog);
}

void EnvironmentPart::ENameMnu_Click()
{
    EnvironFormatDialog([this](sheet::Sheet& s) {
        sheetcommands::DefineName dialog(s, frame_);
        database::RunModal(dialog);
    });
}

void EnvironmentPart::EProtectMnu_Click()
{
    // The test runs while protection is still on and ends the command for a selection that must
    // stay protected, so EnvironFormatDialog never opens the sheet for it.
    if (environment::IsEnvironSelectionProtected(EnvironWorkbook(), session_.Options.PVMode)) {
        MarkEnvironFormatted();
        ui::MsgBox(Text(EnvironProtectedCellsText), ui::vbExclamation);
        EnvironView()->setFocus();
        return;
    }
    EnvironFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        sheetcommands::CellProtection dialog(s.format(at.row, at.col), frame_);
        database::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted)
            FormatToolsOf(*session_.Window).FormatSelection([&](sheet::CellFormat& f) { dialog.apply(f); });
    });
}

} // namespace estimatewindow
