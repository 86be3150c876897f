/*
 * Takes one picked file through a chain of steps, each of which reports its own failure and stops
 * the chain. RepairDatabaseFile disables the estimate windows and hands over to RunRepair, which
 * checks the choice, unpacks an archive, applies the options, compacts and swaps. The paths are
 * fixed once in a RepairTarget before the file is changed, and the later steps read them from
 * there. The options dialog and the packing step pass results through the DialogParam and
 * DialogValue globals of startup.
 */
#include "database/RepairDatabase.h"

#include "database/BufferDatabase.h"
#include "database/DirectoryFiles.h"
#include "database/EstimateUpgrade.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "database/RepairMe.h"
#include "platform/dao/DatabaseFiles.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/KeptFiles.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace database {

using startup::Text;

namespace {

// The chosen file and what the tool derives from it.
struct RepairTarget {
    // The database itself: for a chosen .DVZ this is the unpacked file, not the archive.
    QString file;
    QString backup;
    // Lies in the folder of the file, so the final rename stays within one folder.
    QString work;
    // True for endings other than the four of the bases; a repair shows the option dialog just for
    // these.
    bool estimate = false;
};

// Takes the number of a text, not the text. The callback may be unset, and the events are
// processed so that the status is painted before a long call blocks the thread.
void ShowRepairStatus(int text)
{
    if (G().ShowStatusText)
        G().ShowStatusText(Text(text));
    QCoreApplication::processEvents();
}

// The estimate windows are disabled while the tool runs and enabled again on every exit.
class RepairBusyWindows {
public:
    // Processes the pending events so that the windows show as disabled before the work begins.
    RepairBusyWindows()
    {
        startup::EnableEstimateWindows(false);
        QCoreApplication::processEvents();
    }
    ~RepairBusyWindows() { startup::EnableEstimateWindows(true); }
    // A copy would enable the windows again when it is destroyed, while the tool is still running,
    // so copying is ruled out.
    RepairBusyWindows(const RepairBusyWindows&) = delete;
    RepairBusyWindows& operator=(const RepairBusyWindows&) = delete;
};

// Tries the local estimates folder, then the folder of the last choice, then the general estimates
// folder. The last is passed over when it is the temporary folder; the empty result then names no
// start folder.
QString RepairStartFolder(const QString& chosen)
{
    const QString local = startup::GetLocalEstimatesFolder();
    if (!local.isEmpty())
        return local;
    if (!chosen.isEmpty())
        return startup::GetFolderPart(chosen);
    const startup::Globals& g = startup::G();
    if (g.EstimatesFolder.trimmed().compare(g.TempFolder.trimmed(), Qt::CaseInsensitive) != 0)
        return g.EstimatesFolder;
    return {};
}

bool EndsWith(const QString& file, const char* extension)
{
    return file.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// An estimate (.DEV or .DVZ) open in a window is refused.
bool RepairTargetIsOpen(const QString& file)
{
    // Cuts the three letters of the ending but keeps the dot, so X.DEV and X.DVZ both give "X.".
    // An estimate opened from its archive is thus also found when its database is chosen, and the
    // reverse.
    const QString stem = file.chopped(3);
    const auto& estimates = startup::G().Estimates;
    for (int slot = 0; slot < estimates.slotCount(); ++slot) {
        if (!estimates.EstimateSlotInUse[std::size_t(slot)])
            continue;
        const QString open = startup::GetEstimateFileName(slot).trimmed();
        if (!open.isEmpty() && open.chopped(3).compare(stem, Qt::CaseInsensitive) == 0) {
            ui::MsgBox(Text(4077) + QLatin1Char(' ') + file + QLatin1Char(' ') + Text(2579), ui::vbInformation,
                       Text(3562));
            return true;
        }
    }
    return false;
}

// A file of the old format, or one the engine cannot read, is repaired only when the user agrees.
bool RepairAcceptsFileVersion(const QString& file)
{
    QString version;
    // Opens the file just to read its version. An engine error comes back as a number instead of
    // leaving the function, and version then stays empty.
    const int error = dao::ErrorNumberOf([&] {
        dao::Database db = startup::G().TheWorkspace.OpenDatabase(file, true);
        version = db.Version();
        db.Close();
    });
    // Both tests are needed: after an error the empty version does not start with "2" and would
    // pass the second test alone.
    if (error == 0 && !version.startsWith(QLatin1Char('2')))
        return true;
    return ui::MsgBox(Text(1347) + QLatin1Char('\n') + Text(3211) + QStringLiteral("\n\n") + Text(6060),
                      ui::vbYesNo | ui::vbQuestion, Text(983)) == ui::vbYes;
}

// Must get the path of the database, after unpacking, because the last three letters decide the
// case. GRP keeps .GRP for the backup, while TRC, TRB and VDB get .TRB. Other endings count as an
// estimate and get .DEV, so "A.TRC" is backed up under a .TRB name and "A.DEV" under a .DEV name.
RepairTarget DescribeRepairTarget(const QString& file)
{
    const QString ending = file.right(3).toUpper();
    RepairTarget target;
    target.file = file;
    target.estimate = ending != QLatin1String("TRC") && ending != QLatin1String("TRB") &&
                      ending != QLatin1String("VDB") && ending != QLatin1String("GRP");
    QString backupExtension = QStringLiteral(".DEV");
    if (ending == QLatin1String("GRP"))
        backupExtension = QStringLiteral(".GRP");
    else if (!target.estimate)
        backupExtension = QStringLiteral(".TRB");
    target.backup = startup::DatedFileName(file, backupExtension);
    target.work = QFileInfo(file).absolutePath() + QStringLiteral("/TRREPAIR.TMP");
    return target;
}

// Sets DataString to null in the last record of EnvironTable (the bill-of-quantities workbook) or
// in the first (the environment workbook). The error number is dropped, so the caller goes on in
// either case.
void ClearEnvironRecord(const QString& file, bool lastRecord)
{
    dao::ErrorNumberOf([&] {
        dao::Database db = startup::G().TheWorkspace.OpenDatabase(file, true);
        dao::Recordset environment = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
        if (lastRecord)
            environment.MoveLast();
        else
            environment.MoveFirst();
        environment.Edit();
        environment(QStringLiteral("DataString")).setValue(QVariant());
        environment.Update();
        db.Close();
    });
}

// Converts the workbook file at `path` in place into an Excel file; false when it cannot.
bool ConvertToExcelInPlace(const QString& path)
{
    // The book is read before the same path is written. Just sheet errors become false; other
    // exceptions pass through to the caller.
    try {
        sheet::Workbook book;
        book.read(path);
        book.write(path, sheet::FileFormat::Xlsx);
        return true;
    } catch (const sheet::Error&) {
        return false;
    }
}

// Saves the stored environment workbook as an Excel file beside the estimate; false after its message.
bool ExportEnvironmentWorkbook(const QString& file)
{
    // Only the last ending is replaced: "House.v2.DEV" is exported as "House.v2.xlsx". An earlier
    // export of that name is removed first, and if that fails the user is told and nothing is
    // exported.
    const QString exportPath =
        startup::GetFolderPart(file) + QFileInfo(file).completeBaseName() + QStringLiteral(".xlsx");
    if (QFileInfo::exists(exportPath) && !QFile::remove(exportPath)) {
        ui::MsgBox(Text(3423) + QLatin1Char(' ') + exportPath + QStringLiteral(" !"), ui::vbCritical, Text(2118));
        return false;
    }
    ShowRepairStatus(4313);
    QString failure;
    bool stored = false;
    const int error = dao::ErrorNumberOf([&] {
        dao::Database db = startup::G().TheWorkspace.OpenDatabase(file, true);
        dao::Recordset environment = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
        environment.MoveFirst();
        const dao::Field data = environment(QStringLiteral("DataString"));
        // A null or empty field means there is no workbook to save. That is not a failure: no file
        // is written and the function still returns true.
        stored = !data.Value().isNull() && data.FieldSize() > 0;
        if (stored)
            failure = ExtractFieldToFile(data, exportPath);
        db.Close();
    });
    // There are two ways to fail: ExtractFieldToFile returns a text of its own, shown as it is,
    // while an engine error or a failed conversion gets the general message.
    if (!failure.isEmpty()) {
        ui::MsgBox(failure, ui::vbCritical);
        return false;
    }
    if (error != 0 || (stored && !ConvertToExcelInPlace(exportPath))) {
        ui::MsgBox(Text(3470), ui::vbCritical);
        return false;
    }
    return true;
}

// The options of an estimate's repair; false when the user cancelled or the export failed.
bool ApplyRepairOptions(const QString& file)
{
    startup::Globals& g = startup::G();
    {
        // The inner block destroys the dialog before the file is touched; its answers outlive it
        // in the globals.
        RepairMe dialog;
        RunModal(dialog);
    }
    // RepairMe sets this text to "CANCEL" when it loads and empties it on OK, so an empty text
    // means that the user agreed.
    bool carryOn = g.DialogParam8.isEmpty();
    g.DialogParam8.clear();
    if (carryOn && g.DialogValue8 != 0)
        ClearEnvironRecord(file, true);
    if (carryOn && g.DialogValue9 != 0) {
        // The export reads the very record that is emptied next, so it must come first. If it
        // fails, that record is kept and the repair stops.
        carryOn = g.DialogValue10 == 0 || ExportEnvironmentWorkbook(file);
        if (carryOn)
            ClearEnvironRecord(file, false);
    }
    // The globals are shared, so the answers are cleared once used, on cancel as well.
    g.DialogValue8 = 0;
    g.DialogValue9 = 0;
    g.DialogValue10 = 0;
    return carryOn;
}

// Shows the error number with at least six digits, so 3343 appears as "003343", followed by the
// engine's description.
void ShowRepairFailure(int leadText, const dao::Error& error)
{
    ui::MsgBox(Text(leadText) + QLatin1Char('\n') + Text(6757) + QStringLiteral("\n\n") + Text(2538) +
                   QLatin1Char(' ') + QStringLiteral("%1").arg(error.Number(), 6, 10, QLatin1Char('0')) +
                   QLatin1Char('\n') + error.Description(),
               ui::vbExclamation);
}

// Compacts the file into the work path; for a repair the result must pass the engine's check.
bool CompactIntoWorkFile(const RepairTarget& target, bool repair)
{
    // Receives the number and description of the error for the message. The chosen file keeps its
    // name during this step, so a failure here leaves it in place.
    dao::Error failure(0, QString());
    const int error = dao::ErrorNumberOf(
        [&] {
            dao::DBEngine::CompactDatabase(target.file, target.work, {}, dao::dbVersion30);
            if (repair)
                dao::DBEngine::CheckDatabase(target.work);
        },
        &failure);
    if (error == 0)
        return true;
    ShowRepairFailure(2510, failure);
    return false;
}

// The result takes the file's name, the file goes to its backup name.
bool SwapRepairedFile(const RepairTarget& target)
{
    // The file must give up its name first, because QFile::rename does not overwrite an existing
    // file. Sidecars follow with their own ending: "X.DEV-wal" becomes the backup path plus
    // "-wal".
    if (!QFile::rename(target.file, target.backup)) {
        ui::MsgBox(Text(3479) + QLatin1Char('\n') + Text(5603), ui::vbExclamation);
        return false;
    }
    // A sidecar belongs to the old content: it goes with the backup.
    for (const QString& sidecar : dao::ExistingSidecars(target.file))
        QFile::rename(sidecar, target.backup + sidecar.mid(target.file.size()));
    // Comes after the sidecars have moved, so that the new content does not meet those of the old
    // one under its name.
    if (!QFile::rename(target.work, target.file)) {
        ui::MsgBox(Text(3480) + QLatin1Char('\n') + Text(5786), ui::vbExclamation);
        return false;
    }
    return true;
}

// The backup's archive: the backup path ending in "DVZ", without the chosen
// file's own extension and the blanks around it (one blank is left).
QString BackupArchivePath(const RepairTarget& target)
{
    const QFileInfo backup(target.backup);
    // The ending is changed before the search, so a match for ".DEV" can only be one inside the
    // name. A backup called "HOUSE.DEV 01.DEV" first becomes "HOUSE.DEV 01.DVZ"; then ".DEV" and
    // the blank after it give way to one blank, which leaves "HOUSE 01.DVZ".
    QString name = backup.fileName().chopped(3) + QStringLiteral("DVZ");
    const QString extension = QLatin1Char('.') + QFileInfo(target.file).suffix();
    qsizetype at = name.indexOf(extension, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        qsizetype end = at + extension.size();
        while (at > 0 && name.at(at - 1) == QLatin1Char(' '))
            --at;
        while (end < name.size() && name.at(end) == QLatin1Char(' '))
            ++end;
        name.replace(at, end - at, QStringLiteral(" "));
    }
    return backup.absolutePath() + QLatin1Char('/') + name;
}

// The closing question: No deletes the backup. When the file came from the
// archive `zipped`, the backup and the result are packed into archives first
// (the .BAK the archive held stays unpacked beside it); a failed packing asks nothing.
void ConcludeRepair(const RepairTarget& target, const QString& zipped, const RepairArchiver& archiver)
{
    // The file named in the question and deleted on No: the backup itself, or its archive once it
    // has been packed.
    QString kept = target.backup;
    if (!zipped.isEmpty()) {
        const QString backupArchive = BackupArchivePath(target);
        kept = backupArchive;
        // Emptied before packing and set to "ERROR" when a packing fails, so the global tells the
        // outcome after the return.
        startup::G().DialogParam4.clear();
        if (!archiver.packInto(target.backup, backupArchive).isEmpty()) {
            startup::G().DialogParam4 = QStringLiteral("ERROR");
            return;
        }
        // The loose file goes only after its packing succeeded. The backup is packed before the
        // archive of the result is written, so the old content is stored first.
        QFile::remove(target.backup);
        if (!archiver.packInto(target.file, zipped).isEmpty()) {
            startup::G().DialogParam4 = QStringLiteral("ERROR");
            return;
        }
        QFile::remove(target.file);
    }
    const QString question =
        Text(4259) + QLatin1Char('\n') + Text(6726) + QLatin1Char(' ') + kept + QStringLiteral("\n\n") + Text(6782);
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, Text(6394)) != ui::vbYes)
        QFile::remove(kept);
}

