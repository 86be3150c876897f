// The format dialogs of the estimate workbook: fonts, text colour and alignment of task labels
// and free cells, number formats, borders, fills, protection and column widths.
#include "estimatewindow/SheetLayoutPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimatewindow/EstimateSession.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/CellBorder.h"
#include "sheetdialogs/CellFill.h"
#include "sheetdialogs/CellProtection.h"
#include "sheetdialogs/CharColor.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace estimatewindow {

using startup::Text;

namespace {

constexpr int OnlyLabelsOrFreeAreaText = 1418;
constexpr int FormatDialogFailedText = 3277;
constexpr int ProtectRefusedTitle = 6995, ProtectRefusedText = 3928, ProtectRefusedHintText = 5962;
constexpr int BillLabelColumn = 2;
constexpr int LastBillColumn = 26;     // Z: the bill's fixed columns end here
constexpr int LastTaskSheetColumn = 9; // the task sheet's system columns start at J
constexpr int FirstBillHiddenColumn = 10;
constexpr int LastTaskSheetHiddenColumn = 40;

// The selection is column B and nothing else.
bool OnlyLabelColumn(const sheet::Sheet& bill)
{
    const sheet::Range area = bill.selection().areas.front();
    return bill.activeCell().col == BillLabelColumn && area.col1 == BillLabelColumn && area.col2 == BillLabelColumn;
}

// `Dialog` shown on the active cell's format; accepted, it formats the selected cells.
template <class Dialog> void FormatCellsFromDialog(sheet::Sheet& s, QWidget* parent)
{
    // Dialog must be constructible from a cell format and a parent, and must offer
    // apply(CellFormat&). It opens on the active cell's format alone, but apply then runs over
    // every selected area, not only that cell.
    const sheet::CellRef at = s.activeCell();
    Dialog dialog(s.format(at.row, at.col), parent);
    database::RunModal(dialog);
    if (dialog.result() == QDialog::Accepted)
        for (const sheet::Range& area : s.selection().areas)
            s.modifyFormat(area, [&](sheet::CellFormat& f) { dialog.apply(f); });
}

} // namespace

// True means the user has already been told and the caller just has to stop. Cells inside the free
// area, a selection in the label column, and anything right of column Z pass: B5:B9 and AA5 are
// accepted, while D5 outside the free area is refused.
bool SheetLayoutPart::RefusedOutsideLabelsAndFreeArea()
{
    const sheet::Sheet& shown = EstimateBook().current();
    if (InFreeArea() == sheetcommands::InsideFreeArea || OnlyLabelColumn(shown) ||
        shown.activeCell().col > LastBillColumn)
        return false;
    RefuseFormat();
    return true;
}

// With partlyFreeAccepted a selection that lies across the edge of the free area passes as well.
// Unlike the check above, the label column gets no exception here.
bool SheetLayoutPart::RefusedInFixedColumns(bool partlyFreeAccepted)
{
    const sheetcommands::FreeAreaAnswer place = InFreeArea();
    const bool free =
        place == sheetcommands::InsideFreeArea || (partlyFreeAccepted && place == sheetcommands::AcrossFreeArea);
    if (free || EstimateBook().current().activeCell().col > LastBillColumn)
        return false;
    RefuseFormat();
    return true;
}

void SheetLayoutPart::RefuseFormat()
{
    ui::MsgBox(Text(OnlyLabelsOrFreeAreaText), ui::vbExclamation);
    Window().GiveFocusTOActiveControl();
}

// Gives three kinds of answer, so callers test the optional before its value. No value means stop,
// 0 means format the selected cells from the active one, and a positive number is the first
// unlocked label row, the model for all selected labels. For B5:B9 with rows 5 and 6 locked the
// answer is 7.
std::optional<int> SheetLayoutPart::LabelModeRow()
{
    sheet::Workbook& book = EstimateBook();
    const sheetcommands::FreeAreaAnswer place = InFreeArea();
    if (place == sheetcommands::AcrossFreeArea) {
        startup::ShowOutsideFreeAreaWarning();
        views_[0]->viewport()->update();
        return std::nullopt;
    }
    if (book.currentSheet() != 2 || !OnlyLabelColumn(book.current()) || place != sheetcommands::OutsideFreeArea)
        return 0;
    const sheet::Sheet& bill = book.current();
    const sheet::Range area = bill.selection().areas.front().normalized();
    // The scan ends at the last used row, so selecting the whole column does not walk through the
    // empty rows below it.
    const int last = std::min(area.row2, bill.lastRow());
    for (int row = std::max(area.row1, 1); row <= last; ++row)
        if (!bill.format(row, BillLabelColumn).locked)
            return row;
    return std::nullopt; // every label of the selection is locked: nothing to change
}

