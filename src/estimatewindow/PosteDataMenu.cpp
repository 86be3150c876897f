// The Data menu of the estimate window: the price update from the article
// databases (the update dialog, then a run over every task) and the reindex.
#include "estimatewindow/Poste.h"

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

void Poste::Data(qint16 index)
{
    switch (index) {
    case FastUpdateFromDatabases:
        if (ui::MsgBox(Text(7901), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(7902)) != ui::vbYes)
            return;
        G().DialogParam3 = QStringLiteral("FASTUPDATE");
        UpdatePricesFromDatabases();
        return;
    case UpdateFromDatabases: UpdatePricesFromDatabases(); return;
    case ReindexEstimate:
        ReindexCurrentFile(-1, 0, 0);
        Quietly([&] { ResetTreePosition(-1, 0); });
        return;
    default: return;
    }
}

void Poste::UpdatePricesFromDatabases()
{
    // Only parameters this dialog writes start an update: never a file left by an earlier run.
    const QString parameters = transfer::UpdateParameterPath();
    QFile::remove(parameters);
    const QString mode = G().DialogParam3;
    {
        transfer::Transfer dialog(this);
        RunModal(dialog);
    }
    if (QFileInfo(parameters).isFile()) {
        SetNeedToSave();
        NeedAnEnvironRefresh(true);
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
        calc::MarkAllTasksForRecalc(*this, WPRObject);
        startup::EnableEstimateWindows(true);
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    QFile::remove(parameters);
}

} // namespace estimatewindow
