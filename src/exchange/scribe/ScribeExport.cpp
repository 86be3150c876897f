#include "exchange/scribe/ScribeExport.h"

#include "database/Globals.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/dao/Dao.h"
#include "platform/desktop/WindowActivation.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "printing/ReportGenerator.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/TextFiles.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace scribe {

using startup::Text;

// The export's own helpers, apart from those of the other scribe windows built with it.
namespace exportdetail {

const QString ScribeSettingsFile = QStringLiteral("TRSCRIBE.INI");
const QString ScribeExportNumberFormat = QStringLiteral("0.00");
const QString ScribeMessageGap = QStringLiteral("\r\r");
constexpr int ScribeErrorNumberText = 2535;
// How long the started program is given to show its window.
constexpr int ScribeWindowWait = 3000;

// Where the export goes: the folder offered first for the configuration file, and
// the export file inside it.
struct ScribeTargets {
    QString folder;
    QString file;
};

// The name part of a stored file name (either separator); empty for "." and "..".
QString StoredBareName(const QString& stored)
{
    const qsizetype cut = std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    const QString name = stored.mid(cut + 1).trimmed();
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

// The scribe folder ("SCRIBE_PathName", or the estimate's own folder when it names
// none that exists) and the export file: the bare name of "SCRIBE_FileName" in that
// folder, else the estimate's file with "TXT" for its last three characters.
ScribeTargets ScribeTargetsOf(const ScribeWindow& window)
{
    const QString estimate = window.ScribeEstimateFileName();
    const dao::Database& database = window.ScribeEstimate();
    QString folder =
        estimatefile::ReadEstimateTextOption(database, QStringLiteral("SCRIBE_PathName")).value_or(QString()).trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = startup::GetFolderPart(estimate);
    else if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString name = StoredBareName(
        estimatefile::ReadEstimateTextOption(database, QStringLiteral("SCRIBE_FileName")).value_or(QString()));
    return {folder, name.isEmpty() ? estimate.left(estimate.size() - 3) + QStringLiteral("TXT") : folder + name};
}

// The scribe program that line 1 of TRSCRIBE.INI names; empty after its message.
QString ScribeProgram()
{
    const QString settings = startup::G().UserSettingsFolder;
    const std::optional<QStringList> lines = startup::ReadTextLines(settings + ScribeSettingsFile);
    if (!lines) {
        ui::MsgBox(Text(4152) + QLatin1Char(' ') + settings + ScribeMessageGap + Text(5746), ui::vbCritical);
        return {};
    }
    const QString line = lines->value(0).trimmed();
    const QString found = line.isEmpty() ? QString() : startup::GetFirstMatchingFile(line);
    if (found.isEmpty()) {
        ui::MsgBox(Text(4151) + settings + ScribeMessageGap + Text(3625) + QLatin1Char(' ') + settings + Text(5544),
                   ui::vbCritical);
        return {};
    }
    return startup::GetFolderPart(line) + found;
}

QString ScribeNumberField(const QVariant& value)
{
    return value.isNull() ? QString() : startup::FormatShownNumber(value.toDouble(), ScribeExportNumberFormat);
}

// The header, then the leaf tasks in screen order up to the first buffer copy.
QStringList ScribeExportLines(ScribeWindow& window)
{
    const QChar tab = QLatin1Char('\t');
    QStringList lines{Text(4900) + tab + Text(5546) + tab + Text(5512)};
    const tasks::TaskTree& tree = window.ScribeTaskTree();
    dao::Recordset& records = window.ScribeTaskRecords();
    tasks::KeepingPlace(records, [&] {
        records.setIndex(QStringLiteral("ScreenIndex"));
        for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
            if (tasks::IsBufferKey(records.Fields(0).Value().toString()))
                break;
            const tasks::TaskNode* node = tree.node(records(QStringLiteral("WPRPosOnScreen")).Value().toInt());
            if (!node || node->childCount > 0)
                continue;
            lines << reports::FlattenReportText(records(QStringLiteral("WPRLabel")).Value().toString().trimmed()) +
                         tab + ScribeNumberField(records(QStringLiteral("WPRQuantity")).Value()) + tab +
                         ScribeNumberField(records(QStringLiteral("WPRForcedSellingPricePerUnit")).Value());
        }
    });
    return lines;
}

// Writes the export file over the old one; false after its message.
bool WriteScribeExportFile(ScribeWindow& window, const QString& path)
{
    const auto refuse = [&] {
        ui::MsgBox(Text(3423) + QLatin1Char(' ') + path + Text(569), ui::vbCritical);
        return false;
    };
    if (startup::IsFileLocked(path))
        return refuse();
    QStringList lines;
    try {
        lines = ScribeExportLines(window);
    } catch (const dao::Error& error) {
        ui::MsgBox(Text(ScribeErrorNumberText) + QLatin1Char(' ') + QString::number(error.Number()), ui::vbCritical);
        return false;
    }
    return startup::WriteTextLines(path, lines) || refuse();
}

// The configuration file the user picks: in the folder of the one chosen before in this
// window, with its name, else in the scribe folder; empty on Cancel.
QString ChooseScribeConfiguration(const QString& last, const QString& scribeFolder)
{
    ui::FileDialogRequest request;
    request.title = Text(1504);
    request.filter = Text(2889);
    request.defaultSuffix = QStringLiteral("CNF");
    request.folder = last.isEmpty() ? scribeFolder : startup::GetFolderPart(last);
    request.fileName = last.isEmpty() ? QString() : QFileInfo(last).fileName();
    const QStringList chosen = ui::GetOpenFileNames(request);
    return chosen.isEmpty() ? QString() : chosen.front().trimmed();
}

} // namespace exportdetail

void ScribeExternal(ScribeWindow& window)
{
    if (window.ScribePricesWrong()) {
        ui::MsgBox(Text(5667), ui::vbCritical);
        return;
    }
    QString program;
    exportdetail::ScribeTargets targets;
    {
        ui::BusyCursor busy;
        program = exportdetail::ScribeProgram();
        if (program.isEmpty())
            return;
        targets = exportdetail::ScribeTargetsOf(window);
        if (!exportdetail::WriteScribeExportFile(window, targets.file))
            return;
    }
    const QString configuration =
        exportdetail::ChooseScribeConfiguration(window.LastScribeConfiguration(), targets.folder);
    if (database::G().ShowStatusText)
        database::G().ShowStatusText(QStringLiteral(" "));
    if (configuration.isEmpty())
        return;
    window.LastScribeConfiguration() = configuration;
    startup::WaitSeconds(1);
    ui::BusyCursor busy;
    // Failures to start and to activate are not reported; the program looks
    // for its files beside the configuration.
    qint64 taskId = 0;
    if (!shell::StartProgram(program, {configuration}, startup::GetFolderPart(configuration), &taskId))
        return;
    QCoreApplication::processEvents();
    desktop::ActivateProgramWindow(taskId, exportdetail::ScribeWindowWait);
}

} // namespace scribe
