#include "database/EstimateUpgrade.h"

#include "database/ConversionSteps.h"
#include "database/EstimateDatabase.h"
#include "database/TaskTextConversion.h"
#include "platform/dao/BulkWrites.h"
#include "platform/dao/DatabaseFiles.h"
#include "platform/shell/FileLock.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/KeptFiles.h"
#include "startup/PasswordHash.h"
#include "startup/TextFiles.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace database {

namespace {

using startup::Text;

const QString kDoNotCreateReplica = QStringLiteral("DoNotCreateReplica");
const QString kFrench = QStringLiteral("French");
// The engine's failure for a file that is damaged or no database of ours.
constexpr int DamagedFileError = 3049;

// The conversion chain, in order.
constexpr ConversionStepId kChain[] = {
    ConversionStepId::RebuildEstimateBase,  ConversionStepId::ConvertMinuteHeaders,
    ConversionStepId::RestoreEnvironSheet,  ConversionStepId::RestructureTaskTable,
    ConversionStepId::ConvertTaskTexts,     ConversionStepId::RestructureMinuteTable,
    ConversionStepId::WidenMinuteReference,
};
constexpr int kChainLength = int(std::size(kChain));

// What the upgrade does for a version.
struct Branch {
    enum Kind { Accept, Refuse, Convert } kind = Accept;
    int firstStep = 0;
    bool longQuestion = false;
    bool compactBeforeQuestion = false; // and EstimateWasConverted stays unset
};

Branch BranchFor(int version)
{
    if (version <= 419)
        return {Branch::Convert, 0, false, false};
    if (version <= 421)
        return {Branch::Convert, 1, false, false};
    if (version <= 423)
        return {Branch::Convert, 2, false, false};
    if (version == 424)
        return {Branch::Convert, 3, false, false};
    if (version == 425)
        return {Branch::Convert, 4, true, false};
    if (version >= 500 && version <= 512)
        return {Branch::Convert, 5, true, false};
    if (version >= 600 && version <= 602)
        return {Branch::Convert, 6, true, true};
    if (version >= 608)
        return {Branch::Refuse};
    return {Branch::Accept};
}

bool ReadOnlyModeActive()
{
    return G().ReadOnlyModeActive && G().ReadOnlyModeActive();
}

// The estimate window of the current slot, when it has one.
startup::EstimateWindowBase* CurrentEstimateWindow()
{
    const startup::Globals& g = startup::G();
    const auto& windows = g.Estimates.EstimateWindows;
    if (g.CurrentQuotationID < 0 || std::size_t(g.CurrentQuotationID) >= windows.size())
        return nullptr;
    return dynamic_cast<startup::EstimateWindowBase*>(windows[std::size_t(g.CurrentQuotationID)].data());
}

// The version as the user reads it: its first digit, a point, its last two digits.
QString VersionText(int version)
{
    const QString digits = QString::number(version);
    return digits.left(1) + QLatin1Char('.') + digits.right(2);
}

void ShowNewerVersion(int version)
{
    ui::MsgBox(Text(4096) + QLatin1Char(' ') + VersionText(version) + QStringLiteral("\n\n") + Text(6929),
               ui::vbExclamation);
}

// An older file whose conversion this program cannot make.
void ShowUnconvertibleVersion()
{
    ui::MsgBox(Text(4095) + QStringLiteral("\n\n") + Text(9432), ui::vbExclamation);
}

// The stored version as a whole number; none when the value is not one a
// program can have written (a damaged file).
std::optional<int> StoredVersion(const QVariant& value)
{
    constexpr double Highest = 99999;
    bool isNumber = false;
    const double version = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(version) || version < 0 || version > Highest)
        return std::nullopt;
    return int(version);
}

// Reports the estimate file as damaged.
void ReportDamagedEstimate(const QString& path)
{
    ReportEstimateOpenError(path, dao::Error::Make(DamagedFileError, {path}));
}

// A language name as the language check compares it.
QString ComparedLanguage(const QString& language)
{
    return language.isEmpty() || language == QStringLiteral("Français") ? kFrench : language;
}

// The value of a row of an option table found through its index.
std::optional<QVariant> SeekOption(dao::Recordset& table, const QString& label, const QString& valueField)
{
    table.Seek(QStringLiteral("="), {label});
    if (table.NoMatch())
        return std::nullopt;
    return table(valueField).Value();
}

