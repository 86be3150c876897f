/*
 * Starts a supplier's configurator program and keeps the record of what it exchanges with the
 * application. RunConfigurationCommand first adds the configured lines to an INI file, checks the
 * current view and line, then calls LaunchConfigurationTool, which clears old exchange files,
 * fills the shared Exchange() record, starts the process and has the estimate window poll.
 * OutsideProgramTaskId in that record links the parts: the start sets it, the end of that process
 * zeroes it, and a wait-only call of LaunchConfigurationTool reads it to decide whether to go on
 * waiting.
 */
#include "attachments/ConfiguratorLaunch.h"

#include "attachments/SupplierConfigurations.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/MinuteArticleTarget.h"
#include "startup/MinuteSelection.h"
#include "startup/OutsideProcesses.h"
#include "startup/UserSettingsFolder.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>

namespace attachments {

using startup::Text;

namespace {

constexpr int MaxConfiguredLines = 100;
constexpr int ConfiguredLineSize = 256;
constexpr int ConfigurationFirstPollMs = 4000;
constexpr int ConfigurationPollMs = 1000;
constexpr int TxtLaunchingConfigurator = 1494, TxtPleaseWait = 6525;

// The numbered lines line1, line2 ... of `section`, up to the first absent
// one (read "NOTHING"); `trimmedEnd` compares that word trimmed.
QStringList ConfiguredLines(const QString& section, const QString& configFile, bool trimmedEnd)
{
    QStringList lines;
    // The list ends at the first gap: with line1, line2 and line4 set, line4 is not read. A line
    // whose own text is NOTHING ends it too.
    for (int n = 1; n <= MaxConfiguredLines; ++n) {
        const QString line = ini::GetPrivateProfileString(section, QStringLiteral("line%1").arg(n),
                                                          QStringLiteral("NOTHING"), ConfiguredLineSize, configFile);
        if ((trimmedEnd ? line.trimmed() : line) == QLatin1String("NOTHING"))
            break;
        lines << line;
    }
    return lines;
}

// Whether the file's lines hold the block, line after line (trimmed, case-blind).
bool HoldsConfiguredBlock(const QStringList& fileLines, const QStringList& block)
{
    // matched counts the block lines found, readSinceFirst the file lines since the first of them;
    // a run without gaps keeps both equal. Block A, B in a file A, B: at B both are 1 and the
    // block is held. In A, X, B the second is 2 at B, so the match is dropped. The block must not
    // be empty, as its first line is read at once.
    qsizetype matched = 0, readSinceFirst = 0;
    bool matching = false;
    for (const QString& line : fileLines) {
        if (matching)
            ++readSinceFirst;
        if (block.at(matched).isEmpty())
            return false;
        if (line.trimmed().compare(block.at(matched).trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        if (!matching) {
            matching = true;
            readSinceFirst = 0;
        }
        if (readSinceFirst == matched) {
            if (++matched == block.size())
                return true;
        } else {
            matched = 0;
            matching = false;
        }
    }
    return false;
}

// Whether `path` lies inside `folder`, once both are absolute and clean, and
// once links are followed for what exists.
bool IsInsideFolder(const QString& path, const QString& folder)
{
    const auto real = [](const QString& p) {
        // canonicalFilePath is empty for what does not exist yet, so such a path is just made
        // absolute and its dots resolved.
        const QString canonical = QFileInfo(p).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(p).absoluteFilePath()) : canonical;
    };
    const QString inner = real(path);
    const QString outer = real(folder);
    // The added slash keeps a sibling such as Exchange2 from passing as inside Exchange; the
    // folder itself does not count as inside either.
    return inner.startsWith(outer + QLatin1Char('/'));
}

void ConfigurationError(int text, const QString& configFile)
{
    ui::MsgBox(Text(text) + startup::G().WindowsFolder + QFileInfo(configFile).fileName(), ui::vbCritical);
}

// The active estimate's waiting panel: `caption` while the configurator starts, empty: at rest.
void ShowLaunchPanel(bool estimateOpen, const QString& caption)
{
    startup::EstimateWindowBase* estimate = estimateOpen ? startup::ActiveEstimateWindow() : nullptr;
    if (auto* target = estimate ? estimate->Find<startup::MinuteArticleTarget>() : nullptr)
        target->ShowOutsideProgramPanel(caption);
}

// Undoes the three signs of waiting: the running flag, the disabled windows and the hourglass. It
// is also called when no estimate was waiting. The panel is left to the caller.
void EndConfiguratorWait()
{
    startup::G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
    ui::SetMousePointer(ui::MousePointer::Default);
}

// The [CREATEFIRST] file written anew in the exchange folder; failures do not stop the start.
void WriteCreateFirstFile(const QString& configFile, const QString& folder)
{
    // The folder is made after the name has passed: ../a.txt would lead outside it, so nothing is
    // created or written.
    const QString name = ConfigurationValue(QStringLiteral("CREATEFIRST"), QStringLiteral("filename"), configFile);
    if (name.isEmpty() || folder.isEmpty() || !IsInsideFolder(QDir(folder).filePath(name), folder) ||
        !QDir().mkpath(folder))
        return;
    // QSaveFile replaces the target at commit, so a failed write leaves no half-written file for
    // the configurator. A section without lines gives an empty file.
    QSaveFile out(QDir(folder).filePath(name));
    if (!out.open(QIODevice::WriteOnly))
        return;
    for (const QString& line : ConfiguredLines(QStringLiteral("CREATEFIRST"), configFile, false))
        out.write((line + QLatin1Char('\n')).toUtf8());
    out.commit();
}

// The configurator's environment: [INSTALL] extendenvironpath at the end of its search path only.
QProcessEnvironment ConfiguratorEnvironment(const QString& configFile)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString extension =
        ConfigurationValue(QStringLiteral("INSTALL"), QStringLiteral("extendenvironpath"), configFile);
    if (extension.isEmpty())
        return environment;
    const QString path = environment.value(QStringLiteral("PATH"));
    // Put at the end, so programs found through the existing path keep their precedence: /usr/bin
    // and /opt/x give /usr/bin:/opt/x where the list separator is a colon. A blank path is
    // replaced, not extended, as an empty entry could stand for the current folder.
    environment.insert(QStringLiteral("PATH"),
                       path.trimmed().isEmpty() ? extension : path + QDir::listSeparator() + extension);
    return environment;
}

// The names a configurator exchanges in its folder: its answer file and the files it keeps.
QStringList ExchangeFileNames(const QString& configFile)
{
    QStringList names{ConfigurationValue(QStringLiteral("EXCHANGE"), QStringLiteral("exchangefile"), configFile)};
    // The usebinaryfile switch is not looked at, so binary files left in the folder are cleared
    // even when it is off.
    for (int i = 1; i <= int(ConfigurationExchange().BinaryFiles.size()); ++i)
        names << ConfigurationValue(QStringLiteral("EXCHANGE"), QStringLiteral("binaryfile%1").arg(i), configFile);
    // EmptyConfigurationExchangeFolder deletes what this list names, so names that are not plain
    // file names must go.
    names.removeIf([](const QString& name) { return !IsBareFileName(name); });
    return names;
}

// Sets the file paths of the record and leaves ProgramPath and OutsideProgramTaskId alone. An
// empty path stands for a name that is not bare or, for a binary file, for a switched-off
// usebinaryfile.
void FillExchange(ConfigurationExchange& x, const QString& configFile, const QString& folder)
{
    const auto value = [&](const char* section, const char* key) {
        return ConfigurationValue(QLatin1String(section), QLatin1String(key), configFile);
    };
    x.ConfigFile = QFileInfo(configFile).fileName();
    x.SupplierDatabase = value("UPGRADE", "databasename");
    const QString answer = value("EXCHANGE", "exchangefile");
    x.ExchangeFile = IsBareFileName(answer) ? QDir(folder).filePath(answer) : QString();
    const bool binaries = ConfigurationSwitch(QStringLiteral("EXCHANGE"), QStringLiteral("usebinaryfile"), configFile);
    for (std::size_t i = 0; i < x.BinaryFiles.size(); ++i) {
        const QString name = value("EXCHANGE", QStringLiteral("binaryfile%1").arg(i + 1).toLatin1().constData());
        x.BinaryFiles[i] = binaries && IsBareFileName(name) ? QDir(folder).filePath(name) : QString();
    }
}

// Starts the program; while it runs an open estimate waits, its windows disabled.
bool StartConfigurator(const QString& program, const QString& commandLine, const QString& configFile, bool estimateOpen)
{
    // Belongs to the application, as it must outlive this call; it is deleted when the program
    // ends or fails to start.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setProcessEnvironment(ConfiguratorEnvironment(configFile));
    process->setArguments(QProcess::splitCommand(commandLine));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process] {
        // Only the configurator started last holds the estimate.
        if (Exchange().OutsideProgramTaskId == process->property("taskId").toLongLong()) {
            // With 10 and then 20 started, the end of 10 does not get here, as the record holds
            // 20; the end of 20 does.
            Exchange().OutsideProgramTaskId = 0;
            EndConfiguratorWait();
        }
        process->deleteLater();
    });
    // Done before the start, so on failure the windows are still disabled and the caller has to
    // end the wait.
    if (estimateOpen) {
        startup::G().OperationRunning = true;
        startup::EnableEstimateWindows(false);
    }
    process->start();
    if (!process->waitForStarted()) {
        process->deleteLater();
        return false;
    }
    // Kept as a property because processId() is 0 again once the process has finished, when the
    // handler compares it.
    process->setProperty("taskId", process->processId());
    Exchange().OutsideProgramTaskId = process->processId();
    // Pending events run here, among them the end of a program that stopped at once, so
    // OutsideProgramTaskId can be 0 on return.
    QCoreApplication::processEvents();
    if (!estimateOpen)
        EndConfiguratorWait();
    return true;
}

} // namespace

