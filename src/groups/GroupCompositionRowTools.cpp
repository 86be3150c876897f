// The row tools of the composition in edit mode: a virtual row added to a
// calculation group, the current row deleted.
#include "groups/GroupComposition.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <algorithm>
#include <vector>

namespace groups {

using startup::Text;

namespace {

// Above this many rows a calculation group takes no more virtual rows.
constexpr int MaxRowsForVirtualRow = 5000;
constexpr int LastRowQuestion = 8106, LastRowTitle = 8107;
constexpr int OneRowOnly = 5942, OneRowOnlyTitle = 5927;
constexpr int KillRowQuestion = 8095, KillRowTitle = 8094;
constexpr char NoFlag[] = "N";

// The rows with a heading are gathered first, so that the row information is not changed while it
// is being walked.
void EmptyRowHeadings(sheet::Sheet& rows)
{
    std::vector<int> headed;
    for (const auto& [row, info] : rows.rowInfos())
        if (!info.heading.isEmpty())
            headed.push_back(row);
    for (const int row : headed)
        rows.setRowHeading(row, QString());
}

} // namespace

// True also stands for "nothing to do", as in browse mode or after Cancel, so that the caller does
// not beep.
bool GroupComposition::InsertVirtualRow()
{
    if (!host_.InEditMode())
        return true;
    if (!IntelliGroup || shownGroupIndex_ <= 0 || !OnRowsSheet())
        return false;
    F1BookGROUP1->abandonEdit();
    sheet::Sheet& rows = Rows();
    const int last = LastCompositionRow(rows, layout_);
    if (last > MaxRowsForVirtualRow)
        return false;
    // Below the composition the new row follows its last row; above it, it goes under the headings.
    const int current = std::clamp(rows.activeCell().row, layout_.firstRow(), last + 1);
    // With last row 12, an active row 12 brings the question, and Yes inserts at 13, No at 12. An
    // active row 20 was brought down to 13 and inserts there without a question.
    int row = current;
    if (row == last) {
        const int answer = ui::MsgBox(Text(LastRowQuestion), ui::vbYesNoCancel | ui::vbQuestion, Text(LastRowTitle));
        if (answer == ui::vbCancel)
            return true;
        if (answer == ui::vbYes)
            ++row;
    }
    rows.insertRows(row, 1);
    // The composition is one row longer wherever the row went in, above the last row or below it.
    SetRowCount(last + 1);
    // The rows below have moved, so headings set earlier are emptied.
    EmptyRowHeadings(rows);
    // The columns come first: they widen the sheet to the last virtual column, which the row's
    // formats then reach.
    LayOutVirtualColumns(rows);
    LayOutVirtualRow(rows, row);
    for (int col = FirstFlagCol; col <= LastFlagCol; ++col)
        rows.setText(row, col, QLatin1String(NoFlag));
    rows.clear(sheet::Range::cell(row, VirtualKindCol), sheet::ClearKind::Contents);
    rows.setTopLeft(rows.topRow(), 1);
    // The selection goes to `current`, not `row`: when the new row was put after the last one, the
    // old last row stays selected.
    rows.setSelection(sheet::Range::cell(current, 1));
    MarkChanged();
    return true;
}

// False makes the caller beep. Refusals already told by a message, and the answer No, return true.
bool GroupComposition::KillCurrentRow()
{
    if (!host_.InEditMode() || shownGroupIndex_ <= 0)
        return true;
    if (IntelliGroup && !OnRowsSheet())
        return false;
    F1BookGROUP1->abandonEdit();
    sheet::Sheet& rows = Rows();
    const int row = rows.activeCell().row;
    // Several areas are accepted as long as they all lie in the active row. They are normalised
    // first, as an area may run from bottom to top.
    const std::vector<sheet::Range>& areas = rows.selection().areas;
    if (!std::all_of(areas.begin(), areas.end(), [row](const sheet::Range& area) {
            const sheet::Range r = area.normalized();
            return r.row1 == row && r.row2 == row;
        })) {
        ui::MsgBox(Text(OneRowOnly), ui::vbExclamation, Text(OneRowOnlyTitle));
        return true;
    }
    const QString shown = Text(KillRowQuestion) + QStringLiteral("\r\n\r\n[") + rows.text(row, DescriptionCol) +
                          QStringLiteral(" / ") + rows.text(row, ReferenceCol) + QLatin1Char(']');
    // No is the default button, so a hasty Enter keeps the row.
    if (ui::MsgBox(shown, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(KillRowTitle)) != ui::vbYes)
        return true;
    // An empty text leaves nothing to undo: the deletion cannot be taken back with the undo tool.
    CommitAndBeginSheetTrans(QString());
    // The heading rows of a calculation group stay.
    if (row < layout_.firstRow())
        return false;
    rows.deleteRows(row, 1);
    // Once the last row is gone LastCompositionRow falls before firstRow(); the maximum keeps one
    // empty row to type in.
    const int last = std::max(LastCompositionRow(rows, layout_), layout_.firstRow());
    SetRowCount(last);
    if (IntelliGroup && last == layout_.firstRow()) {
        rows.setTopLeft(1, 1);
        rows.setSelection(sheet::Range::cell(layout_.firstRow(), 1));
    } else
        rows.setSelection(sheet::Range::cell(std::min(row, last), 1));
    EmptyRowHeadings(rows);
    MarkChanged();
    return true;
}

} // namespace groups
