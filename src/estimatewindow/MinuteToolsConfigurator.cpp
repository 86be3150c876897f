// The window's exchange timer: while an outside program started for this
// estimate runs, ConfigTimer polls for it (the report generator's ticks go to
// its hand-off); a configurator's answer found in its exchange folder becomes
// a block of minute lines at the first selected line (a header naming the
// configuration, one line per article), the configurator's files kept in the
// header line.
#include "estimatewindow/MinuteToolsPart.h"

#include "attachments/ConfiguratorAnswer.h"
#include "attachments/ConfiguratorLaunch.h"
#include "attachments/SupplierConfigurations.h"
#include "database/FieldFiles.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "exchange/followup/FollowUpWindow.h"
#include "exchange/followup/WorkFollowUp.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/ReportGenerator.h"
#include "printing/ReportWindow.h"
#include "printing/WaitPanel.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/ConfiguratorTransfer.h"
#include "transfer/Globals.h"
#include "transfer/PriceFiles.h"
#include "transfer/TransferFile.h"

#include <QFileInfo>
#include <QLabel>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

constexpr int ConfigTimerInterval = 1000;
constexpr int LastKeptBlockLine = 9999;
constexpr int ConfiguratorFocusColumn = 5;
constexpr int CompanionRowsText = 2064;
const QString ConfiguratorCaller = QStringLiteral("CONFIGTOOL");

// The minute sheet's row of line `line` of task `key`; 0 when not shown.
int ConfiguratorBlockRow(const sheet::Sheet& sheet, const QString& key, int line)
{
    for (int row = 1; row <= sheet.rowCount(); ++row)
        if (sheet.text(row, minute::TaskKeyColumn) == key && sheet.number(row, minute::LineNumberSheetColumn) == line)
            return row;
    return 0;
}

} // namespace

void MinuteToolsPart::ConnectConfigTimer()
{
    ConfigTimer.setSingleShot(true);
    ConfigTimer.setInterval(ConfigTimerInterval);
    connect(&ConfigTimer, &QTimer::timeout, this, [this] { ConfigTimer_Timer(); });
}

void MinuteToolsPart::AwaitOutsideProgram(const QString& caller, int firstInterval)
{
    MyXTRNCaller = caller;
    if (firstInterval > 0)
        ConfigTimer.start(firstInterval);
    else
        ConfigTimer.start();
}

void MinuteToolsPart::StopOutsideProgramTimer(const QString& caller)
{
    MyXTRNCaller = caller;
    ConfigTimer.stop();
}

void MinuteToolsPart::ConfigTimer_Timer()
{
    ConfigTimer.stop();
    ConfigTimer.setInterval(ConfigTimerInterval);
    if (MyXTRNCaller == reports::ReportGeneratorCaller) {
        reports::ReportGeneratorTick(*window_.Find<reports::ReportWindow>());
        return;
    }
    if (MyXTRNCaller == followup::FollowUpCaller) {
        if (auto* followUp = session_.Window->Find<followup::FollowUpWindow>())
            followup::FollowUpTick(*followUp);
        return;
    }
    if (MyXTRNCaller != ConfiguratorCaller)
        return;
    const attachments::ConfigurationExchange& x = attachments::Exchange();
    // The wait check starts the timer again while the configurator runs.
    attachments::LaunchConfigurationTool(true, true, x.ConfigFile, false);
    ShowConfiguratorPanel(x.OutsideProgramTaskId != 0);
    // Events run during an import: a tick then must not import the same answer again.
    if (!ImportingConfiguratorAnswer && QFileInfo::exists(x.ExchangeFile))
        ImportConfiguratorAnswer();
}

void MinuteToolsPart::ShowConfiguratorPanel(bool running)
{
    if (running) {
        panel5_->setText(Text(6500));
        panel5_->show();
        panel5_->raise();
        ConfiguratorPanelShown = true;
    } else {
        ShowOutsideProgramPanel(QString());
    }
}

void MinuteToolsPart::ShowOutsideProgramPanel(const QString& caption)
{
    if (!caption.isEmpty())
        reports::ShowWaitPanel(window_, caption);
    else if (ConfiguratorPanelShown)
        reports::RestWaitPanel(window_);
    ConfiguratorPanelShown = !caption.isEmpty();
}