ConfigurationExchange& Exchange()
{
    static ConfigurationExchange exchange;
    return exchange;
}

QString ConfigurationFilePath(const QString& configFile)
{
    const QString name = configFile.trimmed();
    // The folder is joined without a slash of its own, so WindowsFolder has to end in one. A full
    // path passes unchanged, which lets functions here resolve a name again that a caller already
    // resolved.
    return name.contains(QLatin1Char('/')) ? name : startup::G().WindowsFolder + name;
}

void AppendConfiguredIniLines(const QString& configFile, bool& failed)
{
    failed = false;
    const QString file = ConfigurationFilePath(configFile);
    const QString name = ConfigurationValue(QStringLiteral("APPENDTOINI"), QStringLiteral("filename"), file);
    if (name.isEmpty())
        return;
    const QString folder = startup::G().WindowsFolder;
    const QString target = folder + name;
    // The configuration names a file of the Windows folder, never a path.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
        !QFileInfo(target).isFile()) {
        ui::MsgBox(Text(7197) + QLatin1Char(' ') + folder + name, ui::vbCritical);
        failed = true;
        return;
    }
    const QStringList block = ConfiguredLines(QStringLiteral("APPENDTOINI"), file, true);
    if (block.isEmpty() || block.first().isEmpty())
        return;
    QFile in(target);
    if (!in.open(QIODevice::ReadOnly)) {
        ui::MsgBox(Text(3282) + QLatin1Char(' ') + folder + name + QStringLiteral(" !"), ui::vbCritical);
        failed = true;
        return;
    }
    // The bytes are kept as read and written back unchanged; the decoded text serves the
    // comparison alone, so the encoding of the existing lines does not alter.
    const QByteArray content = in.readAll();
    in.close();
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    QStringList fileLines;
    for (const QString& line : lines)
        fileLines << (line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
    if (HoldsConfiguredBlock(fileLines, block))
        return;
    const QByteArray newline = content.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QSaveFile out(target);
    bool written = out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
    // Closes an unfinished last line; without this x=1 followed by [A] would become x=1[A].
    if (written && !content.isEmpty() && !content.endsWith('\n'))
        written = out.write(newline) == newline.size();
    for (const QString& line : block)
        written = written && out.write(line.toUtf8() + newline) > 0;
    // Without commit the target stays as it was, so a failed write cannot cut the file short.
    if (!written || !out.commit()) {
        ui::MsgBox(Text(3282) + QLatin1Char(' ') + folder + name + QStringLiteral(" !"), ui::vbCritical);
        failed = true;
    }
}