void RunRepair(bool repair, const RepairArchiver& archiver, QString& chosenFileName)
{
    ui::FileDialogRequest request;
    request.title = Text(5133);
    request.filter = Text(2869);
    request.folder = RepairStartFolder(chosenFileName);
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return;
    // Only the first file counts, even if the dialog returns several.
    QString file = chosen.first().trimmed();
    if ((EndsWith(file, ".DVZ") || EndsWith(file, ".DEV")) && RepairTargetIsOpen(file))
        return;
    QString zipped;
    if (EndsWith(file, ".DVZ")) {
        if (!archiver.unpack(file).isEmpty())
            return;
        zipped = file;
        // From here on the work is done on the unpacked database; zipped remembers the archive for
        // the packing at the end.
        file = archiver.databaseOf(zipped);
    }
    // Set only after the checks for an open estimate and the unpacking have passed. It receives
    // the name as picked, so an archive is remembered as the archive.
    chosenFileName = chosen.first().trimmed();
    if (!RepairAcceptsFileVersion(file))
        return;
    const RepairTarget target = DescribeRepairTarget(file);
    // A work file left from an earlier run would stand in the way of the compacted copy.
    QFile::remove(target.work);
    if (repair && target.estimate && !ApplyRepairOptions(file)) {
        ShowRepairStatus(5453);
        return;
    }
    bool done = false;
    {
        ui::BusyCursor busy;
        ShowRepairStatus(repair ? 5794 : 5129);
        // The swap runs only when the compacting succeeded. The block ends the busy cursor before
        // the closing question is asked.
        done = CompactIntoWorkFile(target, repair) && SwapRepairedFile(target);
    }
    if (done)
        ConcludeRepair(target, zipped, archiver);
    // Reached after success and after a failed compacting or swap, but not after the early returns
    // above.
    EmptyBufferMinuteTable();
    ShowRepairStatus(5453);
}

} // namespace

// The two conversion modes are answered before the guard is created, so the windows are not
// disabled for a mere message. The guard then lasts through the dialogs and questions of the run.
void RepairDatabaseFile(RepairMode mode, const RepairArchiver& archiver, QString& chosenFileName)
{
    if (mode == RepairMode::ConvertTo16Bits || mode == RepairMode::RebuildIn32Bits) {
        ui::MsgBox(Text(9781), ui::vbInformation);
        return;
    }
    RepairBusyWindows busy;
    RunRepair(mode == RepairMode::Repair, archiver, chosenFileName);
}

} // namespace database