// Renames the backup of a damaged estimate to its dated name; false when it
// could not (after the message).
bool KeepBackupOfDamagedFile(const QString& path)
{
    startup::EstimateWindowBase* window = CurrentEstimateWindow();
    if (window)
        window->ErrorWhileLoadingIt = true;
    const QString backup = path.left(path.size() - 3) + QStringLiteral("BAK");
    if (!QFileInfo::exists(backup))
        return true;
    const QString dated = startup::DatedFileName(path, QStringLiteral(".DEV"));
    if (window)
        window->ErrorMyTimeDev = dated;
    if (!shell::FileLock::IsLockedByOther(backup) && QFile::rename(backup, dated))
        return true;
    ui::MsgBox(Text(3476) + QLatin1Char('\n') + Text(5215) + QLatin1Char('\n') + Text(2558), ui::vbOKOnly);
    return false;
}

// Raises the recorded version of the file to `version`.
void RecordVersion(const QString& path, int version)
{
    dao::Database db = startup::G().TheWorkspace.OpenDatabase(path, true);
    dao::Recordset options = db.OpenRecordset(QStringLiteral("OptionsTable"), dao::dbOpenTable);
    options.setIndex(QStringLiteral("OptionIndex"));
    const std::optional<QVariant> recorded =
        SeekOption(options, QStringLiteral("VersionIdentifier"), QStringLiteral("OptionValue"));
    if (!recorded) {
        options.AddNew();
        options(QStringLiteral("OptionLabel")).setValue(QStringLiteral("VersionIdentifier"));
        options(QStringLiteral("OptionValue")).setValue(version);
        options.Update();
    } else if (!recorded->isValid() || recorded->toDouble() < version) {
        options.Edit();
        options(QStringLiteral("OptionValue")).setValue(version);
        options.Update();
    }
    options.Close();
    db.Close();
}

// The working copy the steps convert, beside the file.
QString UpgradeWorkPath(const QString& path)
{
    const QFileInfo file(path);
    return file.absolutePath() + QStringLiteral("/~") + file.fileName() + QStringLiteral(".tmp");
}

// `path` compacted into `copy`, or only copied (page for page) when not
// `compacted`; false when it could not be.
bool CompactedCopy(const QString& path, const QString& copy, bool compacted = true)
{
    return dao::ErrorNumberOf([&] {
               if (compacted)
                   dao::DBEngine::CompactDatabase(path, copy, {}, dao::dbVersion30);
               else
                   dao::CopyDatabase(path, copy, {}, dao::dbVersion30);
           }) == 0;
}

bool WrittenToDisk(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

void RemoveWorkFile(const QString& work)
{
    dao::SetWorkingFile(work, false);
    QFile::remove(work);
    for (const QString& sidecar : dao::SidecarPaths(work))
        QFile::remove(sidecar);
}

// Runs the steps on `work`, recording each one's version once it succeeded,
// or when `recordOnce` the last one's only, once they all did (the file is
// opened once rather than after each step); true when one failed (after its
// message).
bool RunSteps(const std::vector<std::pair<ConversionStepId, ConversionStep>>& steps, const QString& work,
              bool recordOnce)
{
    bool copyMade = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& [id, step] = steps[i];
        bool failed = false;
        step(work, failed, copyMade);
        QCoreApplication::processEvents();
        if (failed)
            return true;
        if (recordOnce && i + 1 < steps.size())
            continue;
        dao::Error failure(0, QString());
        if (dao::ErrorNumberOf([&] { RecordVersion(work, VersionAfterStep(id)); }, &failure) != 0) {
            ReportEstimateOpenError(work, failure);
            return true;
        }
    }
    return false;
}

// Opens the converted copy, still a working file, once more and leaves it in
// the journal mode of an estimate, switched without syncs (the sync before it
// takes the file's place puts it on the disk); false when it could not (after
// the message).
bool InUsualJournalMode(const QString& work)
{
    dao::Error failure(0, QString());
    const auto open = [&] {
        dao::Database db = startup::G().TheWorkspace.OpenDatabase(work, true);
        dao::LeaveInUsualJournalMode(db);
        db.Close();
    };
    if (dao::ErrorNumberOf(open, &failure) == 0)
        return true;
    ReportEstimateOpenError(work, failure);
    return false;
}

