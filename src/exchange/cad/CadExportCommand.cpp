/*
 * Runs the two parts-list exports from the command to the closing message. Both go through
 * PrepareCadExport, which reads the settings, asks for a folder and prepares the lines the window
 * gives; an empty optional at any stage ends the run. ExportSchemelect then writes a new text
 * file, while ExportSeeExpert fills a copy of a template database. Both count their lines through
 * WriteCadLines and finish in ReportCadExport. The public functions give the focus back however
 * the run ended.
 */
#include "exchange/cad/CadExportCommand.h"

#include "exchange/cad/PartsListWriter.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QFile>
#include <QFileInfo>

namespace cad {

using startup::Text;

namespace {

constexpr int CadWriteFailedText = 9870;
constexpr int CadLinesNotWrittenText = 9471;

// The texts and files that tell the two programs apart.
struct CadTarget {
    CadProgram program;
    const char* settingsFile;
    int settingsMissingText;
    int readFailedText;
};

const CadTarget SchemelectTarget{CadProgram::Schemelect, "TRSchemelect.INI", 7022, 7011};
const CadTarget SeeExpertTarget{CadProgram::SeeExpert, "TRSeeExpert.INI", 7455, 7456};

void CadWarnMissing(int text, const QString& windows)
{
    ui::MsgBox(Text(text) + QLatin1Char(' ') + windows + QStringLiteral(" !"), ui::vbExclamation);
}

// The settings, after telling the user why there are none.
std::optional<CadExportSettings> ReadCadSettings(const CadTarget& target, const QString& windows)
{
    // The name is appended directly, so the Windows folder has to end with a separator.
    const QString path = windows + QLatin1String(target.settingsFile);
    if (!QFileInfo::exists(path)) {
        CadWarnMissing(target.settingsMissingText, windows);
        return std::nullopt;
    }
    const SettingsReading reading = ReadCadExportSettings(path);
    if (reading.status == SettingsStatus::WrongFormat) {
        ui::MsgBox(QStringLiteral("Wrong file format: ") + path, ui::vbCritical);
        return std::nullopt;
    }
    if (reading.status == SettingsStatus::Failed) {
        ui::MsgBox(Text(7010) + QLatin1Char(' ') + windows + QLatin1Char(' ') + Text(target.readFailedText),
                   ui::vbExclamation);
        return std::nullopt;
    }
    return reading.settings;
}

// The folder of the file the user names in the save dialog; empty on Cancel.
QString ChooseCadFolder(const CadExportSettings& settings)
{
    ui::FileDialogRequest request;
    request.title = Text(7693);
    request.filter = Text(7693) + QStringLiteral("|*");
    request.fileName = Text(7693);
    request.folder = settings.targetFolder;
    const QString chosen = ui::GetSaveFileName(request);
    // Only the folder counts: the typed file name is dropped, since each export appends its own
    // fixed name. That name is joined without a separator, so the folder needs a trailing one.
    return chosen.isEmpty() ? QString() : startup::GetFolderPart(chosen);
}

// The lines of the window that pass, as `program` writes them; none when the window refused.
std::optional<QList<ExportedLine>> CadExportedLines(CadExportWindow& window, const CadExportSettings& settings,
                                                    CadProgram program)
{
    if (window.CadTaskMode())
        startup::EnableEstimateWindows(false);
    const std::optional<QList<CandidateLine>> candidates = window.CadCandidateLines();
    // The windows are enabled again before the result is looked at, so a refusal does not leave
    // them disabled.
    if (window.CadTaskMode())
        startup::EnableEstimateWindows(true);
    // None ends the export, but an empty list goes on: the file is then written without parts and
    // the summary counts 0.
    if (!candidates)
        return std::nullopt;
    QList<ExportedLine> lines;
    for (const CandidateLine& candidate : *candidates)
        if (const std::optional<ExportedLine> line = PrepareLine(settings, candidate, program))
            lines.append(*line);
    return lines;
}

// The summary, then the lines that could not be written with the last reason.
void ReportCadExport(const QString& output, int written, int failed, const QString& error)
{
    // With failures two boxes appear, the error first and then the summary, which still gives the
    // count written.
    if (failed > 0)
        ui::MsgBox(Text(CadWriteFailedText) + QLatin1Char(' ') + output + QStringLiteral("\r\r") +
                       Text(CadLinesNotWrittenText) + QLatin1Char(' ') + QString::number(failed) +
                       QStringLiteral("\r\r") + error,
                   ui::vbCritical);
    ui::MsgBox(Text(4121) + QLatin1Char(' ') + output + QLatin1Char(' ') + Text(7015) + QLatin1Char(' ') +
                   QString::number(written) + QLatin1Char(' ') + Text(7016),
               ui::vbInformation, Text(7017));
}

// Adds every line through `writer`; the count written.
template <typename Writer> int WriteCadLines(Writer& writer, const QList<ExportedLine>& lines, int& failed)
{
    // A failed line does not stop the rest, so written plus the failures added here equals the
    // number of lines. `failed` is added to, not reset; callers start it at 0.
    int written = 0;
    for (const ExportedLine& line : lines) {
        if (writer.Add(line))
            ++written;
        else
            ++failed;
    }
    return written;
}

// The chosen folder and the lines to write, or nothing after the user was told.
struct CadRun {
    QString folder;
    QList<ExportedLine> lines;
};

std::optional<CadRun> PrepareCadExport(CadExportWindow& window, const CadTarget& target)
{
    const QString windows = startup::G().WindowsFolder;
    const std::optional<CadExportSettings> settings = ReadCadSettings(target, windows);
    if (!settings)
        return std::nullopt;
    // The settings come first because they supply the dialog's starting folder. The lines come
    // last, so Cancel, which ends the run without a message, spares collecting them.
    const QString folder = ChooseCadFolder(*settings);
    if (folder.isEmpty())
        return std::nullopt;
    std::optional<QList<ExportedLine>> lines = CadExportedLines(window, *settings, target.program);
    if (!lines)
        return std::nullopt;
    return CadRun{folder, std::move(*lines)};
}

void ExportSchemelect(CadExportWindow& window)
{
    const std::optional<CadRun> run = PrepareCadExport(window, SchemelectTarget);
    if (!run)
        return;
    const QList<ExportedLine>& lines = run->lines;
    const QString output = run->folder + QLatin1String(MaterialFileName);
    MaterialFileWriter writer;
    if (!writer.Open(output)) {
        ui::MsgBox(Text(CadWriteFailedText) + QLatin1Char(' ') + output + QStringLiteral("\r\r") + writer.error(),
                   ui::vbCritical);
        return;
    }
    int failed = 0;
    const int written = WriteCadLines(writer, lines, failed);
    // The outcome is known only after Close, which also fails when an earlier Add did. The whole
    // file then counts as lost: one bad line in 10 is reported as 0 written and 10 failed.
    if (!writer.Close())
        return ReportCadExport(output, 0, int(lines.size()), writer.error());
    ReportCadExport(output, written, failed, writer.error());
}

void ExportSeeExpert(CadExportWindow& window)
{
    const QString windows = startup::G().WindowsFolder;
    const QString templatePath = windows + QLatin1String(PartsListTemplateName);
    // Both files are checked before the dialog opens, so the user does not pick a folder in vain.
    if (!QFileInfo::exists(windows + QLatin1String(SeeExpertTarget.settingsFile)))
        return CadWarnMissing(SeeExpertTarget.settingsMissingText, windows);
    if (!QFileInfo::exists(templatePath))
        return CadWarnMissing(7457, windows);
    const std::optional<CadRun> run = PrepareCadExport(window, SeeExpertTarget);
    if (!run)
        return;
    const QList<ExportedLine>& lines = run->lines;
    const QString output = run->folder + QLatin1String(PartsListFileName);
    // QFile::copy refuses to overwrite, so an earlier export has to go first. If it cannot be
    // removed, the copy fails and is reported.
    QFile::remove(output);
    if (!QFile::copy(templatePath, output)) {
        ui::MsgBox(Text(3398) + QLatin1Char(' ') + templatePath + QLatin1Char(' ') + Text(6698) + QLatin1Char(' ') +
                       output,
                   ui::vbCritical);
        return;
    }
    // The copy takes over the template's permissions, so a read-only template would otherwise give
    // a read-only database.
    QFile::setPermissions(output, QFile::permissions(output) | QFileDevice::WriteOwner);
    PartsListWriter writer;
    if (!writer.Open(output)) {
        // Open may have failed on the table with the database already open. Close releases it and
        // leaves error() as Open set it.
        writer.Close();
        ui::MsgBox(Text(3361) + QLatin1Char(' ') + output + QStringLiteral("\r\n") + Text(1078) +
                       QStringLiteral("\r\n\r\n") + writer.error(),
                   ui::vbCritical);
        return;
    }
    int failed = 0;
    const int written = WriteCadLines(writer, lines, failed);
    writer.Close();
    ReportCadExport(output, written, failed, writer.error());
}

} // namespace

void ExportSchemelectMaterialFile(CadExportWindow& window)
{
    ExportSchemelect(window);
    window.GiveFocusTOActiveControl();
}

void ExportSeeExpertPartsList(CadExportWindow& window)
{
    ExportSeeExpert(window);
    window.GiveFocusTOActiveControl();
}

} // namespace cad