void RunConfigurationCommand(const QString& configFile)
{
    bool failed = false;
    AppendConfiguredIniLines(configFile, failed);
    if (failed)
        return;
    const QString file = ConfigurationFilePath(configFile);
    if (!QFileInfo(file).isFile()) {
        ConfigurationError(7194, file);
        return;
    }
    const QString view = startup::GetWhereAmIString();
    startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow();
    if (view != QLatin1String("M")) {
        if (!ConfigurationSwitch(QStringLiteral("RIGHTS"), QStringLiteral("cancalloutsidedetail"), file)) {
            ui::MsgBox(Text(537), ui::vbInformation);
            if (view != QLatin1String("X") && estimate)
                estimate->GiveFocusTOActiveControl();
            return;
        }
    } else if (auto* selection = estimate ? estimate->Find<startup::MinuteSelection>() : nullptr) {
        if (selection->OnLineZero())
            return;
        if (selection->OnAconfig() != 0) {
            ui::MsgBox(Text(3326) + QStringLiteral("\r\n\r\n") + Text(6629), ui::vbExclamation, Text(1694));
            return;
        }
    }
    LaunchConfigurationTool(false, true, file, false);
}

namespace {

std::function<void(const QString&, const QString&)>& PriceListCheckArming()
{
    // Empty until SetPriceListCheckArming is called; as a local static it is built at first use,
    // so the setter does not depend on the order of static initialisation.
    static std::function<void(const QString&, const QString&)> arm;
    return arm;
}

std::function<void(bool)>& PriceListCheckStopping()
{
    static std::function<void(bool)> stop;
    return stop;
}

// The configuration's price-list page handed to the check, when it has one.
void ArmPriceListCheckOf(const QString& file)
{
    const QString page = ConfigurationValue(QStringLiteral("UPGRADE"), QStringLiteral("remotehttpaddress"), file);
    if (PriceListCheckArming() && !page.isEmpty() &&
        ConfigurationSwitch(QStringLiteral("UPGRADE"), QStringLiteral("allowremoteupgrade"), file))
        PriceListCheckArming()(page, file);
}

} // namespace