using StepFunction = void (*)(const QString&, bool&, bool&);

bool IsOwnStep(const ConversionStep& step, StepFunction own)
{
    const StepFunction* function = step.target<StepFunction>();
    return function && *function == own;
}

// True when every step is the program's own: none reads the recorded version.
bool AllOwnSteps(const std::vector<std::pair<ConversionStepId, ConversionStep>>& steps)
{
    const std::map<ConversionStepId, ConversionStep> own = DefaultConversionSteps();
    return std::all_of(steps.begin(), steps.end(), [&](const auto& step) {
        const StepFunction* function = own.at(step.first).template target<StepFunction>();
        return function && IsOwnStep(step.second, *function);
    });
}

// Two steps in a row that are the program's own, `first` and `second`,
// become the one pass `fused`, which records the version of the second once
// it succeeded. True when fused.
bool FuseOwnSteps(std::vector<std::pair<ConversionStepId, ConversionStep>>& steps, StepFunction first,
                  StepFunction second, const ConversionStep& fused)
{
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        if (IsOwnStep(steps[i].second, first) && IsOwnStep(steps[i + 1].second, second)) {
            steps[i + 1].second = fused;
            steps.erase(steps.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

// The fused rebuild and what it made of the steps after it.
struct FusedRebuild {
    bool convertTexts = false;
    StepsDoneByRebuild outcome;
};

// The step `own`, made only when the fused rebuild did not do its work (`done`
// in its outcome); else what it does besides: the text conversion marked, the
// safety copy made.
ConversionStep UnlessDone(const std::shared_ptr<FusedRebuild>& rebuild, bool StepsDoneByRebuild::*done,
                          StepFunction own)
{
    return [rebuild, done, own](const QString& work, bool& failed, bool& copyMade) {
        if (!(rebuild->outcome.*done))
            return own(work, failed, copyMade);
        G().TextConversionDone = true;
        failed = !EnsureEstimateReplica(work, copyMade);
    };
}

// The steps after the fused rebuild (the first) whose work it may do or make
// needless, up to the first that is not the program's own, made only when it
// did not: the environment workbook stored again, the restructuring of the
// task table, the conversion of the task texts and the restructuring of the
// minute table. Tells the rebuild whether to convert the texts.
void SkipStepsDone(std::vector<std::pair<ConversionStepId, ConversionStep>>& steps,
                   const std::shared_ptr<FusedRebuild>& rebuild)
{
    for (std::size_t i = 1; i < steps.size(); ++i) {
        ConversionStep& step = steps[i].second;
        if (IsOwnStep(step, RestoreEnvironSheet)) {
            step = UnlessDone(rebuild, &StepsDoneByRebuild::noEnvironSheet, RestoreEnvironSheet);
            continue;
        }
        if (IsOwnStep(step, RestructureTaskTable)) {
            step = UnlessDone(rebuild, &StepsDoneByRebuild::tasksCurrent, RestructureTaskTable);
            continue;
        }
        if (IsOwnStep(step, ConvertTaskTexts)) {
            rebuild->convertTexts = true;
            step = UnlessDone(rebuild, &StepsDoneByRebuild::textsConverted, ConvertTaskTexts);
            continue;
        }
        if (IsOwnStep(step, RestructureMinuteTableWidened))
            step = [rebuild](const QString& work, bool& failed, bool& copyMade) {
                failed = false;
                if (!rebuild->outcome.minutesCurrent)
                    RestructureMinuteTableWidened(work, failed, copyMade);
            };
        return;
    }
}

// The program's own steps made in fewer passes: the minute table restructured
// and widened at once, and the rebuild with the numbering of the minutes,
// which writes the working copy from the file at `path` itself and may make
// the conversion of the task texts and the restructuring of the minute table
// needless. True when the rebuild was fused.
bool FuseOwnSteps(std::vector<std::pair<ConversionStepId, ConversionStep>>& steps, const QString& path)
{
    FuseOwnSteps(steps, RestructureMinuteTable, WidenMinuteReference, RestructureMinuteTableWidened);
    const auto rebuild = std::make_shared<FusedRebuild>();
    const bool fused = FuseOwnSteps(steps, RebuildEstimateBase, ConvertMinuteHeaders,
                                    [path, rebuild](const QString& work, bool& failed, bool& copyMade) {
                                        RebuildEstimateBaseNumbered(path, work, rebuild->convertTexts, failed, copyMade,
                                                                    rebuild->outcome);
                                    });
    if (fused)
        SkipStepsDone(steps, rebuild);
    return fused;
}

bool AskBeforeConverting(const Branch& branch)
{
    if (startup::G().DialogReply == kDoNotCreateReplica || ReadOnlyModeActive())
        return true;
    ui::SetMousePointer(ui::MousePointer::Default);
    QString question = Text(4095) + QLatin1Char('\n');
    if (branch.longQuestion)
        question += Text(5621) + QStringLiteral("\n\n");
    question += Text(5998) + QStringLiteral("\n\n") + Text(6089);
    return ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
}

} // namespace

EstimateFileInfo ReadEstimateFileInfo(const QString& path)
{
    EstimateFileInfo info;
    info.language = kFrench;
    Globals& g = G();
    g.EstimateFileFlaggedInError = false;

    dao::Database db;
    const auto readOptions = [&] {
        dao::Error failure(0, QString());
        dao::Recordset options;
        if (dao::ErrorNumberOf(
                [&] {
                    db = startup::G().TheWorkspace.OpenDatabase(path, true);
                    options = db.OpenRecordset(QStringLiteral("OptionsTable"), dao::dbOpenTable);
                },
                &failure) != 0) {
            ReportEstimateOpenError(path, failure);
            info.openFailed = true;
            return;
        }
        std::optional<QVariant> value;
        dao::ErrorNumberOf([&] {
            options.setIndex(QStringLiteral("OptionIndex"));
            value = SeekOption(options, QStringLiteral("VersionIdentifier"), QStringLiteral("OptionValue"));
        });
        if (!value || !value->isValid())
            return;
        const std::optional<int> version = StoredVersion(*value);
        if (!version) {
            ReportDamagedEstimate(path);
            info.openFailed = true;
            return;
        }
        info.version = *version;

        std::optional<QVariant> damage;
        dao::ErrorNumberOf(
            [&] { damage = SeekOption(options, QStringLiteral("Error_In_File"), QStringLiteral("OptionValue")); });
        options.Close();
        bool damageRead = damage && damage->isValid();
        const double mark = damageRead ? damage->toDouble() : 0;
        if (!damageRead || mark == -2)
            g.EstimateFileFlaggedInError = true;
        if (damageRead && mark != 0 && !g.ReadingOtherEstimate && !KeepBackupOfDamagedFile(path)) {
            info.openFailed = true;
            return;
        }

        // A recorded version without a minute table is a damaged file, not an older one.
        int minuteFields = 0;
        if (dao::ErrorNumberOf([&] {
                dao::Recordset minute = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
                minuteFields = minute.Fields().Count();
                minute.Close();
            }) != 0) {
            ReportDamagedEstimate(path);
            info.openFailed = true;
            return;
        }
        if (info.version == CurrentEstimateVersion && minuteFields < 90)
            info.version = 501;

        dao::ErrorNumberOf([&] {
            dao::Recordset texts = db.OpenRecordset(QStringLiteral("OptionsTextTable"), dao::dbOpenTable);
            texts.setIndex(QStringLiteral("OptionTextIndex"));
            if (const auto password =
                    SeekOption(texts, QStringLiteral("QuotePassword"), QStringLiteral("OptionTextValue")))
                info.password = startup::TakeOverPassword(password->toString().trimmed(), startup::PasswordCase::Blind);
            if (const auto language =
                    SeekOption(texts, QStringLiteral("Last_Language_Used"), QStringLiteral("OptionTextValue"));
                language && language->isValid())
                info.language = language->toString();
            texts.Close();
        });
    };
    readOptions();
    if (info.openFailed) {
        dao::ErrorNumberOf([&] { db.Close(); });
        return info;
    }

    // Whatever came before, a file whose first task cannot be read is of the
    // oldest layout; one without a task table is no estimate of any version.
    dao::Recordset tasks;
    if (dao::ErrorNumberOf([&] { tasks = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable); }) != 0) {
        dao::ErrorNumberOf([&] { db.Close(); });
        ReportDamagedEstimate(path);
        info.openFailed = true;
        return info;
    }
    const int taskError = dao::ErrorNumberOf([&] {
        tasks.setIndex(QStringLiteral("ScreenIndex"));
        if (tasks.EOF_())
            dao::Fail(3021);
        tasks(QStringLiteral("WPRWholeMinuteIndex")).Value();
        tasks.Close();
    });
    if (taskError != 0)
        info.version = 0;
    dao::ErrorNumberOf([&] { db.Close(); });
    return info;
}

bool UpgradeEstimateFile(const QString& path, bool checkLanguage)
{
    const EstimateFileInfo info = ReadEstimateFileInfo(path);
    if (info.openFailed)
        return true;

    if (checkLanguage && ComparedLanguage(info.language) != ComparedLanguage(Text(7002))) {
        ui::MsgBox(Text(4170) + QStringLiteral(")\n\n") + Text(1519), ui::vbExclamation, Text(4002));
        return true;
    }

    const Branch branch = BranchFor(info.version);
    if (branch.kind == Branch::Accept)
        return false;
    if (branch.kind == Branch::Refuse) {
        ShowNewerVersion(info.version);
        return true;
    }

    std::vector<std::pair<ConversionStepId, ConversionStep>> steps;
    for (int i = branch.firstStep; i < kChainLength; ++i) {
        const auto found = G().ConversionSteps.find(kChain[i]);
        if (found == G().ConversionSteps.end() || !found->second) {
            ShowUnconvertibleVersion();
            return true;
        }
        steps.emplace_back(kChain[i], found->second);
    }
    const bool ownSteps = AllOwnSteps(steps);
    const bool fused = FuseOwnSteps(steps, path);

    if (branch.compactBeforeQuestion)
        CompactEstimateInPlace(path);
    if (!AskBeforeConverting(branch))
        return true;
    if (!branch.compactBeforeQuestion)
        G().EstimateWasConverted = true;

    // The steps work on a copy beside the file, which replaces it only once
    // the last step has succeeded: a failure leaves the file as it was. The
    // copy is the file compacted, unless it was before the question (a plain
    // copy too when the compaction fails) or the first step writes a new base
    // from it anyway; the fused rebuild writes it from the file.
    const QString work = UpgradeWorkPath(path);
    RemoveWorkFile(work);
    const bool rebuilt = kChain[branch.firstStep] == ConversionStepId::RebuildEstimateBase;
    const bool compacted = fused || (!branch.compactBeforeQuestion && CompactedCopy(path, work, !rebuilt));
    if (!compacted && !startup::CopyFileReplacing(path, work)) {
        ReportEstimateOpenError(path, dao::Error::Make(3044, {work}));
        return true;
    }
    const QString source = G().SourceEstimateFile;
    if (source.isEmpty())
        G().SourceEstimateFile = path;
    // Nobody else sees the copy before it is whole: it is written without a
    // journal file (its undo in memory), and put on the disk once before it
    // takes the file's place, in the journal mode of an estimate.
    dao::SetWorkingFile(work, true);
    const bool failed = RunSteps(steps, work, ownSteps) || !InUsualJournalMode(work);
    dao::SetWorkingFile(work, false);
    G().SourceEstimateFile = source;
    if (failed) {
        RemoveWorkFile(work);
        return true;
    }
    if (shell::FileLock::IsLockedByOther(path) || !WrittenToDisk(work) || !shell::ReplaceFile(work, path)) {
        RemoveWorkFile(work);
        ReportEstimateOpenError(path, dao::Error::Make(3356, {path}));
        return true;
    }
    return false;
}

void SetUpgradeStatusTimer(bool running)
{
    if (G().SetStatusTimerRunning)
        G().SetStatusTimerRunning(running);
}

void ShowUpgradeStatus(const QString& text)
{
    if (G().ShowStatusText)
        G().ShowStatusText(text);
}

int VersionAfterStep(ConversionStepId step)
{
    switch (step) {
    case ConversionStepId::RebuildEstimateBase: return 420;
    case ConversionStepId::ConvertMinuteHeaders: return 422;
    case ConversionStepId::RestoreEnvironSheet: return 424;
    case ConversionStepId::RestructureTaskTable: return 425;
    case ConversionStepId::ConvertTaskTexts: return CurrentEstimateVersion;
    case ConversionStepId::RestructureMinuteTable: return 600;
    case ConversionStepId::WidenMinuteReference: return CurrentEstimateVersion;
    }
    return CurrentEstimateVersion;
}

bool EnsureEstimateReplica(const QString& path, bool& copyMade)
{
    if (copyMade)
        return true;
    if (CreateEstimateReplica(path))
        return false;
    copyMade = true;
    return true;
}

bool CreateEstimateReplica(const QString& path)
{
    if (ReadOnlyModeActive())
        return false;
    const startup::Globals& g = startup::G();
    const bool noCopy = g.DialogReply == kDoNotCreateReplica;
    const QString source = G().SourceEstimateFile.isEmpty() ? path : G().SourceEstimateFile;
    const QString folder = startup::GetFolderPart(source);
    QString name = source.mid(folder.size());
    if (name.size() > 200) {
        QString last = name.right(200);
        while (!last.isEmpty() && last.front() == QLatin1Char(' '))
            last.remove(0, 1);
        name = QStringLiteral(",,,") + last;
    }
    const QString copy = folder + Text(984) + QLatin1Char(' ') + name;

    const auto fail = [&] {
        SetUpgradeStatusTimer(true);
        ui::SetMousePointer(ui::MousePointer::Default);
        ui::MsgBox(Text(3481) + QLatin1Char(' ') + copy + Text(566), ui::vbCritical);
        return true;
    };

    if (QFileInfo::exists(copy)) {
        if (!noCopy && ui::MsgBox(Text(6488) + QLatin1Char(' ') + copy + QLatin1Char(' ') + Text(5587) +
                                      QStringLiteral("\n\n") + Text(6069),
                                  ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(6487)) != ui::vbYes)
            return true;
        if (shell::FileLock::IsLockedByOther(copy) || !QFile::remove(copy))
            return fail();
    }
    const startup::EstimateWindowBase* window = CurrentEstimateWindow();
    if (noCopy || (window && window->MyFileIsReadOnly))
        return false;

    SetUpgradeStatusTimer(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    ShowUpgradeStatus(Text(2259));
    QCoreApplication::processEvents();
    if (!startup::CopyFileReplacing(source, copy))
        return fail();
    SetUpgradeStatusTimer(true);
    ui::SetMousePointer(ui::MousePointer::Default);
    ui::MsgBox(Text(3686) + QLatin1Char(' ') + copy, ui::vbInformation, Text(4079));
    return false;
}

void CompactEstimateInPlace(const QString& path)
{
    const QFileInfo file(path);
    const QString work = file.absolutePath() + QStringLiteral("/TempFile001.tmp");
    if (QFileInfo::exists(work) && (shell::FileLock::IsLockedByOther(work) || !QFile::remove(work)))
        return;
    if (!CompactedCopy(path, work))
        return;
    // The compacted copy replaces the file only while nobody else holds it;
    // journal files left beside the old file were read into the copy.
    shell::FileLock hold;
    if (hold.lock(path, shell::FileLock::Mode::Exclusive)) {
        for (const QString& sidecar : dao::SidecarPaths(path))
            QFile::remove(sidecar);
        if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) == 0)
            return;
    }
    QFile::remove(work);
}

QString DatabaseFailureReason(int number)
{
    switch (number) {
    case 3024:
    case 3044: return Text(9464);
    case 3026: return Text(9463);
    case 3027:
    case 3051: return Text(9462);
    case 3031: return Text(8786);
    case 3343: return Text(8787);
    case 3043:
    case 3049: return Text(9461);
    default: return Text(2538) + QLatin1Char(' ') + QString::number(number);
    }
}

void ReportEstimateOpenError(const QString& path, const dao::Error& error)
{
    const bool heldByAnother = error.Number() == 3356;
    // The user's file, never the working copy the program opened for it.
    QString file = G().SourceEstimateFile.trimmed();
    if (file.isEmpty())
        file = startup::GetEstimateFileName(startup::G().CurrentQuotationID).trimmed();
    if (file.isEmpty())
        file = path;
    QString message = Text(4077) + QLatin1Char(' ') + file + QLatin1Char(' ') + Text(heldByAnother ? 2607 : 4857);
    if (!heldByAnother)
        message += QStringLiteral("\n\n") + DatabaseFailureReason(error.Number());
    if (heldByAnother)
        ui::MsgBox(message, ui::vbExclamation);
    else
        ui::MsgBox(message, ui::vbCritical, Text(4318));
}

} // namespace database
