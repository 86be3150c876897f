/*
 * Opens an estimate, either a plain database or an archive, and ends with its window on screen.
 * OpenEstimateFile settles the path, checks it, locks the user's file, takes a slot and runs the
 * upgrade; SettleEstimate then takes up or makes a working copy, asks for the password and builds
 * the window. The lock starts in a local variable and passes to the slot, so an early failure only
 * needs EndFileCommand, while a later one must also give back the slot and its hold. Both methods
 * steer the rest of the program through shared globals such as OperationRunning and
 * EstimateBeingOpened.
 */
#include "mainwindow/OpenEstimate.h"

#include "database/DirectoryFiles.h"
#include "database/EstimateUpgrade.h"
#include "database/Globals.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/EstimateSave.h"
#include "estimatefile/RecentFiles.h"
#include "estimatewindow/Poste.h"
#include "estimatewindow/PosteManagement.h"
#include "mainwindow/Globals.h"
#include "mainwindow/MDITR.h"
#include "management/EstimatesList.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/FindDlg.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"
#include "startup/PasswordHash.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace mainwindow {

using startup::Text;

namespace {

constexpr qint64 LowCacheSpaceMB = 100;

startup::Globals& SG()
{
    return startup::G();
}

QString CacheFolder()
{
    return estimatefile::CacheFolderPath(estimatefile::CacheFolderWorking);
}

// Free megabytes where the cache folders live.
qint64 CacheFreeSpaceMB()
{
    const QStorageInfo storage(SG().CacheRoot);
    // An unreadable volume counts as 0 MB and so as low space. The division rounds down: 104857599
    // bytes is 99 MB, already under the limit of 100.
    return storage.isValid() ? storage.bytesAvailable() / (1024 * 1024) : 0;
}

QString CacheDriveLabel()
{
    const QString drive = SG().CacheDrive;
    // A single letter such as "D" is shown as "D:"; "#" or any other length falls back to the full
    // cache root.
    return drive.size() == 1 && drive != QLatin1String("#") ? drive + QLatin1Char(':') : SG().CacheRoot;
}

// The folder of an existing or planned file, canonical when it exists.
QString CanonicalFolder(const QString& path)
{
    const QFileInfo info(path);
    // Resolves the folder and not the file, so a planned file works too and a folder reached
    // through a link compares equal to the real one.
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absolutePath()) : canonical;
}

// True when the file system cannot tell whether `path` exists (a folder that
// cannot be searched, a loop of links...), unlike a plain missing file.
bool FileLookupFails(const QString& path)
{
    std::error_code error;
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    // This overload reports errors through the returned type and does not throw. A missing file
    // gives not_found, which is not counted as a failure here.
    return std::filesystem::status(native, error).type() == std::filesystem::file_type::none;
}

// The write test of a folder: a small file created, written and deleted.
bool FolderIsWritable(const QString& folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("TRtryfl0.tmp")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = probe.write("Check write\r\n") > 0;
    probe.close();
    // remove() stands first so that the probe is deleted even when the write failed. A folder
    // where files can be made but not deleted counts as not writable.
    return probe.remove() && written;
}

void Status(MDITR& frame, int text)
{
    frame.SetStatusText(Text(text));
}

// The one-second banner of a working copy taken up again.
class Recuperation : public QWidget {
public:
    Recuperation() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setWindowTitle(Text(5703));
        auto* label = new QLabel(Text(5700), this);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: palette(highlight); padding: 12px;"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        adjustSize();
        // Taking half the banner's size from the screen's centre point centres the banner on it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
    }
};

void ShowRecoveryBanner(MDITR& frame)
{
    // The status text is saved and put back around the wait. The banner is a local, so it
    // disappears on return.
    const QString saved = frame.StatusText();
    frame.Timer1->stop();
    Status(frame, 5701);
    Recuperation banner;
    banner.show();
    ui::WaitSeconds(1);
    frame.SetStatusText(saved);
    frame.Timer1->start();
}

estimatewindow::Poste* PosteOfSlot(int slot)
{
    const auto& e = SG().Estimates;
    // Gives null for a slot out of range, a slot without a window, or a window that is not a
    // Poste, so callers need only the one test.
    if (slot < 0 || slot >= e.slotCount())
        return nullptr;
    return qobject_cast<estimatewindow::Poste*>(e.EstimateWindows[startup::SlotIndex(slot)].data());
}

