// The estimate window's side of the progress statements: the conversion of the
// task folder run on this window's records, sheets and files.
#include "estimatewindow/StatementsPart.h"

#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/KindColumns.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/environment/EnvironmentFreeze.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "toolbars/EstimateToolState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QTreeWidgetItem>

namespace estimatewindow {

using namespace detail;

namespace {

constexpr int ProgressTaskKeyColumn = 10; // the task sheet's key column
constexpr int ProgressFirstTaskRow = 3;   // the row of the task at position 0
constexpr int ProgressTaskRowColumn = 12; // the bordereau's column of the task's row in the task sheet
constexpr int ProgressFreeFieldSlot = 25; // FreeField: "F" a group heading, "G" a member line
constexpr int ProgressLastSheetRow = 9999;
constexpr int CarryFailedText = 9009; // the period's values could not be carried

} // namespace

StatementsPart::StatementsPart(EstimateSession& session, WindowFrame& frame,
                               calc::MinuteSheetHost& minuteSheet, environment::EnvironmentWindow& environment,
                               bordereau::PricingWindow& pricing, const std::vector<QTreeWidgetItem*>& items)
    : session_(session), frame_(frame), minuteSheet_(minuteSheet), environment_(environment),
      pricing_(pricing), items_(items)
{
}

void StatementsPart::TransformTracking(bool toWorkTrack)
{
    tasks::TransformTracking(*this, toWorkTrack);
}

void StatementsPart::AfterSaveUnderNewName()
{
    // The variables are read again before the test below and before any value is carried, and this
    // happens for an ordinary estimate too.
    Quietly([&] { session_.Window->FindOrDefault<environment::EnvironmentContent>().LoadENVVar(); });
    if (!session_.Options.ThisEstimateIsASituation)
        return;
    // The minute is recalculated when values were really carried and the minute view (\"M\") is
    // showing. A dao::Error from either step ends in a message here and does not reach the caller
    // of the save.
    try {
        if (tasks::CarryValuesIntoNewStatement(*this) && session_.Window->TheWhereAmIString == QLatin1String("M"))
            session_.Window->Find<calc::CalcWindow>()->MinuteRecalcTask(false, true);
    } catch (const dao::Error& error) {
        ui::MsgBox(startup::Text(CarryFailedText) + CR + CR + DescribeFailure(error), ui::vbCritical);
    }
}

bool StatementsPart::TasksCarryLinks()
{
    // With links switched off in the options the answer is false whatever the sheet holds, and no
    // row is read.
    if (session_.Options.EnvirWord & LinksOffBit)
        return false;
    const sheet::Sheet& sheet = frame_.EstimateBook().sheet(EstimateTaskSheet);
    const int last = int(items_.size()) + ProgressFirstTaskRow;
    for (int row = ProgressFirstTaskRow; row <= last; ++row)
        if (sheet.number(row, calc::kTaskSheetLinkNumberColumn) > 0)
            return true;
    return false;
}

bool StatementsPart::KeepsHatMinuteLines() const
{
    return (session_.Options.FourthEnvirWord & toolbars::HatMinuteBit) != 0;
}

void StatementsPart::SaveStatementAs(bool newVersion)
{
    // The flag is how the save command learns which kind of save is wanted, so it is set before
    // the call and lowered after it, leaving later saves unaffected.
    session_.SaveAsNewVersion = newVersion;
    frame_.SaveAsByFileCommand();
    session_.SaveAsNewVersion = false;
}

double StatementsPart::StatementUnitValue(const dao::Recordset& line, const QString& name)
{
    // The slot, the displayed-precision option and the number of decimals for rounded prices are
    // read at each call, so a changed option counts from the next line on.
    const qint16 slot = session_.Window->QuotationID;
    return calc::GetUnitValueOfMinuteLine(
        line, name, {slot, session_.Options.PrecisionAsDisplayed, pricing_.GetNbDecRoundedPriceInMinutes()});
}

void StatementsPart::FreezeStatementAreas()
{
    environment::FreezeSharedAreas(environment_, frame_.EstimateBook());
}

std::vector<QString> StatementsPart::LeafTaskKeys()
{
    std::vector<QString> keys;
    const sheet::Sheet& sheet = frame_.EstimateBook().sheet(EstimateTaskSheet);
    // A position is turned into a sheet row by adding 3: the task at position 4 has its key in row
    // 7, column 10. Empty entries and tasks with sub-tasks are passed over, and the keys come out
    // in position order.
    for (std::size_t position = 0; position < items_.size(); ++position)
        if (items_[position] && items_[position]->childCount() == 0)
            keys.push_back(sheet.text(int(position) + ProgressFirstTaskRow, ProgressTaskKeyColumn));
    return keys;
}

void StatementsPart::SetStatementQuantityColumn(qint16 column)
{
    // The option is stored first because SetSubColumnFields is given just the sheet host and not
    // the column.
    session_.Options.TheGlbSubColumn = column;
    calc::SetSubColumnFields(minuteSheet_);
}

void StatementsPart::StartNextStatementPeriod()
{
    const int field = minute::ShownUserColumnField(session_.Window->QuotationID, tasks::SecondTermCaption);
    // A negative field means the period column was not found, and nothing is written. The
    // statement has no WHERE clause, so it sets the field to 0 in all lines of the table, not just
    // those of the open task.
    if (field >= 0)
        session_.WPRObject.Execute(QStringLiteral("UPDATE Minute SET [%1] = 0")
                                       .arg(startup::G().MinuteFieldDictionary[std::size_t(field)].FieldName));
}

// Stretches the first selected area so that it does not cut through a group. With marks F, G, G
// and blank in rows 4 to 7 and row 6 selected, the top walks up to the heading in row 4, the
// bottom meets the blank in row 7 and stays at 6, and the selection becomes 4 to 6.
void StatementsPart::WidenSelectionToGroups()
{
    minute::MinuteViewOf(*session_.Window).AssignSelLines();
    const int column = session_.Minute.Map.GetTheColFromField(ProgressFreeFieldSlot);
    // Without selected lines or a column for the mark, the selection is left as it was.
    if (session_.Minute.FirstSelLine <= 0 || session_.Minute.LastSelLine <= 0 || column < 0)
        return;
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // The mark is the third character of the cell. A shorter text gives an empty string, which is
    // no boundary, so the walks go on past such a row.
    const auto mark = [&](int row) { return sheet.text(row, column).mid(2, 1); };
    const auto boundary = [&](int row) { return mark(row) == QLatin1String("F") || mark(row) == QLatin1String(" "); };
    sheet::Selection selection = sheet.selection();
    sheet::Range& area = selection.areas.front();
    if (mark(area.row1) == QLatin1String("G"))
        for (int row = area.row1 - 1; row >= 1; --row)
            if (boundary(row)) {
                // A heading belongs to its group and is taken in; a blank row does not, so the
                // area then starts just below it.
                area.row1 = mark(row) == QLatin1String("F") ? row : row + 1;
                break;
            }
    // A heading as the last row also needs the walk down, since its members follow it. At the top
    // a heading is already the group's first row, which is why only G is tested there.
    if (mark(area.row2) == QLatin1String("G") || mark(area.row2) == QLatin1String("F"))
        for (int row = area.row2 + 1; row <= ProgressLastSheetRow; ++row)
            if (boundary(row)) {
                area.row2 = row - 1;
                break;
            }
    // The changes were made on a local selection and take effect on the sheet with this call.
    sheet.setSelection(selection);
}

std::pair<int, int> StatementsPart::SelectedLines()
{
    minute::MinuteViewOf(*session_.Window).AssignSelLines();
    return {session_.Minute.FirstSelLine, session_.Minute.LastSelLine};
}

QString StatementsPart::ProgressTaskKey()
{
    const sheet::Sheet& tasks = frame_.EstimateBook().sheet(EstimateTaskSheet);
    if (session_.Window->TheWhereAmIString == QLatin1String("A"))
        return tasks.text(tasks.activeCell().row, ProgressTaskKeyColumn);
    const sheet::Sheet& bill = frame_.EstimateBook().sheet(EstimateBordereauSheet);
    // Rows of the bill without a key of their own belong to the task above them, so the search
    // climbs from the active cell. The first text longer than one character ends it: a key in row
    // 18 whose column 12 holds 7 gives the key in row 7 of the task sheet.
    for (int row = bill.activeCell().row; row >= ProgressFirstTaskRow; --row) {
        if (bill.text(row, ProgressTaskKeyColumn).size() <= 1)
            continue;
        const int taskRow = int(bill.number(row, ProgressTaskRowColumn));
        // Tasks start in row 3, so a smaller row number points at no task and gives an empty key.
        return taskRow > 2 ? tasks.text(taskRow, ProgressTaskKeyColumn) : QString();
    }
    return {};
}

QString StatementsPart::ProgressTaskCaption(const QString& key)
{
    const sheet::Sheet& tasks = frame_.EstimateBook().sheet(EstimateTaskSheet);
    const int last = int(items_.size()) + ProgressFirstTaskRow;
    for (int row = ProgressFirstTaskRow; row <= last; ++row) {
        if (tasks.text(row, ProgressTaskKeyColumn) != key)
            continue;
        const QString item = tasks.text(row, 1).trimmed();
        const QString label = tasks.text(row, 2).trimmed();
        return (item.isEmpty() ? label : item + QStringLiteral(" - ") + label) + QStringLiteral(" ?");
    }
    return QStringLiteral(" ?");
}
















void StatementsPart::RefreshStatementTools()
{
    toolbars::UpdateMenusForCurrentView(0);
}

} // namespace estimatewindow