void MinuteToolsPart::ImportConfiguratorAnswer()
{
    ImportingConfiguratorAnswer = true;
    startup::EnableEstimateWindows(false);
    const attachments::ConfigurationExchange x = attachments::Exchange();
    const QString configFile = attachments::ConfigurationFilePath(x.ConfigFile);
    const bool locked =
        !attachments::ConfigurationSwitch(QStringLiteral("RIGHTS"), QStringLiteral("allowchangeall"), configFile);
    const QString headerName =
        attachments::ConfigurationValue(QStringLiteral("EXCHANGE"), QStringLiteral("headername"), configFile);
    // A local price file newer than the supplier base is offered before the lines are taken from it.
    transfer::CheckForNewerPriceFile(x.ConfigFile, frame_);
    G().OperationRunning = true;
    const std::optional<std::vector<attachments::AnswerLine>> answer =
        attachments::ReadConfiguratorAnswer(x.ExchangeFile);
    const QString transferFile = transfer::TransferFilePath();
    bool inserted = false;
    QString key;
    int line = 0;
    if (answer && !transfer::WriteConfiguratorTransferFile(transferFile, *answer, x, headerName))
        ui::MsgBox(Text(9733) + QLatin1Char(' ') + transferFile, ui::vbCritical);
    else if (answer) {
        // The block takes the place of the first selected line: its header carries that line's number.
        MinuteView().AssignSelLines();
        key = session_.Minute.TaskCurrentlyOpen;
        line = session_.Minute.FirstSelLine > 0 ? session_.Minute.FirstSelLine : MinuteView().CurrentMinuteLine();
        window_.SetNeedToSave();
        transfer::MinuteInsertRequest request{transferFile, transfer::ConfiguratorBaseLabel(x)};
        request.groupInserting = true;
        request.lockMode = locked ? 1 : 0;
        // Restarted from its block by Find Source: the answer replaces the selected block.
        request.replaceCurrent = LastCallWasFromASelectedConfig;
        inserted = MinuteInsertArticles(request);
    }
    if (inserted && locked && !x.BinaryFiles[0].isEmpty() && key.size() == minute::TaskKeyLength && line >= 1 &&
        line <= LastKeptBlockLine)
        KeepConfiguratorFiles(x, key, line);
    // An answer taken in, or refused, is not read again; one the minute could
    // not take (another view shown) waits for the next tick.
    if (inserted || !answer) {
        attachments::ClearConfiguratorAnswer(x);
        LastCallWasFromASelectedConfig = false;
    }
    if (inserted)
        SelectConfiguratorBlock(key, line, int(answer->size()));
    G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
    window_.GiveFocusTOActiveControl();
    ImportingConfiguratorAnswer = false;
}

void MinuteToolsPart::KeepConfiguratorFiles(const attachments::ConfigurationExchange& x, const QString& key, int line)
{
    QString storeError;
    bool failed = true;
    const QString archive = attachments::ZipConfiguratorFiles(x);
    if (!archive.isEmpty()) {
        Quietly([&] {
            dao::Recordset lines = session_.WPRObject.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
            lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
            lines.Seek("=", {key, line});
            if (!lines.NoMatch()) {
                lines.Edit();
                storeError = database::StoreFileInField(lines(QStringLiteral("DataTextString")), archive);
                lines.Update();
                failed = !storeError.isEmpty();
            }
            lines.Close();
        });
    }
    if (failed)
        attachments::RescueConfiguratorFiles(x, storeError);
}

bool MinuteToolsPart::WarnOfCompanionRows(int first, int last)
{
    const minute::ColumnMap& map = session_.Minute.Map;
    if (!map.ThereAreRowInColsShown || map.TheIndexForGroupedStatus < 1)
        return false;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    for (int row = first; row <= last; ++row)
        if (sheet.text(row, map.TheIndexForGroupedStatus) == QLatin1String("H")) {
            ui::MsgBox(Text(CompanionRowsText), ui::vbExclamation);
            return true;
        }
    return false;
}

void MinuteToolsPart::SelectConfiguratorBlock(const QString& key, int line, int articles)
{
    window_.SetNeedToSave();
    window_.Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    session_.AddAMessageToSave = true;
    if (session_.Minute.MinuteInErrorCalc)
        MinuteView().MinuteRecalcTask();
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int first = ConfiguratorBlockRow(sheet, key, line);
    if (first < 1)
        return;
    WarnOfCompanionRows(first, first + articles);
    sheet.setSelection(sheet::Range::cell(first, ConfiguratorFocusColumn));
    MinuteView().AssignSelLines();
}

} // namespace estimatewindow
