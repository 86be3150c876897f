// ReachParent: from a linked task, in the task, bordereau or minute view, to
// the master task whose minute it copies.
#include "estimatewindow/PricingPart.h"

#include "estimate/minute/MinuteViewService.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/WindowFrame.h"

#include "estimate/calc/KindColumns.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

namespace estimatewindow {

using namespace detail;
using startup::Text;

namespace {

// The key column and the other-row column sit at the same place in both sheets, so one set of
// constants serves either direction of the lookup.
constexpr int ParentKeyColumn = 10;      // the task key, in the task and bordereau sheets
constexpr int ParentOtherRowColumn = 12; // the row of the task in the other sheet
constexpr int ParentFirstRow = 3;
constexpr int ParentKeyLength = 16;

// The key of the minute line at `row`, or of the first line below it, for a line numbered 1 or more.
QString LineTaskKeyFrom(const sheet::Sheet& minute, int row)
{
    // Gives an empty string when the line number is under 1 or the key is not 16 characters long,
    // so both searches below need only one test.
    const auto keyOf = [&](int r) {
        const QString key = minute.text(r, minute::TaskKeyColumn);
        return minute.number(r, minute::LineNumberSheetColumn) >= 1 && key.size() == ParentKeyLength ? key : QString();
    };
    if (const QString key = keyOf(row); !key.isEmpty())
        return key;
    // Resumes one row above the starting row, but not above row 1: from row 5 without a key it
    // tries 4, 5, 6 and on to the last row. Nothing found gives an empty key.
    for (int r = std::max(1, row - 1); r <= minute.lastRow(); ++r)
        if (const QString key = keyOf(r); !key.isEmpty())
            return key;
    return {};
}

} // namespace

void PricingPart::ReachParent()
{
    if (session_.Options.EnvirWord & LinksOffBit)
        return;
    // Each refusal ends the same way: the message, then the focus back to the active control.
    const auto notLinked = [this] {
        ui::MsgBox(Text(7159), ui::vbInformation, Text(4619));
        session_.Window->GiveFocusTOActiveControl();
    };
    const QString& view = session_.Window->TheWhereAmIString;
    if (view == QLatin1String("M")) {
        // In the minute view the cursor stands on a minute line, so the task comes from the key
        // stored on that line. The shown minute is replaced by the master's and no task row is
        // selected.
        const sheet::Sheet& lines = session_.Workbooks[2]->sheet(1);
        const QString master =
            minute::MinuteViewOf(*session_.Window).MasterTaskOf(LineTaskKeyFrom(lines, lines.activeCell().row));
        if (master.isEmpty())
            return notLinked();
        minute::MinuteViewOf(*session_.Window).SwitchMinuteTo(master, false);
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    if (view != QLatin1String("A") && view != QLatin1String("B"))
        return;
    sheet::Workbook& book = window_.EstimateBook();
    sheet::Sheet& tasks = book.sheet(EstimateTaskSheet);
    sheet::Sheet& bill = book.sheet(EstimateBordereauSheet);
    const bool inTasks = view == QLatin1String("A");
    // Zero means that no task row was found, as task rows start at 3; the tests below rely on it.
    int taskRow = 0;
    if (inTasks) {
        taskRow = tasks.activeCell().row;
    } else {
        // The cursor may stand on a row without a task key, so the search climbs to the nearest
        // row that has one and takes its task sheet row from column 12. From row 9, with the key
        // on row 7, it reads row 7.
        for (int row = bill.activeCell().row; row >= ParentFirstRow; --row)
            if (bill.text(row, ParentKeyColumn).size() == ParentKeyLength) {
                taskRow = int(bill.number(row, ParentOtherRowColumn));
                break;
            }
    }
    const QString key = taskRow >= 1 ? tasks.text(taskRow, ParentKeyColumn) : QString();
    // The master is asked for only when the task has a non-zero link number and a full key;
    // otherwise the empty result leads to the refusal.
    const QString master =
        taskRow >= 1 && tasks.number(taskRow, calc::kTaskSheetLinkNumberColumn) != 0 && key.size() == ParentKeyLength
            ? minute::MinuteViewOf(*session_.Window).MasterTaskOf(key)
            : QString();
    if (master.isEmpty())
        return notLinked();
    // With 10 entries in items_, rows 3 to 13 are searched.
    const int last = int(session_.items_.size()) + ParentFirstRow;
    for (int row = ParentFirstRow; row <= last; ++row) {
        if (tasks.text(row, ParentKeyColumn) != master)
            continue;
        sheet::Sheet& shown = inTasks ? tasks : bill;
        // Column 12 is read the other way here: in the task sheet it holds the bordereau row.
        const int target = inTasks ? row : int(tasks.number(row, ParentOtherRowColumn));
        // Only the row changes; the cursor stays in its column.
        shown.setSelection(sheet::Range::cell(target, shown.activeCell().col));
        EstimateView()->ShowActiveCell();
        break;
    }
    session_.Window->GiveFocusTOActiveControl();
}

} // namespace estimatewindow
