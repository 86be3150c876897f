// The estimate window's side of the progress statements: the conversion of the
// task folder run on this window's records, sheets and files.
#include "estimatewindow/Poste.h"

#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/KindColumns.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/environment/EnvironmentFreeze.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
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

} // namespace

void Poste::TransformTracking(bool toWorkTrack)
{
    tasks::TransformTracking(*this, toWorkTrack);
}

bool Poste::TasksCarryLinks()
{
    if (Options.EnvirWord & LinksOffBit)
        return false;
    const sheet::Sheet& sheet = EstimateBook().sheet(EstimateTaskSheet);
    const int last = int(items_.size()) + ProgressFirstTaskRow;
    for (int row = ProgressFirstTaskRow; row <= last; ++row)
        if (sheet.number(row, calc::kTaskSheetLinkNumberColumn) > 0)
            return true;
    return false;
}

bool Poste::KeepsHatMinuteLines() const
{
    return (Options.FourthEnvirWord & toolbars::HatMinuteBit) != 0;
}

void Poste::SaveStatementAs(bool newVersion)
{
    SaveAsNewVersion = newVersion;
    SaveAsByFileCommand();
    SaveAsNewVersion = false;
}

double Poste::StatementUnitValue(const dao::Recordset& line, const QString& name)
{
    return calc::GetUnitValueOfMinuteLine(line, name,
                                          {QuotationID, Options.PrecisionAsDisplayed, GetNbDecRoundedPriceInMinutes()});
}

void Poste::FreezeStatementAreas()
{
    environment::FreezeSharedAreas(*this, EstimateBook());
}

std::vector<QString> Poste::LeafTaskKeys()
{
    std::vector<QString> keys;
    const sheet::Sheet& sheet = EstimateBook().sheet(EstimateTaskSheet);
    for (std::size_t position = 0; position < items_.size(); ++position)
        if (items_[position] && items_[position]->childCount() == 0)
            keys.push_back(sheet.text(int(position) + ProgressFirstTaskRow, ProgressTaskKeyColumn));
    return keys;
}

void Poste::SetStatementQuantityColumn(qint16 column)
{
    Options.TheGlbSubColumn = column;
    calc::SetSubColumnFields(*this);
}

void Poste::StartNextStatementPeriod()
{
    const int field = minute::ShownUserColumnField(QuotationID, tasks::SecondTermCaption);
    if (field >= 0)
        WPRObject.Execute(QStringLiteral("UPDATE Minute SET [%1] = 0")
                              .arg(startup::G().MinuteFieldDictionary[std::size_t(field)].FieldName));
}

void Poste::WidenSelectionToGroups()
{
    AssignSelLines();
    const int column = Minute.Map.GetTheColFromField(ProgressFreeFieldSlot);
    if (Minute.FirstSelLine <= 0 || Minute.LastSelLine <= 0 || column < 0)
        return;
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const auto mark = [&](int row) { return sheet.text(row, column).mid(2, 1); };
    const auto boundary = [&](int row) { return mark(row) == QLatin1String("F") || mark(row) == QLatin1String(" "); };
    sheet::Selection selection = sheet.selection();
    sheet::Range& area = selection.areas.front();
    if (mark(area.row1) == QLatin1String("G"))
        for (int row = area.row1 - 1; row >= 1; --row)
            if (boundary(row)) {
                area.row1 = mark(row) == QLatin1String("F") ? row : row + 1;
                break;
            }
    if (mark(area.row2) == QLatin1String("G") || mark(area.row2) == QLatin1String("F"))
        for (int row = area.row2 + 1; row <= ProgressLastSheetRow; ++row)
            if (boundary(row)) {
                area.row2 = row - 1;
                break;
            }
    sheet.setSelection(selection);
}

std::pair<int, int> Poste::SelectedLines()
{
    AssignSelLines();
    return {Minute.FirstSelLine, Minute.LastSelLine};
}

QString Poste::ProgressTaskKey()
{
    const sheet::Sheet& tasks = EstimateBook().sheet(EstimateTaskSheet);
    if (TheWhereAmIString == QLatin1String("A"))
        return tasks.text(tasks.activeCell().row, ProgressTaskKeyColumn);
    const sheet::Sheet& bill = EstimateBook().sheet(EstimateBordereauSheet);
    for (int row = bill.activeCell().row; row >= ProgressFirstTaskRow; --row) {
        if (bill.text(row, ProgressTaskKeyColumn).size() <= 1)
            continue;
        const int taskRow = int(bill.number(row, ProgressTaskRowColumn));
        return taskRow > 2 ? tasks.text(taskRow, ProgressTaskKeyColumn) : QString();
    }
    return {};
}

QString Poste::ProgressTaskCaption(const QString& key)
{
    const sheet::Sheet& tasks = EstimateBook().sheet(EstimateTaskSheet);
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

void Poste::RefreshStatementTools()
{
    toolbars::UpdateMenusForCurrentView(0);
}

} // namespace estimatewindow