// Takes a slot for the estimate and makes it current; it counts as in use
// from now on, so that no other open takes it. The hold taken on the user's
// file (`claim`, when taken) becomes the slot's.
int TakeSlot(shell::FileLock& claim, bool archive)
{
    const int slot = startup::AllocateEstimateSlot();
    SG().CurrentQuotationID = slot;
    SG().Estimates.EstimateSlotInUse[startup::SlotIndex(slot)] = true;
    // The claim is moved on, so from here the hold is given back through ReleaseUserFile(slot) and
    // no longer by leaving the caller.
    estimatefile::KeepUserFileHold(slot, std::move(claim), archive);
    return slot;
}

// The box of a file another holder has (another copy of the program).
void ReportFileInUse(const QString& path)
{
    ui::MsgBox(Text(4077) + startup::Space + path + startup::Space + Text(2607), ui::vbExclamation);
}

} // namespace

bool SameFileBesidesExtension(const QString& a, const QString& b)
{
    // Shorter names could not hold a dot and a three-letter extension.
    if (a.trimmed().size() < 4 || b.trimmed().size() < 4)
        return false;
    // Only the last three characters go and the dot stays: "House.DEV" and "House.ABC" both leave
    // "House.". The names are compared with case, the folders in canonical form.
    const QString nameA = QFileInfo(a.trimmed()).fileName().chopped(3);
    const QString nameB = QFileInfo(b.trimmed()).fileName().chopped(3);
    return nameA == nameB && CanonicalFolder(a.trimmed()) == CanonicalFolder(b.trimmed());
}

// Returns the first slot that matches, or -1. An archive and the database of the same name in the
// same folder count as one estimate, so they cannot be open side by side.
int SlotOfFileBesidesExtension(const QString& path)
{
    const auto& e = SG().Estimates;
    for (int slot = 0; slot < e.slotCount(); ++slot) {
        const QString name = startup::GetEstimateFileName(slot);
        if (!name.isEmpty() && SameFileBesidesExtension(path, name))
            return slot;
    }
    return -1;
}

void EndFileCommand(MDITR& frame)
{
    // The common end of an open, whether it worked or not. The read-only flag belongs to one open
    // only, so SettleEstimate copies it into the window before coming here. EstimateBeingOpened is
    // not touched: callers that raised it must lower it themselves.
    SG().OperationRunning = false;
    startup::EnableEstimateWindows(true);
    frame.ReadOnlyModeActive = false;
}

void ReleaseAndEnd(MDITR& frame, int slot)
{
    // Gives up an open that already holds a slot. The hold goes first, and the window is looked up
    // and marked as quitting while the slot still knows it; only then is the slot released.
    estimatefile::ReleaseUserFile(slot);
    if (estimatewindow::Poste* window = PosteOfSlot(slot))
        window->Quitting = true;
    if (slot >= 0 && slot < SG().Estimates.slotCount())
        startup::ReleaseEstimateSlot(slot);
    Status(frame, 5453);
    ui::SetMousePointer(ui::MousePointer::Default);
    EndFileCommand(frame);
}