sheet::CellFormat SheetLayoutPart::DialogStartFormat(int labelRow) const
{
    const sheet::Sheet& shown = EstimateBook().current();
    const sheet::CellRef at = shown.activeCell();
    return labelRow ? shown.format(labelRow, BillLabelColumn) : shown.format(at.row, at.col);
}

// Frame shared by the font, alignment, number, border, fill, protection and width dialogs. The
// estimate is marked as changed before the dialog opens, so cancelling it leaves the mark set too.
void SheetLayoutPart::EstimateFormatDialog(const std::function<void(sheet::Sheet&)>& dialog)
{
    Window().SetNeedToSave();
    Environ().NeedAnEnvironRefresh(true);
    // Protection is lifted only for the time the dialog runs, so that its result can be written to
    // the cells.
    views_[0]->setEnableProtection(false);
    try {
        dialog(EstimateBook().current());
    } catch (const sheet::Error&) {
        // A sheet error ends here in a message, and the steps below still turn protection on
        // again, repaint and give the focus back.
        ui::MsgBox(Text(FormatDialogFailedText), ui::vbExclamation);
    }
    views_[0]->setEnableProtection(true);
    views_[0]->viewport()->update();
    Window().GiveFocusTOActiveControl();
}

// Whatever FormatSelection does to MenusReady is undone, so a format change leaves the menu state
// as it was before the call.
void SheetLayoutPart::ApplyToSelection(const std::function<void(sheet::CellFormat&)>& change)
{
    startup::Globals& g = startup::G();
    const bool ready = g.MenusReady;
    FormatSelection(change);
    g.MenusReady = ready;
}

void SheetLayoutPart::FontMnu_Click()
{
    if (!RefusedOutsideLabelsAndFreeArea())
        Police(false);
}

void SheetLayoutPart::FontMnuColor_Click()
{
    if (!RefusedOutsideLabelsAndFreeArea())
        Police(true);
}

void SheetLayoutPart::Police(bool justForColor)
{
    // No value here covers a selection across the free area's edge, for which LabelModeRow has
    // already warned, and one whose labels are all locked, which ends without a message.
    const std::optional<int> labelRow = LabelModeRow();
    if (!labelRow)
        return;
    const sheet::Font current = DialogStartFormat(*labelRow).font;
    if (!justForColor) {
        EstimateFormatDialog([&](sheet::Sheet&) {
            const std::optional<sheet::Font> chosen =
                session_.Window->FindOrDefault<environment::EnvironmentControls>().AskFont(current, true);
            // Cancelling or keeping the same font changes no cell. Otherwise every selected cell
            // takes the whole chosen font, even where the fonts differed before.
            if (chosen && !(*chosen == current))
                ApplyToSelection([&](sheet::CellFormat& f) { f.font = *chosen; });
        });
        return;
    }
    PickTextColor(*labelRow, current);
}

void SheetLayoutPart::PickTextColor(int labelRow, const sheet::Font& current)
{
    QWidget* main = frame_->window();
    sheetcommands::PlaceUnderTextColorTool(*main, current.color);
    startup::Globals& g = startup::G();
    if (labelRow == 0) {
        // The palette colours the free cells itself, without waiting.
        g.DialogValue7 = sheetcommands::CharColorEstimateMode;
        // The palette belongs to the main window and can outlive the estimate frame. The pointer
        // turns null when the frame is destroyed, and the callback then leaves this part alone.
        QPointer<QWidget> window(frame_);
        auto* palette = new sheetcommands::CharColor(
            [this, window](sheet::Color color) {
                if (window)
                    ApplyToSelection([color](sheet::CellFormat& f) { f.font.color = color; });
            },
            main);
        // The palette is not modal and is still open when this method returns, so it has to delete
        // itself on closing.
        palette->setAttribute(Qt::WA_DeleteOnClose);
        palette->show();
        return;
    }
    // Task labels: the first label's whole font in the chosen colour, recorded in the tasks.
    g.DialogValue7 = sheetcommands::CharColorReturnMode;
    // Without a callback the palette hands its choice back through DialogValue10, which is read
    // once the modal run has ended.
    sheetcommands::CharColor palette(nullptr, main);
    database::RunModal(palette);
    if (g.DialogValue10 == sheetcommands::NoColorChosen || sheet::Color(g.DialogValue10) == current.color)
        return;
    // Labels receive the complete font of the first unlocked one, so name, size and style become
    // the same across the selection along with the colour.
    sheet::Font coloured = current;
    coloured.color = sheet::Color(g.DialogValue10);
    ApplyToSelection([&](sheet::CellFormat& f) { f.font = coloured; });
}

