/*
 * Starts the dialog that builds groups from the estimate's tasks, after turning away an estimate
 * whose prices are marked wrong. Tasks are read from the estimate's database, completed with texts
 * from the task sheet and with currency codes and the date, then handed to a builder on which the
 * modal dialog works. The estimate is marked for saving only when the dialog reports a change.
 */
#include "database/DirectoryFiles.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatewindow/Poste.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/dao/Types.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"
#include "transfer/GrpAutoBuild.h"

#include <QDate>

namespace estimatewindow {

namespace {

constexpr int TaskTextColumn = 2;

} // namespace

void Poste::OpenGroupBuilding()
{
    // Branches are built from sure prices only.
    bool rootWrong = false;
    // rootWrong stays false when no such row exists, so GlobalPVIsWrong then decides alone.
    dao::ErrorNumberOf([&] {
        dao::RowReader root =
            WPRObject.ReadRows(QStringLiteral("SELECT WPRDataIsWrong FROM WordProc WHERE WPRPosOnScreen = 0"));
        rootWrong = root.Next() && root.Value(0).toInt() != 0;
    });
    if (rootWrong || GlobalPVIsWrong) {
        ui::MsgBox(startup::Text(3996), ui::vbExclamation);
        return;
    }
    std::vector<transfer::BuildTask> tasks;
    if (dao::ErrorNumberOf([&] { tasks = transfer::ReadBuildTasks(WPRObject); }) != 0)
        return;
    const sheet::Sheet& sheet = Workbooks[0]->sheet(detail::EstimateTaskSheet);
    // Positions count from 0, so position 0 is read from row TaskSheetFirstRow.
    for (transfer::BuildTask& task : tasks)
        task.text = sheet.text(task.position + tasks::TaskSheetFirstRow, TaskTextColumn);
    transfer::BuildEstimateFacts facts;
    facts.masterCurrency = Options.MasterMoney;
    for (const auto& code : startup::G().Estimates.CurrencyCodes[std::size_t(QuotationID)])
        facts.currencyCodes.push_back(code.text());
    facts.buildDate = dao::DateToSerial(QDate::currentDate().startOfDay());
    // tasks and facts are moved away here and must not be read afterwards.
    transfer::GroupBuilder builder(WPRObject, std::move(tasks), std::move(facts));
    transfer::GrpAutoBuild dialog(builder, this);
    database::RunModal(dialog);
    if (dialog.EstimateChanged())
        SetNeedToSave();
}

} // namespace estimatewindow
