#include "estimatefile/EstimateSave.h"

#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/SaveAs.h"
#include "exchange/word/WordDocument.h"
#include "exchange/word/WordDocumentWindow.h"
#include "management/Declaration.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"
#include "startup/TextFiles.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>

namespace estimatefile {

using startup::Text;

namespace {

constexpr int TaskLinkColumn = 47;
constexpr int FirstTaskRow = 3;

bool IsExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Two carriage returns, text 2538, the error number in six digits and its description.
QString ErrorTail(const startup::FileFailure& failure)
{
    return QStringLiteral("\n\n") + Text(2538) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(failure.number, 6, 10, QLatin1Char('0')) + QLatin1Char('\n') + failure.description;
}

startup::FileFailure DaoFailure(const dao::Error& error)
{
    return {error.Number(), error.Description()};
}

// The busy state of a save: every estimate window disabled, OperationRunning,
// the hourglass; left on every path.
class BusyState {
public:
    explicit BusyState(EstimateFileWindow& window) : window_(window)
    {
        startup::EnableEstimateWindows(false);
        startup::G().OperationRunning = true;
        pointer_ = ui::CurrentMousePointer();
        ui::SetMousePointer(ui::MousePointer::Hourglass);
    }
    ~BusyState()
    {
        startup::G().OperationRunning = false;
        startup::EnableEstimateWindows(true);
        ui::SetMousePointer(pointer_);
        const int slot = window_.Base().QuotationID;
        if (slot >= 0 && slot < startup::G().Estimates.slotCount() &&
            !startup::G().Estimates.EstimateFileNames[startup::SlotIndex(slot)].trimmed().isEmpty())
            window_.Base().GiveFocusTOActiveControl();
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    EstimateFileWindow& window_;
    ui::MousePointer pointer_ = ui::MousePointer::Default;
};

// True when a task row of the estimate sheet carries a link number.
bool UsesTaskLinks(EstimateFileWindow& window)
{
    const sheet::Workbook* book = window.OptionsLink().Bordereau;
    if (!book || book->sheetCount() < 1)
        return false;
    const sheet::Sheet& tasks = book->sheet(1);
    const int last = window.TaskNodeCount() + FirstTaskRow;
    for (int row = FirstTaskRow; row <= last; ++row)
        if (tasks.number(row, TaskLinkColumn) > 0)
            return true;
    return false;
}

// Marks a closed estimate database as closed (`open` false) or open: its
// "Error_In_File" flag, and "VersionIdentifier" when it has that record.
// Errors are ignored.
void MarkEstimateFile(const QString& path, bool open, int version)
{
    dao::Database db;
    dao::Recordset options;
    dao::ErrorNumberOf([&] {
        db = startup::G().TheWorkspace.OpenDatabase(path, true);
        options = db.OpenRecordset(QStringLiteral("OptionsTable"), dao::dbOpenTable);
        options.setIndex(QStringLiteral("OptionIndex"));
        options.Seek(u"=", {QStringLiteral("Error_In_File")});
        if (!options.NoMatch()) {
            options.Edit();
            options(u"OptionValue").setValue(open ? -1 : 0);
            options.Update();
        }
        options.Seek(u"=", {QStringLiteral("VersionIdentifier")});
        if (!options.NoMatch()) {
            options.Edit();
            options(u"OptionValue").setValue(version);
            options.Update();
        }
    });
    dao::ErrorNumberOf([&] { options.Close(); });
    dao::ErrorNumberOf([&] { db.Close(); });
}

// Expanded or collapsed state of every task, in WPRFullPath.
void WriteTreeState(EstimateFileWindow& window)
{
    window.LastSaveTimeValue() = QDateTime::currentDateTime();
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    ShowStatusPanel(Text(2384));
    dao::Database db = window.EstimateDatabase();
    dao::Recordset tasks;
    dao::ErrorNumberOf([&] {
        tasks = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        tasks.setIndex(QStringLiteral("ScreenIndex"));
        bool first = true;
        for (tasks.MoveFirst(); !tasks.EOF_(); tasks.MoveNext()) {
            if (!first && tasks(u"WPRIndex").Value().toString().startsWith(QLatin1String("FF")))
                break;
            first = false;
            const int position = tasks(u"WPRPosOnScreen").Value().toInt();
            tasks.Edit();
            tasks(u"WPRFullPath")
                .setValue(window.IsTaskCollapsed(position) ? QStringLiteral("Collapsed") : QStringLiteral("Expanded"));
            tasks.Update();
        }
    });
    dao::ErrorNumberOf([&] { tasks.Close(); });
}

void WriteSettings(EstimateFileWindow& window)
{
    SaveEstimateOptions(window.EstimateDatabase(), window.WindowOptions(), window.Base().QuotationID,
                        window.OptionsLink());
}

// Compacts the working copy (repair and optimise); the uncompacted copy stays
// beside it under a dated name. Failures are reported and the save goes on.
void CompactWorkingCopy(const QString& working)
{
    ShowStatusPanel(Text(5129));
    const QString compacted = QFileInfo(working).absolutePath() + QStringLiteral("/Last compacted.dev");
    DeleteFileSilently(compacted);
    try {
        dao::DBEngine::CompactDatabase(working, compacted, {}, dao::dbVersion30);
    } catch (const dao::Error& error) {
        ui::MsgBox(Text(3739) + ErrorTail(DaoFailure(error)), ui::vbExclamation);
        return;
    }
    const QString before = working + QLatin1Char(' ') + Text(1197) + QLatin1Char(' ') +
                           QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh.mm.ss")) +
                           QStringLiteral(".dev");
    errno = 0;
    if (std::rename(QFile::encodeName(working).constData(), QFile::encodeName(before).constData()) != 0) {
        ui::MsgBox(Text(3477) + ErrorTail(startup::FailureFromErrno(errno)), ui::vbExclamation);
        return;
    }
    if (std::rename(QFile::encodeName(compacted).constData(), QFile::encodeName(working).constData()) != 0)
        std::rename(QFile::encodeName(before).constData(), QFile::encodeName(working).constData());
}

// The copy beside the user's file is whole: a readable archive of the same size as its source.
bool SameArchive(const QString& copy, const QString& source, startup::FileFailure& failure)
{
    QList<zip::Entry> entries;
    if (QFileInfo(copy).size() == QFileInfo(source).size() && zip::List(copy, entries) == zip::UnzipOk &&
        !entries.isEmpty())
        return true;
    failure = startup::Failure(startup::PathFileAccessError);
    return false;
}

// The window caption: the user's file name as it is on disk, shortened to the window's width.
void ShowUserFileInCaption(QWidget* widget, const QString& userFile)
{
    if (widget)
        widget->setWindowTitle(
            startup::EstimateCaption(userFile, qRound(widget->width() * startup::TwipsPerPixelX() / 100.0)));
}

struct Hold {
    shell::FileLock lock;
    bool archive = false;
};

std::map<int, Hold>& Holds()
{
    static std::map<int, Hold> holds;
    return holds;
}

const Hold* HoldOf(int slot)
{
    const auto it = Holds().find(slot);
    return it != Holds().end() && it->second.lock.isLocked() ? &it->second : nullptr;
}

// Puts `replacement` in the place of `target`, locked before the rename so
// that the file is held from the moment it is there; `lock` holds it.
bool PlaceLocked(const QString& replacement, const QString& target, shell::FileLock& lock,
                 startup::FileFailure& failure)
{
    if (!lock.lock(replacement, shell::FileLock::Mode::Shared)) {
        failure = startup::Failure(startup::PermissionDenied);
        return false;
    }
    errno = 0;
    if (!lock.moveTo(target)) {
        failure = startup::FailureFromErrno(errno);
        lock.unlock();
        return false;
    }
    return true;
}

// Makes `lock` the slot's hold; the previous one goes only now.
void SetHold(int slot, shell::FileLock&& lock, bool archive)
{
    Hold& hold = Holds()[slot];
    hold.lock = std::move(lock);
    hold.archive = archive;
}

// True when a holder other than the slot has `file`.
bool OtherHolds(int slot, const QString& file)
{
    if (const Hold* hold = HoldOf(slot); hold && SameFile(hold->lock.path(), file))
        return hold->lock.othersHold();
    return IsExistingFile(file) && shell::FileLock::IsLockedByOther(file);
}

// The full-name record of the file about to take the place of the user's
// file of `files` (`temp` beside it): a database carries it, an archive's is
// kept apart; a failure is reported and the save goes on.
void RecordInReplacement(const EstimateFiles& files, const QString& temp, int failureText)
{
    bool failed = false;
    WriteFullNameInCache(files.IsArchive() ? files : EstimateFiles(temp, EstimateKind::Database), files.WorkingCopy(),
                         failed);
    if (failed)
        ui::MsgBox(Text(failureText), ui::vbCritical);
}

enum class Packing { Ready, PackFailed, CopyFailed };

// The archive that takes the place of the user's file of `files`: the
// working copy packed into the dated last-save archive, copied to `temp`
// beside the user's file and checked. A failed packing has been reported; a
// failed copy is left in `failure`.
Packing PackForReplacement(const EstimateFiles& files, const QString& temp, int version, startup::FileFailure& failure)
{
    const QString working = files.WorkingCopy();
    MarkEstimateFile(working, false, version);
    startup::G().DialogParam7.clear();
    const QString lastSave = files.LastSaveArchive(QDateTime::currentDateTime());
    DeleteFileSilently(lastSave);
    QDir().mkpath(CacheFolderPath(CacheFolderLastSave));
    const bool packed = PackOrUnpackEstimate(working, lastSave, ZipCurrentFile).isEmpty();
    MarkEstimateFile(working, true, version);
    if (!packed)
        return Packing::PackFailed;
    startup::G().DialogParam4.clear();
    startup::G().DialogParam5.clear();
    startup::G().DialogParam6.clear();
    startup::G().DialogParam7.clear();
    ShowStatusPanel(Text(1800));
    if (!CopyFileWithStatus(lastSave, temp, &failure) || !SameArchive(temp, lastSave, failure))
        return Packing::CopyFailed;
    return Packing::Ready;
}

// The plain save's file work: the sheets, then, for an estimate worked on as
// a copy, the last-save archive and the replacement of the user's file, which
// stays held throughout. False after a failure that has been reported.
bool FileWork(EstimateFileWindow& window, bool converting, QString& keptDatabase)
{
    const int slot = window.Base().QuotationID;
    EstimateFiles& files = window.SessionFiles();
    if (StoreSheetsInEnvironTable(window.EstimateDatabase(), window.EnvironStore(), false))
        return false;
    const int version = UsesTaskLinks(window) ? 607 : 603;
    window.SaveRestoreContext(true);
    if (!files.WorkedOnAsCopy()) {
        window.SaveRestoreContext(false);
        return true;
    }

    const QString working = files.WorkingCopy();
    if (Saving().SaveByCommand)
        CompactWorkingCopy(working);
    const QString previousPanel = StatusPanelText();
    ShowStatusPanel(Text(6414));
    const EstimateFiles before = files;
    if (converting) {
        keptDatabase = before.UserFile();
        files = before.AsArchive();
        PublishSlotFiles(slot, files);
    }
    const bool archive = files.IsArchive();
    const QString user = files.UserFile();
    const QString temp = files.Replacement();
    DeleteFileSilently(temp);

    const auto restore = [&] {
        if (converting) {
            files = before;
            PublishSlotFiles(slot, files);
        }
        DeleteFileSilently(temp);
        window.SaveRestoreContext(false);
        ShowStatusPanel(Text(5453));
        return false;
    };
    // The user's file is never touched before its replacement is complete:
    // the box says so, with the reason, and names no work file.
    const auto fail = [&](const startup::FileFailure& failure) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ui::MsgBox(Text(6581) + QStringLiteral("\n\n") + Text(4121) + QLatin1Char(' ') +
                       (converting ? keptDatabase : user) + QLatin1Char(' ') + Text(9465) + QStringLiteral("\n\n") +
                       failure.description,
                   ui::vbCritical);
        return restore();
    };