// True lets the open go on. A cache drive that is not exactly one character, or a folder that
// cannot be made, stops it with a box, while low disk space leaves the choice to the user.
bool PrepareWorkFolders()
{
    startup::Globals& g = SG();
    startup::SetLocalWorkFolder();
    if (g.CacheDrive.size() != 1) {
        ui::MsgBox(Text(4007), ui::vbCritical);
        return false;
    }
    for (const char* name : {"CacheTRV", "RecoverTRV", "LastSaveTRV", "DocumentsTRV"}) {
        const QString folder = g.CacheRoot + QLatin1Char('/') + QLatin1String(name);
        // mkpath also succeeds when the folder is already there, so running this before each open
        // does no harm.
        if (!QDir().mkpath(folder)) {
            ui::MsgBox(Text(3523) + startup::Space + folder, ui::vbCritical);
            return false;
        }
    }
    const auto removeAll = [&g](const char* folder, const char* pattern) {
        const QDir dir(g.CacheRoot + QLatin1Char('/') + QLatin1String(folder));
        // Looks at plain files directly in the folder, not in subfolders; QDir matches the pattern
        // without regard to case.
        for (const QString& name : dir.entryList({QLatin1String(pattern)}, QDir::Files))
            estimatefile::DeleteFileSilently(dir.filePath(name));
    };
    removeAll("CacheTRV", "*.LDB");
    removeAll("RecoverTRV", "*.LDB");
    removeAll("LastSaveTRV", "*.LDB");
    removeAll("DocumentsTRV", "*.TMP");

    if (CacheFreeSpaceMB() >= LowCacheSpaceMB)
        return true;
    // Pruning is tried before the user is asked. DocumentsTRV is not pruned.
    for (int mode :
         {estimatefile::CacheFolderWorking, estimatefile::CacheFolderRecovery, estimatefile::CacheFolderLastSave}) {
        estimatefile::PruneCacheFolder(mode);
        QCoreApplication::processEvents();
    }
    // Measured again so that the box shows the space left after pruning. Only a Yes continues, and
    // No is the default button.
    const qint64 free = CacheFreeSpaceMB();
    const QString drive = CacheDriveLabel();
    return ui::MsgBox(Text(3922) + QString::number(free) + QStringLiteral(" MB)\n") + Text(5609) +
                          startup::ParagraphGap + Text(2766) + startup::Space + drive + startup::Space + Text(2364) +
                          startup::Space + CacheFolder() + startup::Space + Text(5157) + startup::ParagraphGap +
                          Text(2104),
                      ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2, Text(4565)) == ui::vbYes;
}

// Has three outcomes for the caller: a path to open, "CANCELED" to end the command, or an empty
// string, which leads on to the ordinary file dialog. Without management or its database file the
// result is empty.
QString ChooseFromEstimatesList()
{
    const startup::Globals& g = SG();
    const QString base = g.ManagementDatabaseFile.trimmed();
    if (!startup::IsManagementEnabled() || g.ManagementDisabled || base.isEmpty())
        return {};
    if (!QFileInfo(base).isFile()) {
        ui::MsgBox(Text(3270) + startup::Space + base + QStringLiteral(" !"), ui::vbCritical, Text(843));
        return {};
    }
    // The list leaves its answer in this shared field. It is emptied before the list runs and
    // again when the answer is taken, so no old choice is read as a new one.
    SG().DialogParam8.clear();
    management::EstimatesList list;
    bool searching = false;
    // The callback holds references to locals; that works because the list runs modally and ends
    // before they do.
    list.setSearch([&searching, &list](sheet::SheetView& view) {
        sheetcommands::FindDlg dialog(view, false, searching, &list);
        database::RunModal(dialog);
    });
    database::RunModal(list);
    return std::exchange(SG().DialogParam8, QString());
}