void SheetLayoutPart::AlignMnu_Click()
{
    if (RefusedOutsideLabelsAndFreeArea())
        return;
    // Asked in addition to the refusal above, which lets a pure label selection through even when
    // each of its labels is locked.
    const std::optional<int> labelRow = LabelModeRow();
    if (!labelRow)
        return;
    const sheet::CellFormat current = DialogStartFormat(*labelRow);
    EstimateFormatDialog([&](sheet::Sheet&) {
        sheetcommands::CellAlignment dialog(current, frame_);
        database::RunModal(dialog);
        if (dialog.result() != QDialog::Accepted)
            return;
        ApplyToSelection([&](sheet::CellFormat& f) {
            dialog.apply(f);
            // The row is 0 for free cells, and these keep the wrap setting chosen in the dialog.
            if (*labelRow)
                f.alignment.wrap = true; // task labels always wrap
        });
    });
}

void SheetLayoutPart::FmnNumberMnu_Click()
{
    if (RefusedInFixedColumns(false))
        return;
    EstimateFormatDialog([this](sheet::Sheet& s) {
        const sheet::CellRef at = s.activeCell();
        const QString current = s.format(at.row, at.col).numberFormat;
        // Without an answer nothing is written. The active cell's number format is only the
        // starting point; the one chosen goes to each selected area.
        if (const std::optional<QString> format = sheetcommands::AskNumberFormat(frame_, current))
            for (const sheet::Range& area : s.selection().areas)
                s.setNumberFormat(area, *format);
    });
}

void SheetLayoutPart::BorderMnu_Click()
{
    if (RefusedInFixedColumns(false))
        return;
    EstimateFormatDialog([this](sheet::Sheet& s) {
        sheetcommands::CellBorder dialog(frame_);
        database::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted)
            for (const sheet::Range& area : s.selection().areas)
                s.setBorders(area, dialog.spec());
    });
}

void SheetLayoutPart::FillMnu_Click()
{
    // Fills also accept a selection that is only partly in the free area, which number formats and
    // borders refuse.
    if (RefusedInFixedColumns(true))
        return;
    EstimateFormatDialog([this](sheet::Sheet& s) { FormatCellsFromDialog<sheetcommands::CellFill>(s, frame_); });
}

void SheetLayoutPart::ProtectMnu_Click()
{
    // Label cells get no exception here: up to column Z the selection must lie inside the free
    // area. From AA on there is no restriction.
    if (EstimateBook().current().activeCell().col <= LastBillColumn && InFreeArea() != sheetcommands::InsideFreeArea) {
        ui::MsgBox(Text(ProtectRefusedText) + QStringLiteral("\n\n") + Text(ProtectRefusedHintText), ui::vbExclamation,
                   Text(ProtectRefusedTitle));
        return;
    }
    EstimateFormatDialog([this](sheet::Sheet& s) { FormatCellsFromDialog<sheetcommands::CellProtection>(s, frame_); });
}

void SheetLayoutPart::ColumnWidth()
{
    sheet::Workbook& book = EstimateBook();
    const bool taskSheet = book.currentSheet() == 1;
    // On the task sheet J and beyond are refused with a beep, while the bill has no such limit
    // here.
    if (taskSheet && book.current().activeCell().col > LastTaskSheetColumn) {
        QApplication::beep();
        return;
    }
    EstimateFormatDialog([&](sheet::Sheet& s) {
        sheetcommands::AskSelectedColumnsWidth(s, frame_);
        // The system columns stay out of sight.
        s.setColHidden(FirstBillHiddenColumn, taskSheet ? LastTaskSheetHiddenColumn : LastBillColumn, true);
    });
}

} // namespace estimatewindow