void SetPriceListCheckArming(std::function<void(const QString& page, const QString& configFile)> arm)
{
    PriceListCheckArming() = std::move(arm);
}

void SetPriceListCheckStopping(std::function<void(bool over)> stop)
{
    PriceListCheckStopping() = std::move(stop);
}

void StopPriceListCheck(bool over)
{
    if (PriceListCheckStopping())
        PriceListCheckStopping()(over);
}

// Works in three ways. Plain: check, prepare, start, then arrange the polling. With waitOnly it
// skips all that and looks at the running exchange again. With prepareOnly it clears the folder if
// asked and fills the record, but starts nothing and leaves out the question asked outside view M.
void LaunchConfigurationTool(bool waitOnly, bool clearExchangeFolder, const QString& configFile, bool prepareOnly)
{
    ConfigurationExchange& x = Exchange();
    const QString file = ConfigurationFilePath(configFile);
    const QString view = startup::GetWhereAmIString();
    const bool estimateOpen = view != QLatin1String("X");
    QString commandLine;
    if (!waitOnly) {
        if (!QFileInfo(file).isFile()) {
            ConfigurationError(7194, file);
            return;
        }
        const QString program = ConfigurationValue(QStringLiteral("INSTALL"), QStringLiteral("program"), file);
        if (program.isEmpty()) {
            ConfigurationError(7195, file);
            return;
        }
        x.ProgramPath = program;
        QString argumentsKey = QStringLiteral("commandlinefromdetail");
        // Outside view M the user is asked first and other arguments are used; the exchange folder
        // is not emptied on this way.
        if (view != QLatin1String("M") && !prepareOnly) {
            if (ui::MsgBox(Text(6876), ui::vbYesNo | ui::vbQuestion, Text(1002)) != ui::vbYes)
                return;
            argumentsKey = QStringLiteral("commandlineoutsidedetail");
        } else if (clearExchangeFolder) {
            bool failed = false;
            EmptyConfigurationExchangeFolder(file, failed);
            if (failed)
                return;
        }
        commandLine = ConfigurationValue(QStringLiteral("EXCHANGE"), argumentsKey, file);
        if (!QFileInfo(program).isFile()) {
            ui::MsgBox(Text(3506) + QLatin1Char(' ') + program, ui::vbCritical, Text(1687));
            x.OutsideProgramTaskId = 0;
            return;
        }
    }
    // Filled before the start, so the record names the answer files by the time the program ends.
    // A wait-only call keeps the record of the running exchange, and with no estimate open a
    // missing folder does not stop a plain launch.
    if ((estimateOpen || prepareOnly) && !waitOnly) {
        const QString folder = ConfigurationExchangeFolder(file);
        if (folder.isEmpty()) {
            ui::MsgBox(Text(3511) + QLatin1Char(' ') + QFileInfo(file).fileName(), ui::vbCritical);
            x.OutsideProgramTaskId = 0;
            return;
        }
        FillExchange(x, file, folder);
    }
    if (prepareOnly)
        return;
    if (!waitOnly) {
        const QString shortName = ConfigurationValue(QStringLiteral("EXCHANGE"), QStringLiteral("shortname"), file);
        ShowLaunchPanel(estimateOpen, Text(TxtLaunchingConfigurator) + QLatin1Char(' ') + shortName +
                                          startup::ParagraphGap + Text(TxtPleaseWait));
        ui::SetMousePointer(ui::MousePointer::Hourglass);
        if (!ConfigurationSwitch(QStringLiteral("EXCHANGE"), QStringLiteral("allowlaunchmany"), file) &&
            startup::IsProgramRunning(x.ProgramPath)) {
            ui::MsgBox(Text(4067) + QLatin1Char(' ') + shortName + QLatin1Char(' ') + Text(2577), ui::vbExclamation,
                       Text(1686));
            EndConfiguratorWait();
            ShowLaunchPanel(estimateOpen, QString());
            x.OutsideProgramTaskId = 0;
            return;
        }
        // Comes after the clearing above, which would delete this file if it bears the name of an
        // exchange file.
        WriteCreateFirstFile(file, ConfigurationExchangeFolder(file));
        if (!StartConfigurator(x.ProgramPath, commandLine, file, estimateOpen)) {
            EndConfiguratorWait();
            ShowLaunchPanel(estimateOpen, QString());
            ui::MsgBox(Text(4121) + QLatin1Char(' ') + x.ProgramPath + QLatin1Char(' ') + Text(4934), ui::vbCritical,
                       Text(2846));
            x.OutsideProgramTaskId = 0;
            return;
        }
        ArmPriceListCheckOf(file);
    }
    // The wait check: while the configurator runs, the estimate window polls for its answer.
    if (x.OutsideProgramTaskId == 0) {
        EndConfiguratorWait();
        ShowLaunchPanel(estimateOpen, QString());
    } else if (estimateOpen && startup::ActiveEstimateWindow()) {
        // The launch asks for a first look after 4 seconds, each wait-only call for the next after
        // 1.
        if (auto* target = startup::ActiveEstimateWindow()->Find<startup::MinuteArticleTarget>())
            target->AwaitOutsideProgram(QStringLiteral("CONFIGTOOL"),
                                        waitOnly ? ConfigurationPollMs : ConfigurationFirstPollMs);
    }
}