    startup::FileFailure failure;
    if (!archive) {
        if (!CopyFileWithStatus(working, temp, &failure))
            return fail(failure);
    } else {
        switch (PackForReplacement(files, temp, version, failure)) {
        case Packing::PackFailed: return restore(); // reported by the packing; the user's file is as it was
        case Packing::CopyFailed: return fail(failure);
        case Packing::Ready: break;
        }
    }
    if (!window.Base().MyFileIsReadOnly)
        RecordInReplacement(files, temp, 3333);

    // The complete copy takes the user's file's place at once; the old file
    // is never deleted beforehand, and the estimate never lets its file go.
    if (OtherHolds(slot, user))
        return fail(startup::Failure(startup::PermissionDenied));
    shell::FileLock placed;
    if (!PlaceLocked(temp, user, placed, failure))
        return fail(failure);
    SetHold(slot, std::move(placed), archive);
    ShowStatusPanel(previousPanel);
    window.SaveRestoreContext(false);
    return true;
}

// One pass of a plain save: tree state, settings, file work.
bool PlainPass(EstimateFileWindow& window, bool converting, QString& keptDatabase)
{
    WriteTreeState(window);
    WriteSettings(window);
    return FileWork(window, converting, keptDatabase);
}

// The automatic record into quotation management that ends a save.
void RecordAfterSave(EstimateFileWindow& window)
{
    const int mode = startup::GetRecordToManagementMode();
    if (startup::IsAutoRecordToManagement() && (mode == 1 || mode == 2))
        window.RecordToManagement(false);
}

// A progress statement (or the next one) declared in quotation management whose transfer
// mode opens management after its save under another name: 3 carries the record on to the
// new file, 4 renumbers the new file's quotation as a new version.
bool OpensManagementAfterSave(EstimateFileWindow& window)
{
    const EstimateOptions& options = window.WindowOptions();
    const bool statement =
        options.ThisEstimateIsASituation || startup::G().DialogParam14 == startup::NextStatementRequest;
    return statement && (options.TransferGestionMAB == 3 || options.TransferGestionMAB == 4) &&
           management::IsDeclaredInManagement(window.EstimateDatabase());
}

// What a save under another name does with the record of an estimate declared in
// quotation management: the new file carries it on (the old file loses it), loses it, or
// gets it renumbered as a new quotation.
enum class ManagementCarry { NotDeclared, CarriedOn, Dropped, Renumbered };

// The management question of a save under another name to `target`; false when the user
// cancels the save.
bool ChooseManagementCarry(EstimateFileWindow& window, const QString& target, ManagementCarry& carry)
{
    carry = ManagementCarry::NotDeclared;
    if (!management::IsDeclaredInManagement(window.EstimateDatabase()))
        return true;
    const EstimateOptions& options = window.WindowOptions();
    const bool statement =
        options.ThisEstimateIsASituation || startup::G().DialogParam14 == startup::NextStatementRequest;
    switch (statement ? options.TransferGestionMAB : 2) {
    case 0:
    case 3: carry = ManagementCarry::CarriedOn; return true;
    case 1: carry = ManagementCarry::Dropped; return true;
    case 4: carry = ManagementCarry::Renumbered; return true;
    default: break;
    }
    if (IsEstimateInTempFolder()) {
        carry = ManagementCarry::CarriedOn;
        return true;
    }
    const int answer =
        ui::MsgBox(Text(4082) + QStringLiteral("\n\n") + Text(2107) + QLatin1Char(' ') + target + QStringLiteral(" ?"),
                   ui::vbYesNoCancel | ui::vbDefaultButton2 | ui::vbQuestion);
    if (answer == ui::vbCancel) {
        startup::G().DialogValue7 = -12345; // declined, not failed
        return false;
    }
    carry = answer == ui::vbYes ? ManagementCarry::CarriedOn : ManagementCarry::Dropped;
    return true;
}

// The old plain database, and its backup, no longer carry the quotation the new file took on.
void DropOldFileRecords(const QString& oldUser)
{
    for (const QString& file : {oldUser, oldUser.left(oldUser.size() - 3) + QStringLiteral("Bak")}) {
        if (!IsExistingFile(file))
            continue;
        dao::ErrorNumberOf([&] {
            dao::Database old = dao::DBEngine::OpenDatabase(file);
            management::DropManagementRecord(old);
            old.Close();
        });
    }
}

// The new file's quotation becomes a new one: its number gets the next "-NNN" ending, its
// dates, estimated price, state and key are emptied and its versions and values removed.
void RenumberAsNewVersion(const dao::Database& estimate)
{
    dao::ErrorNumberOf([&] {
        dao::Recordset first = estimate.OpenRecordset(
            QStringLiteral("SELECT rowid, [QUO-QuotationNumber] FROM ManagementQuotationTable LIMIT 1"), {},
            dao::dbOpenSnapshot);
        if (first.EOF_())
            return;
        const QVariant row = first(0).Value();
        const QString number = NextVersionedNumber(first(1).Value().toString());
        first.Close();
        estimate.Execute(QStringLiteral("UPDATE ManagementQuotationTable SET [QUO-QuotationNumber] = ?, "
                                        "[QUO-EstimatedPrice] = '', [QUO-BoundDate] = '', [QUO-BoundTime] = '', "
                                        "[QUO-DelayedDate] = '', [QUO-DelayedTime] = '', [QUO-StoredState] = 0, "
                                        "[QUO-VirtualNumber] = 0 WHERE rowid = ?"),
                         {number, row});
    });
    dao::ErrorNumberOf([&] { estimate.Execute(QStringLiteral("DELETE FROM ManagementVersionTable")); });
    dao::ErrorNumberOf([&] { estimate.Execute(QStringLiteral("DROP TABLE LocalValues")); });
}

void EndOfPlainSave(EstimateFileWindow& window, bool converting, const QString& keptDatabase)
{
    ui::SetMousePointer(ui::MousePointer::Default);
    ShowStatusPanel(Text(5453));
    window.NeedToSaveFlag() = false;
    window.AddAMessageToSaveFlag() = false;
    if (converting) {
        const QString archive = window.SessionFiles().UserFile();
        if (IsExistingFile(archive))
            DeleteFileSilently(keptDatabase);
        ShowUserFileInCaption(window.Widget(), archive);
    }
    Saving().SaveCompleted = true;
    if (Saving().SaveByCommand) {
        if (Saving().ReindexOnSave) {
            if (auto* repair = window.Base().Find<EstimateRepair>())
                repair->ReindexAfterRepair();
            window.Base().MenuStrip(QStringLiteral("A"));
        }
        if (QWidget* panel = window.Base().SSPanel5())
            panel->hide();
        Saving().ReindexOnSave = false;
    }
}

// Settings only: the user's file is not touched.
void NothingToSave(EstimateFileWindow& window, bool& recordEnviron)
{
    const StatusText status(Text(3716));
    WriteSettings(window);
    RecordAfterSave(window);
    const bool keep = recordEnviron;
    recordEnviron = false;
    StoreSheetsInEnvironTable(window.EstimateDatabase(), window.EnvironStore(), false);
    recordEnviron = keep;
}

void SetFileNames(sheet::Workbook* book, const QString& file, bool situation)
{
    if (!book)
        return;
    try {
        book->defineName(Text(2427), QLatin1Char('"') + startup::GetFileNamePart(file) + QLatin1Char('"'));
        book->defineName(Text(2426), QLatin1Char('"') + startup::GetFolderPart(file) + QLatin1Char('"'));
        book->defineName(Text(7504), situation ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (...) {
        // Names the workbook refuses are left out.
    }
}

// The question before a save replaces the archive `archive` beside the
// estimate's plain database; true when the user agrees.
bool ConfirmReplacingArchive(const QString& archive)
{
    return ui::MsgBox(Text(4121) + QLatin1Char(' ') + archive + QLatin1Char(' ') + Text(2716) + QStringLiteral("\n\n") +
                          Text(6798),
                      ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(5776)) == ui::vbYes;
}

// The save under another name. The estimate moves to the new file only once
// that file is complete, in place and held; until then it stays with its old
// file, held, with its record. False when refused or failed (reported).
bool SaveUnderNewName(EstimateFileWindow& window, const QString& chosen, ManagementCarry& carry)
{
    const int slot = window.Base().QuotationID;
    const EstimateFiles old = window.SessionFiles();
    const bool archive = old.IsArchive();
    const QString oldUser = old.UserFile();
    if (chosen.trimmed().isEmpty())
        return false;
    QString target = WithEstimateExtension(chosen, archive ? QStringLiteral(".dvz") : QStringLiteral(".DEV"));
    bool replaceAnswered = false;

    if (archive) {
        if (!startup::ValidateFilePath(target, QStringLiteral(".DVZ")))
            return false;
        if (IsExistingFile(SiblingPath(target, QStringLiteral(".DEV")))) {
            ui::MsgBox(Text(6513) + QStringLiteral("\n\n") + Text(2234), ui::vbExclamation);
            return false;
        }
    } else {
        if (!startup::ValidateFilePath(target, QStringLiteral(".DEV")))
            return false;
        const QString sibling = SiblingPath(target, QStringLiteral(".DVZ"));
        if (IsExistingFile(sibling)) {
            if (!IsEstimateInTempFolder()) {
                ui::MsgBox(Text(6510) + QStringLiteral("\n\n") + Text(2234), ui::vbExclamation);
                return false;
            }
            if (!ConfirmReplacingArchive(sibling)) {
                startup::G().DialogValue7 = -12345;
                return false;
            }
            replaceAnswered = true;
        }
    }
    if (SameFile(target, oldUser)) {
        // The estimate's own file under another spelling: a plain pass, no conversion.
        QString kept;
        PlainPass(window, false, kept);
        return false;
    }
    if (IsExistingFile(target)) {
        if (!replaceAnswered &&
            ui::MsgBox(target + QLatin1Char('\n') + Text(1349) + QLatin1Char('\n') + Text(6821),
                       ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(5776)) != ui::vbYes)
            return false;
        if (IsOpenEstimateFile(target) || shell::FileLock::IsLockedByOther(target)) {
            ui::MsgBox(Text(4156) + QLatin1Char('\n') + Text(2235) +
                           ErrorTail(startup::Failure(startup::PermissionDenied)),
                       ui::vbExclamation);
            ShowStatusPanel(Text(5453));
            return false;
        }
    }
    if (!ChooseManagementCarry(window, target, carry))
        return false;

    // First pass: everything into the working copy, the sheets naming the new file.
    const bool situation = window.WindowOptions().ThisEstimateIsASituation;
    const auto nameSheets = [&](const QString& file) {
        if (const sheet::SheetView* environ = window.Base().F1Book1(1))
            SetFileNames(&environ->workbook(), file, situation);
        SetFileNames(window.OptionsLink().Bordereau, file, situation);
    };
    nameSheets(target);
    WriteTreeState(window);
    WriteSettings(window);
    if (StoreSheetsInEnvironTable(window.EstimateDatabase(), window.EnvironStore(), false)) {
        nameSheets(oldUser);
        return false;
    }
    ShowStatusPanel(Text(5453));
    window.NeedToSaveFlag() = false;
    window.AddAMessageToSaveFlag() = false;

    // Copy pass: a new working copy, and the new file written beside its
    // place, with its record, then put there held.
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    ShowStatusPanel(Text(2384));
    const int version = UsesTaskLinks(window) ? 607 : 603;
    window.SaveRestoreContext(true);
    const QString working = old.Database();
    QDir().mkpath(CacheFolderPath(CacheFolderWorking));
    const EstimateFiles saved = EstimateFiles(target, old.Kind());
    const EstimateFiles files = saved.WithWorkingCopy(saved.NewWorkingCopy(QTime::currentTime()));
    const QString newWorking = files.WorkingCopy();
    const QString temp = files.Replacement();
    const bool readOnly = window.Base().MyFileIsReadOnly;
    startup::FileFailure failure;
    const auto restore = [&] {
        DeleteFileSilently(temp);
        DeleteFileSilently(newWorking);
        nameSheets(oldUser);
        window.SaveRestoreContext(false);
        ShowStatusPanel(Text(5453));
        return false;
    };
    const auto copyFailed = [&] {
        ui::MsgBox(Text(6575) + QStringLiteral("\n\n") + Text(4121) + QLatin1Char(' ') + target + QLatin1Char(' ') +
                       Text(9466) + QLatin1Char(' ') + oldUser + QStringLiteral(".\n\n") + failure.description,
                   ui::vbExclamation);
        return restore();
    };
    if (!CopyFileWithStatus(working, newWorking, &failure))
        return copyFailed();
    if (archive) {
        switch (PackForReplacement(files, temp, version, failure)) {
        case Packing::PackFailed: return restore(); // reported by the packing
        case Packing::CopyFailed: return copyFailed();
        case Packing::Ready: break;
        }
    } else if (!CopyFileWithStatus(working, temp, &failure)) {
        return copyFailed();
    }
    if (!readOnly)
        RecordInReplacement(files, temp, 3334);
    shell::FileLock placed;
    if (OtherHolds(slot, target)) {
        failure = startup::Failure(startup::PermissionDenied);
        return copyFailed();
    }
    if (!PlaceLocked(temp, target, placed, failure))
        return copyFailed();

    // The estimate moves: the old file's record is emptied while it is still
    // held, then the hold moves to the new file.
    if (!readOnly && old.WorkedOnAsCopy())
        WriteUserFileRecord(slot, old, QString());
    SetHold(slot, std::move(placed), archive);
    if (!archive && !window.Base().ErrorWhileLoadingIt && old.WorkedOnAsCopy() && IsExistingFile(oldUser))
        MarkEstimateFile(oldUser, false, version);
    if (carry == ManagementCarry::CarriedOn && !archive)
        DropOldFileRecords(oldUser);
    DeleteFileSilently(working);
    window.SessionFiles() = files;
    PublishSlotFiles(slot, files);
    ShowUserFileInCaption(window.Widget(), target);
    TakeEstimatesFolderOf(target);
    startup::SaveMainSettings();
    window.SaveRestoreContext(false);
    ShowStatusPanel(Text(5453));
    startup::SetFocusToActiveView();
    return true;
}

// The text document's work file goes into the estimate before anything else is
// written, the status panel saying so meanwhile.
void StoreTextDocument(EstimateFileWindow& window)
{
    auto* document = window.Base().Find<word::WordDocumentWindow>();
    if (!document)
        return;
    const QString path = document->WordState().TheWordDocLinked;
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return;
    MainWindowStatus& status = StatusHooks();
    const bool timerWasEnabled = status.TimerEnabled && status.TimerEnabled();
    const QString shown = StatusPanelText();
    if (status.SetTimerEnabled)
        status.SetTimerEnabled(false);
    QCoreApplication::processEvents();
    ShowStatusPanel(Text(2370));
    word::StoreEstimateWordDocument(*document);
    ShowStatusPanel(shown);
    if (status.SetTimerEnabled)
        status.SetTimerEnabled(timerWasEnabled);
}

} // namespace

SaveFlags& Saving()
{
    static SaveFlags flags;
    return flags;
}

bool TakeUserFileLock(shell::FileLock& lock, const QString& path)
{
    // Shared, then alone: of two copies taking one file at once, neither gets it.
    if (!lock.lock(path, shell::FileLock::Mode::Shared))
        return false;
    if (!lock.othersHold())
        return true;
    lock.unlock();
    return false;
}

bool HoldUserFile(int slot, const EstimateFiles& files)
{
    const QString& path = files.UserFile();
    if (const Hold* hold = HoldOf(slot); hold && SameFile(hold->lock.path(), path))
        return true;
    shell::FileLock lock;
    if (!TakeUserFileLock(lock, path))
        return false;
    SetHold(slot, std::move(lock), files.IsArchive());
    return true;
}

void KeepUserFileHold(int slot, shell::FileLock&& lock, bool archive)
{
    if (lock.isLocked())
        SetHold(slot, std::move(lock), archive);
}

void ReleaseUserFile(int slot)
{
    Holds().erase(slot);
}

bool IsUserFileHeld(int slot)
{
    return HoldOf(slot) != nullptr;
}

bool LendHeldDatabase(int slot, const std::function<void()>& step)
{
    const Hold* hold = HoldOf(slot);
    if (!hold || hold->archive) {
        step();
        return true;
    }
    const QString path = hold->lock.path();
    ReleaseUserFile(slot);
    step();
    return HoldUserFile(slot, EstimateFiles(path, EstimateKind::Database));
}

bool WriteUserFileRecord(int slot, const EstimateFiles& files, const QString& text)
{
    const Hold* hold = HoldOf(slot);
    const bool held = hold && SameFile(hold->lock.path(), files.UserFile());
    bool failed = false;
    const auto write = [&] { WriteFullNameInCache(files, text, failed); };
    if (!held) {
        write();
        return !failed;
    }
    return LendHeldDatabase(slot, write) && !failed;
}

void SaveEstimate(EstimateFileWindow& window, bool& saveUnderNewName, QString& newFileName, bool& saveFailed)
{
    saveFailed = true;
    startup::EstimateWindowBase& base = window.Base();
    EstimateOptions& options = window.WindowOptions();
    const int slot = base.QuotationID;
    const startup::EstimateSlotArrays& e = startup::G().Estimates;

    // Prices still to recalculate (after the recalculation the option asks for) are
    // saved only when the user agrees.
    if (base.GlobalPVIsWrong) {
        if (options.FourthEnvirWord & 64)
            base.FindOrDefault<startup::PriceMarks>().RecalculateAllPrices();
        if (base.GlobalPVIsWrong &&
            ui::MsgBox(Text(7826) + QStringLiteral("\n\n") + Text(7827), ui::vbYesNo | ui::vbExclamation,
                       QStringLiteral("Enregistrer ?")) != ui::vbYes)
            return;
    }
    startup::G().DialogParam4.clear();
    startup::G().DialogParam5.clear();
    if (base.MyFileIsReadOnly && !saveUnderNewName) {
        ui::MsgBox(Text(4127), ui::vbExclamation, Text(4319));
        return;
    }
    if (slot < 0 || slot >= e.slotCount())
        return;
    const EstimateFiles& files = window.SessionFiles();
    if (saveUnderNewName && newFileName.trimmed().toUpper() == files.UserFile().toUpper()) {
        saveUnderNewName = false;
        newFileName.clear();
    }
    Saving().SaveCompleted = false;
    if (files.Database().isEmpty())
        return;
    StoreTextDocument(window);

    const bool converting = !files.IsArchive() && !saveUnderNewName && files.WorkedOnAsCopy();
    if (converting) {
        // The plain database becomes its archive: another archive of that
        // name is replaced only when the user agrees.
        const QString archive = files.AsArchive().UserFile();
        if (IsExistingFile(archive) && !ConfirmReplacingArchive(archive))
            return;
    }
    if (Saving().SaveByCommand || converting)
        base.SetNeedToSave();
    std::optional<BusyState> busy(std::in_place, window);
    saveFailed = false;

    EnvironStoreWindow environ = window.EnvironStore();
    bool noRecord = false;
    bool& recordEnviron = environ.RecordEnvironSheet ? *environ.RecordEnvironSheet : noRecord;
    if (!window.NeedToSaveFlag() && !saveUnderNewName && !recordEnviron) {
        NothingToSave(window, recordEnviron);
        return;
    }

    startup::SaveMainSettings();
    if (saveUnderNewName) {
        const bool openManagement = OpensManagementAfterSave(window);
        ManagementCarry carry = ManagementCarry::NotDeclared;
        saveFailed = !SaveUnderNewName(window, newFileName, carry);
        if (saveFailed) {
            window.NeedToSaveFlag() = true;
            return;
        }
        if (carry == ManagementCarry::Renumbered)
            RenumberAsNewVersion(window.EstimateDatabase());
        else if (carry == ManagementCarry::Dropped)
            management::DropManagementRecord(window.EstimateDatabase());
        if (auto* follower = window.Base().Find<SaveAsFollower>())
            follower->AfterSaveUnderNewName();
        if (carry != ManagementCarry::Renumbered && carry != ManagementCarry::Dropped)
            RecordAfterSave(window);
        if (openManagement) {
            busy.reset();
            window.OpenQuotationManagement();
        }
        return;
    }
    QString keptDatabase;
    if (!PlainPass(window, converting, keptDatabase)) {
        saveFailed = true;
        window.NeedToSaveFlag() = true;
        return;
    }
    EndOfPlainSave(window, converting, keptDatabase);
    RecordAfterSave(window);
}

bool SaveEstimatePlain(EstimateFileWindow& window)
{
    bool underNewName = false;
    QString name;
    bool failed = true;
    SaveEstimate(window, underNewName, name, failed);
    return !failed;
}

} // namespace estimatefile