// The index decides where the path comes from: 100 takes DialogReply and skips the work folder and
// file checks, 2 asks the user, and other values use the FileToOpen the caller has set. On success
// the work ends in SettleEstimate; the other exits go through EndFileCommand or ReleaseAndEnd,
// except when PrepareWorkFolders says no, where nothing has been disabled yet.
void OpenEstimateFile(MDITR& frame, qint16 index, NewEstimateKind kind)
{
    startup::Globals& g = SG();
    database::Globals& dg = database::G();
    dg.EstimateFileFlaggedInError = false;
    dg.TextConversionDone = false;
    frame.ReadOnlyModeActive = false;
    shell::FileLock claim; // the hold on the user's file, taken before anything is read from it

    if (index == 100) {
        frame.FileToOpen = g.DialogReply.trimmed();
    } else {
        if (!PrepareWorkFolders())
            return;
        if (index == 2) {
            startup::EnableEstimateWindows(false);
            g.OperationRunning = true;
            frame.FileToOpen.clear();
            // The sources are tried in order, each only while no name is known: a path handed over
            // with "FASTOPEN", the management list, then the file dialog. The handed-over path is
            // cleared once used, so that the next open asks again.
            if (!g.DialogReply.isEmpty() && g.DialogParam1 == QLatin1String("FASTOPEN")) {
                frame.FileToOpen = g.DialogReply;
                g.DialogReply.clear();
                g.DialogParam1.clear();
            }
            if (frame.FileToOpen.isEmpty() && g.OpenThroughManagementList) {
                const QString chosen = ChooseFromEstimatesList();
                if (chosen == QLatin1String("CANCELED"))
                    return EndFileCommand(frame);
                frame.FileToOpen = chosen;
            }
            if (frame.FileToOpen.isEmpty()) {
                ui::FileDialogRequest request;
                request.title = Text(5197);
                request.filter = Text(2867);
                request.folder = startup::GetLocalEstimatesFolder();
                // The dialog starts in the local estimates folder if there is one, else beside the
                // file chosen last, else in the general estimate folder.
                if (request.folder.isEmpty() && !G().ChosenFileName.isEmpty()) {
                    request.folder = QFileInfo(G().ChosenFileName).absolutePath() + QLatin1Char('/');
                    request.fileName = QFileInfo(G().ChosenFileName).fileName();
                } else if (request.folder.isEmpty()) {
                    request.folder = estimatefile::EstimateDialogFolder();
                }
                const QStringList chosen = ui::GetOpenFileNames(request);
                if (chosen.isEmpty())
                    return EndFileCommand(frame);
                // Only the first of several selected files is opened.
                frame.FileToOpen = chosen.first();
                G().ChosenFileName = frame.FileToOpen;
            }
        } else if (frame.FileToOpen.trimmed().size() < 4) {
            return EndFileCommand(frame);
        }

        // Checks on the named file.
        frame.ReadOnlyModeActive = false;
        QString path = frame.FileToOpen.trimmed();
        // The system's file calls end a path at a null character, so the rest of the name would be
        // silently dropped.
        if (path.contains(QChar(0))) {
            ui::MsgBox(Text(4121) + startup::Space + path + startup::Space + Text(2570), ui::vbCritical, Text(2847));
            return EndFileCommand(frame);
        }
        // Made absolute so that the comparisons and the name kept for the slot do not depend on
        // the current directory.
        path = QFileInfo(path).absoluteFilePath();
        const QFileInfo info(path);
        // A folder that refuses the probe makes the open read-only even when the file itself could
        // be written.
        if (!FolderIsWritable(info.absolutePath()))
            frame.ReadOnlyModeActive = true;
        // A missing file raises no question here; it is reported by the existence checks further
        // down. For an existing one, any answer but Yes ends the command.
        if (info.exists() && (frame.ReadOnlyModeActive || !info.isWritable())) {
            if (ui::MsgBox(Text(4121) + startup::Space + path + startup::Space + Text(2586) + startup::ParagraphGap +
                               Text(6953) + startup::ParagraphGap + Text(2094),
                           ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(4319)) != ui::vbYes)
                return EndFileCommand(frame);
            frame.ReadOnlyModeActive = true;
        }
        if (SlotOfFileBesidesExtension(path) >= 0) {
            ui::MsgBox(Text(4077) + startup::Space + path + startup::Space +
                           Text(estimatefile::HasExtension(path, QStringLiteral(".DEV")) ? 5165 : 5166),
                       ui::vbInformation, Text(3562));
            return EndFileCommand(frame);
        }
        // The file is held from here on; a file another holder has (another
        // copy of the program) is refused before anything is read from it.
        g.DialogParam4.clear();
        // Only an existing file can be locked. DialogParam4 was emptied just before, so "ERROR" in
        // it after this exit means the file was held elsewhere.
        if (info.exists() && !estimatefile::TakeUserFileLock(claim, path)) {
            ReportFileInUse(path);
            g.DialogParam4 = QStringLiteral("ERROR");
            return EndFileCommand(frame);
        }
        frame.FileToOpen = path;
    }

    // The estimate's files, named once: the scribe import's estimate is a database.
    const estimatefile::EstimateFiles files =
        index == 100 ? estimatefile::EstimateFiles(frame.FileToOpen, estimatefile::EstimateKind::Database)
                     : estimatefile::EstimateFiles::Of(frame.FileToOpen);
    const QString& userFile = files.UserFile();
    const bool isArchive = files.IsArchive();
    QString foundCopy;
    // An archive leaves this block in one of two states: a working copy from an earlier run is
    // known, or a fresh copy has been unpacked into the cache.
    if (isArchive) {
        // The record of a copy left in the cache counts only beside its archive.
        if (QFileInfo::exists(userFile))
            foundCopy = estimatefile::ReadFullNameInCache(files);
        // A failed unpack has shown its box: the open ends there.
        if (foundCopy.isEmpty() &&
            !estimatefile::PackOrUnpackEstimate(QString(), userFile, estimatefile::DezipInCache).isEmpty())
            return EndFileCommand(frame);
        // Swaps the four characters of the extension: "/jobs/House.abc" becomes "/jobs/House.DEV".
        // From here the estimate goes by this name, though no such file need exist beside the
        // archive.
        frame.FileToOpen = userFile.chopped(4) + QStringLiteral(".DEV");
    }

    // Slot and upgrade.
    estimatefile::TakeEstimatesFolderOf(frame.FileToOpen);
    // A copy already in the cache needs no unpacking, and this path passes over the upgrade as
    // well.
    if (!foundCopy.isEmpty()) {
        const int slot = TakeSlot(claim, isArchive);
        g.Estimates.EstimateFileNames[startup::SlotIndex(slot)] = frame.FileToOpen;
        return SettleEstimate(frame, slot, kind, files, foundCopy);
    }
    // Refuses a file picked straight from the working cache folder. Both sides are canonical, so a
    // link to that folder is caught too.
    if (CanonicalFolder(frame.FileToOpen) == QDir(CacheFolder()).canonicalPath()) {
        ui::MsgBox(Text(3143) + startup::ParagraphGap + Text(2042), ui::vbCritical);
        return EndFileCommand(frame);
    }
    // Compares the final name with each slot. This also covers index 100, which skipped the
    // earlier check.
    for (int other = 0; other < g.Estimates.slotCount(); ++other) {
        const QString name = startup::GetEstimateFileName(other);
        if (!name.isEmpty() && estimatefile::SameFile(name, frame.FileToOpen)) {
            ui::MsgBox(Text(4077) + startup::Space + frame.FileToOpen + startup::Space + Text(2578), ui::vbInformation,
                       Text(3562));
            return EndFileCommand(frame);
        }
    }
    // Until a slot is taken, each exit below has to lower this flag itself before calling
    // EndFileCommand.
    g.EstimateBeingOpened = true;
    startup::EnableEstimateWindows(false);
    g.OperationRunning = true;
    QCoreApplication::processEvents();
    QString path = frame.FileToOpen;
    if (!startup::ValidateFilePath(path, QStringLiteral(".DEV"))) {
        g.EstimateBeingOpened = false;
        return EndFileCommand(frame);
    }
    const QString unpacked = isArchive ? files.CacheCopy() : QString();
    // Tested before the existence checks, which would report a file that cannot be looked up as
    // simply missing. For an archive the unpacked copy is what counts.
    if (FileLookupFails(isArchive ? unpacked : path)) {
        ui::MsgBox(Text(4034), ui::vbExclamation);
        ui::MsgBox(Text(4163), ui::vbCritical);
        g.EstimateBeingOpened = false;
        return EndFileCommand(frame);
    }
    if (!isArchive && !QFileInfo::exists(path)) {
        ui::MsgBox(Text(estimatefile::HasExtension(path, QStringLiteral(".DEV")) ? 4164 : 4165), ui::vbInformation);
        g.EstimateBeingOpened = false;
        return EndFileCommand(frame);
    }
    if (isArchive && !QFileInfo::exists(unpacked)) {
        ui::MsgBox(Text(4142) + startup::Space + g.CacheRoot + QStringLiteral("/CacheTRV !"), ui::vbCritical);
        g.EstimateBeingOpened = false;
        return EndFileCommand(frame);
    }

    const int slot = TakeSlot(claim, isArchive);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    Status(frame, 5190);
    auto& e = g.Estimates;
    if (isArchive) {
        // For the upgrade the slot points at the unpacked copy, because that is the database to
        // convert; the estimate's own name is put back afterwards.
        e.EstimateFileNames[startup::SlotIndex(slot)] = unpacked;
    } else {
        e.EstimateFileNames[startup::SlotIndex(slot)] = path;
        estimatefile::TakeEstimatesFolderOf(path);
        startup::SaveMainSettings();
    }
    // Names the user's own file while the upgrade runs, as an archive's upgrade works on a file in
    // the cache. It is cleared right after.
    dg.SourceEstimateFile = userFile;
    dg.EstimateWasConverted = false;
    // A plain database is upgraded in place: its hold is lent to the upgrade.
    bool refused = false;
    const bool stillHeld = estimatefile::LendHeldDatabase(
        slot, [&] { refused = database::UpgradeEstimateFile(e.EstimateFileNames[startup::SlotIndex(slot)]); });
    dg.SourceEstimateFile.clear();
    // The upgrade can be refused, or the hold can be lost around it. The box appears only for a
    // lost hold without a refusal, and both then leave through the same exit.
    if (!stillHeld && !refused) {
        ReportFileInUse(path);
        refused = true;
    }
    if (refused) {
        // The unpacked copy of a refused archive is of no use to anyone.
        if (isArchive)
            estimatefile::DeleteFileSilently(unpacked);
        return ReleaseAndEnd(frame, slot);
    }
    if (kind == NewEstimateKind::FromModel && dg.EstimateWasConverted)
        ui::MsgBox(Text(4090), ui::vbExclamation, Text(4615));
    // The archive's upgraded copy stays in the cache, where SettleEstimate picks it up through
    // files.CacheCopy().
    e.EstimateFileNames[startup::SlotIndex(slot)] = path;
    SettleEstimate(frame, slot, kind, files, QString());
}