QString ConfigurationExchangeRoot()
{
    return startup::KnownUserSettingsFolder() + QStringLiteral("Exchange/");
}

QString ConfigurationExchangeFolder(const QString& configFile)
{
    const QString value = ConfigurationValue(QStringLiteral("EXCHANGE"), QStringLiteral("exchangedir"),
                                             ConfigurationFilePath(configFile));
    // The result is empty when the value is unset and also when it leads outside the root;
    // EmptyConfigurationExchangeFolder reads the value itself to tell the two apart in its
    // messages.
    if (value.isEmpty())
        return QString();
    const QString root = ConfigurationExchangeRoot();
    // A relative value is taken from the root, an absolute one replaces it and must still lie
    // below. Thus doors gives a folder doors/ under the root, while ../doors and a single dot, the
    // root itself, are refused.
    const QString folder = QDir::cleanPath(QDir(root).filePath(value)) + QLatin1Char('/');
    return IsInsideFolder(folder, root) ? folder : QString();
}

void EmptyConfigurationExchangeFolder(const QString& configFile, bool& failed)
{
    failed = false;
    const QString file = ConfigurationFilePath(configFile);
    const QString value = ConfigurationValue(QStringLiteral("EXCHANGE"), QStringLiteral("exchangedir"), file);
    if (value.isEmpty()) {
        ConfigurationError(7196, file);
        failed = true;
        return;
    }
    const QString folder = ConfigurationExchangeFolder(file);
    if (folder.isEmpty()) {
        ui::MsgBox(Text(TxtExchangeFolderOutside) + QLatin1Char(' ') + ConfigurationExchangeRoot() +
                       QStringLiteral("\r\n\r\n") + value,
                   ui::vbCritical);
        failed = true;
        return;
    }
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        ui::MsgBox(Text(3414) + QLatin1Char(' ') + folder, ui::vbCritical);
        failed = true;
        return;
    }
    // Only the files of the exchange go: the folder may hold the configurator's own files too.
    for (const QString& name : ExchangeFileNames(file)) {
        // A file that cannot go stops the launch, since an old answer left behind could be taken
        // for the new one. Files deleted before it stay deleted.
        if (dir.exists(name) && !dir.remove(name)) {
            ui::MsgBox(Text(3438) + QLatin1Char(' ') + name, ui::vbCritical);
            failed = true;
            return;
        }
    }
}

} // namespace attachments
