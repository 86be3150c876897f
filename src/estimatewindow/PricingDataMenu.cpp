// The Data menu of the estimate window: the price update from the article
// databases (the update dialog, then a run over every task), the extraction of
// lines into a new base and the reindex.
#include "estimatewindow/PricingPart.h"

#include "estimate/minute/MinuteViewService.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimatewindow/EstimateSession.h"

#include "estimate/calc/RecalcDrivers.h"
#include "estimate/calc/RecalculateTasks.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "transfer/Globals.h"
#include "transfer/Transfer.h"

#include <QFile>
#include <QFileInfo>

namespace estimatewindow {

using detail::Quietly;
using startup::G;
using startup::Text;

namespace {

QString PriceUpdateLogPath()
{
    return G().TempFolder + QStringLiteral("UDTERROR.TMP");
}

} // namespace

void PricingPart::Data(qint16 index)
{
    switch (index) {
    case FastUpdateFromDatabases:
        if (ui::MsgBox(Text(7901), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(7902)) != ui::vbYes)
            return;
        G().DialogParam3 = QStringLiteral("FASTUPDATE");
        UpdatePricesFromDatabases();
        return;
    case UpdateFromDatabases: UpdatePricesFromDatabases(); return;
    case ExtractToNewBase: minute::MinuteViewOf(*session_.Window).ExtractLinesToNewBase(); return;
    case ReindexEstimate:
        session_.Window->FindOrDefault<startup::TaskRecordsService>().ReindexCurrentFile(-1, 0, 0);
        Quietly([&] { Tree().ResetTreePosition(-1, 0); });
        return;
    default: return;
    }
}

void PricingPart::UpdatePricesFromDatabases()
{
    // Only parameters this dialog writes start an update: never a file left by an earlier run.
    const QString parameters = transfer::UpdateParameterPath();
    QFile::remove(parameters);
    const QString mode = G().DialogParam3;
    {
        transfer::Transfer dialog(frame_);
        RunModal(dialog);
    }
    if (QFileInfo(parameters).isFile()) {
        session_.Window->SetNeedToSave();
        session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
        startup::EnableEstimateWindows(false);
        transfer::G().UpdatedLineCount = 0;
        calc::RunOverAllTasks(*this, calc::kModeUpdate);
        ui::MsgBox(QString::number(transfer::G().UpdatedLineCount) + QLatin1Char(' ') + Text(4493), ui::vbExclamation);
        const QString log = PriceUpdateLogPath();
        if (mode == QLatin1String("MODIFAUTO"))
            QFile::remove(log);
        if (QFileInfo(log).isFile())
            shell::OpenDocument(log);
        ui::SetMousePointer(ui::MousePointer::Default);
        calc::MarkAllTasksForRecalc(*session_.Window, session_.WPRObject);
        startup::EnableEstimateWindows(true);
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    QFile::remove(parameters);
}

} // namespace estimatewindow