// Expects a slot already taken, with its file name set. An empty foundCopy means the record of an
// earlier copy may still have to be read. The files are taken by value because they are replaced
// as soon as the working copy is known.
void SettleEstimate(MDITR& frame, int slot, NewEstimateKind kind, estimatefile::EstimateFiles files,
                    const QString& foundCopy)
{
    const bool isArchive = files.IsArchive();
    startup::Globals& g = SG();
    auto& e = g.Estimates;
    // Clears what an earlier estimate may have left in a reused slot.
    e.EstimateOriginalFileNames[startup::SlotIndex(slot)].clear();
    e.EstimateIsZipped[startup::SlotIndex(slot)] = false;
    startup::EnableEstimateWindows(false);
    g.OperationRunning = true;

    QString working = e.EstimateFileNames[startup::SlotIndex(slot)];
    // The slot's own name is already in the table, so it has to be left out of the comparison.
    for (int other = 0; other < e.slotCount(); ++other) {
        const QString name = startup::GetEstimateFileName(other);
        if (other != slot && !name.isEmpty() && estimatefile::SameFile(name, working)) {
            ui::MsgBox(Text(4099), ui::vbCritical);
            return ReleaseAndEnd(frame, slot);
        }
    }
    if (!QDir().mkpath(CacheFolder())) {
        ui::MsgBox(Text(3527), ui::vbCritical);
        return ReleaseAndEnd(frame, slot);
    }
    if (!startup::ValidateFilePath(working, QStringLiteral(".DEV")))
        return ReleaseAndEnd(frame, slot);
    if (isArchive && !QFileInfo::exists(files.UserFile())) {
        ui::MsgBox(Text(4121) + startup::Space + working.chopped(4) + Text(580), ui::vbCritical);
        return ReleaseAndEnd(frame, slot);
    }
    if (!isArchive && !QFileInfo::exists(working)) {
        ui::MsgBox(Text(4121) + startup::Space + working + startup::Space + Text(5929), ui::vbCritical);
        return ReleaseAndEnd(frame, slot);
    }

    QString madeCopy;     // the working copy made by this open
    bool takenUp = false; // the working copy an interrupted run left
    if (estimatefile::IsInsideCacheFolder(working)) {
        // A file of the cache folder is worked on as it is.
        files = estimatefile::EstimateFiles(working, estimatefile::EstimateKind::Database);
    } else {
        const QString& userFile = files.UserFile();
        QString left = foundCopy;
        // The hold must stand before the record is read. An archive whose copy was found earlier
        // skips the reading; otherwise the read borrows the hold, and failing to get it back
        // counts as a file in use.
        if (!estimatefile::HoldUserFile(slot, files) || (left.isEmpty() && !estimatefile::LendHeldDatabase(slot, [&] {
                                                             left = estimatefile::ReadFullNameInCache(files);
                                                         }))) {
            ReportFileInUse(userFile);
            return ReleaseAndEnd(frame, slot);
        }
        // A record naming a copy that no longer exists is ignored, and a new copy is made instead.
        if (!left.isEmpty() && QFileInfo::exists(left)) {
            // A run that ended without closing this estimate: its working copy is taken up.
            const QString recovery = files.RecoveryCopy(QDateTime::currentDateTime());
            // The user's file is set aside in the recovery folder under a name with the current
            // time, since the copy taken up may differ from it. A failure is reported but does not
            // stop the open.
            if (!estimatefile::CopyFileChecked(userFile, recovery))
                ui::MsgBox(Text(3352) + startup::Space + userFile + startup::Space + Text(1910) + startup::Space +
                               g.CacheRoot + QStringLiteral("/RecoverTRV"),
                           ui::vbCritical);
            ShowRecoveryBanner(frame);
            files = files.WithWorkingCopy(left);
            takenUp = true;
            // An archive's unpacked copy left by this open is not needed.
            if (isArchive)
                estimatefile::DeleteFileSilently(files.CacheCopy());
        } else {
            const QString saved = frame.StatusText();
            const bool timerWasActive = frame.Timer1->isActive();
            frame.Timer1->stop();
            // Shared by the failure exits and the normal path. The timer is started again only if
            // it was running before.
            const auto restore = [&] {
                frame.SetStatusText(saved);
                if (timerWasActive)
                    frame.Timer1->start();
            };
            const QString copy = files.NewWorkingCopy(QTime::currentTime());
            // An archive's unpacked copy is renamed; a database is copied.
            Status(frame, isArchive ? 879 : 6410);
            const bool made =
                isArchive ? QFile::rename(files.CacheCopy(), copy) : estimatefile::CopyFileChecked(userFile, copy);
            if (!made) {
                restore();
                ui::MsgBox(Text(isArchive ? 3472 : 3401), ui::vbCritical, isArchive ? Text(5702) : QString());
                return ReleaseAndEnd(frame, slot);
            }
            // Marks the copy as made by this open, so a refused password may delete it. A copy
            // taken up from an earlier run leaves this empty and is kept, since it may hold
            // unsaved work.
            madeCopy = copy;
            // The record is what lets a later open find this copy after an interrupted run.
            // Read-only mode writes none, as the user's file must stay untouched.
            const bool failed = !frame.ReadOnlyModeActive && !estimatefile::WriteUserFileRecord(slot, files, copy);
            if (failed) {
                restore();
                estimatefile::DeleteFileSilently(copy); // no record names it
                ui::MsgBox(Text(isArchive ? 3329 : 3330), ui::vbCritical);
                return ReleaseAndEnd(frame, slot);
            }
            restore();
            files = files.WithWorkingCopy(copy);
        }
    }
    estimatefile::PublishSlotFiles(slot, files);

    // The estimate's opening password.
    const database::EstimateFileInfo info =
        database::ReadEstimateFileInfo(e.EstimateFileNames[startup::SlotIndex(slot)]);
    if (info.openFailed)
        return ReleaseAndEnd(frame, slot);
    if (!info.password.isEmpty()) {
        ui::SetMousePointer(ui::MousePointer::Default);
        const QString answer = ui::InputBox(Text(2418) + startup::Space, Text(4823)).trimmed();
        // There is one try only. An empty answer counts as cancelling and ends without a box; a
        // wrong one is reported first.
        if (answer.isEmpty() || !startup::PasswordMatches(answer, info.password)) {
            if (!answer.isEmpty())
                ui::MsgBox(Text(4819), ui::vbCritical, Text(2439));
            if (!madeCopy.isEmpty() && estimatefile::IsInsideCacheFolder(madeCopy)) {
                // Nothing of the refused open stays: the copy and its record go.
                if (!frame.ReadOnlyModeActive && isArchive)
                    estimatefile::WriteUserFileRecord(slot, files, QString());
                else if (!frame.ReadOnlyModeActive)
                    estimatefile::LendHeldDatabase(slot, [&] { estimatefile::ClearFullNameInCache(files.UserFile()); });
                estimatefile::DeleteFileSilently(madeCopy);
            }
            return ReleaseAndEnd(frame, slot);
        }
        ui::SetMousePointer(ui::MousePointer::Hourglass);
    }

    // The window.
    Status(frame, 1495);
    // Raised only while the new window is added and maximized, the steps that resize it.
    frame.AvoidSizing = true;
    auto* window = new estimatewindow::Poste;
    window->QuotationID = qint16(slot);
    window->Files = files;
    e.EstimateWindows[startup::SlotIndex(slot)] = window;
    // The subwindow takes over the Poste, and closing it deletes both. A plain pointer to the
    // window can therefore go stale once events run.
    QMdiSubWindow* sub = frame.MdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    frame.AvoidSizing = false;
    // The result is kept and acted on only after the hold has been renewed, so that ReleaseAndEnd
    // gives back a complete state.
    const bool optionsFailed = estimatefile::LoadEstimateOptions(
        window->Options, slot, static_cast<options::OptionsWindow&>(*window).OptionsLink());
    if (files.WorkedOnAsCopy())
        estimatefile::HoldUserFile(slot, files);
    if (optionsFailed)
        return ReleaseAndEnd(frame, slot);
    window->Bookmarks().FillTheBookmarkBox();
    estimatefile::AddRecentFile();
    estimatefile::ShowRecentFiles();
    window->CalcReallyEverything = false;
    window->AlreadyCollapsed = false;
    // Stays up during loading and is lowered once the form is ready, so that the tree is not
    // calculated on half-loaded data.
    window->PriceState.MasterDoNotCalcTree = true;
    // Has to be copied now, because EndFileCommand clears the frame's flag.
    window->MyFileIsReadOnly = frame.ReadOnlyModeActive;
    window->WorkingCopyTakenUp = takenUp;
    startup::EnableEstimateWindows(false);
    g.OperationRunning = true;

    QPointer<estimatewindow::Poste> guard(window);
    window->EmulateFormLoading();
    // Loading may close or delete the window. The guard is tested first, so a deleted window is
    // not read; the other two tests catch one that is quitting or no longer belongs to the slot.
    if (!guard || window->Quitting || PosteOfSlot(slot) != window) {
        // The window closed itself with its own message; its slot is given back.
        estimatefile::ReleaseUserFile(slot);
        // A window still alive in its slot takes the full way out. Otherwise the slot is no longer
        // this window's to release, and only the shared state is reset.
        if (PosteOfSlot(slot) == window && guard)
            return ReleaseAndEnd(frame, slot);
        Status(frame, 5453);
        ui::SetMousePointer(ui::MousePointer::Default);
        g.EstimateBeingOpened = false;
        return EndFileCommand(frame);
    }
    // The slot is padded to four digits: slot 3 gives "DATS0003.TMP". The name is joined on
    // directly, so TempFolder must end with a separator.
    if (!g.TempFolder.isEmpty())
        estimatefile::DeleteFileSilently(g.TempFolder +
                                         QStringLiteral("DATS%1.TMP").arg(slot, 4, 10, QLatin1Char('0')));
    e.EstimateSlotInUse[startup::SlotIndex(slot)] = true;
    QCoreApplication::processEvents();
    g.EstimateBeingOpened = false;
    toolbars::RefreshHiddenItemsAndRecentFiles();
    toolbars::UpdateMenusForCurrentView(0);
    window->RecordEnvironSheet = false;
    window->PriceState.MasterDoNotCalcTree = false;
    window->show();
    toolbars::EnableToolbars(-1);
    toolbars::RebuildWindowListMenu();

    Status(frame, 5453);
    // A new estimate, or one opened directly for a configuration, must not keep the management
    // records of the file it was made from.
    const bool newEstimate = kind != NewEstimateKind::None;
    if (newEstimate || frame.ForConfigurationDirectCall)
        estimatewindow::ClearManagementRecords(*window);
    // An empty estimate has no task to show: the open task is cleared and its panel, if there is
    // one, hidden.
    if (kind == NewEstimateKind::Empty) {
        window->TaskCurrentlyOpen.clear();
        if (QWidget* panel = window->SSPanel5())
            panel->hide();
        estimatefile::AddRecentFile();
        estimatefile::ShowRecentFiles();
    } else {
        ui::SetMousePointer(ui::MousePointer::Default);
        if (slot > 0)
            window->Tasks().ReadInformation(0);
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    // Enables the estimate windows again ahead of the focus call below, since a disabled Qt widget
    // cannot take the focus.
    EndFileCommand(frame);
    // The windows the open showed and closed took the activation along: the estimate on screen
    // takes the keys again, the program's shortcuts among them.
    frame.activateWindow();
    static_cast<startup::EstimateWindowBase&>(*window).GiveFocusTOActiveControl();
    // A new estimate of the user's goes straight into quotation management.
    if (newEstimate && guard && !frame.ForConfigurationDirectCall && startup::IsManagementEnabled())
        window->OpenQuotationManagement();
}

} // namespace mainwindow
