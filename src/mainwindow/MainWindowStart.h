// The steps of the main window's load that work on files: the single-instance
// test and the hand-over file, the contrast colours, the model list, crash
// copies, the buffer database, the work files of the previous run, the launch
// counter and the macro tool labels.
#pragma once

#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
}

namespace mainwindow {

// Files of the settings folder (UserSettingsFolder).
inline constexpr char HandOverFileName[] = "MoreEstimate.TMP";
inline constexpr char InstanceLockName[] = "Zeraderu.lock";
// Marker in the names of the crash copies of unnamed estimates.
inline constexpr char TempEstimateMarker[] = "VirazevuTempFile";

// Takes the lock that marks this copy as the running one; false when another
// copy of the program holds it. The lock is held until the process ends.
bool TakeInstanceLock();
// Gives the lock back (for tests).
void ReleaseInstanceLock();

// The second copy's end: hands `commandLineFile` over through the hand-over
// file (or, without a file, shows texts 3159 and 5325), deletes BaseTemp.TMP
// from the temporary folder and ends the process.
[[noreturn]] void HandOverAndEnd(const QString& commandLineFile);

// The hand-over file as the running copy takes it: its first line, and the file
// deleted. Nothing when there is none; `unreadable` is set when it could not be read.
struct HandOver {
    bool present = false;
    bool unreadable = false;
    QString line;
};
HandOver ReadHandOverFile(bool keepFile = false);
void DeleteHandOverFile();

// The two contrast colours from the system's window-text colour (0xBBGGRR).
struct ContrastColorPair {
    qint32 protectedCell;
    qint32 lockedColumn;
};
ContrastColorPair ContrastColors(quint32 windowTextColor);

// DefaultEstimates.ini of the settings folder: copied from the temporary folder
// when only that one exists, or made from DefaultEstimateFile while the
// migration is pending; DefaultEstimatePending is cleared.
void MigrateModelList();

// Moves the crash copies of unnamed estimates ("*~.dvz" holding the marker) of
// the temporary folder into CacheRoot/RecoverTRV, at most four, recording them
// as recent files 4, 3, 2, 1; one information box names the first. A copy
// whose name RecoverTRV already holds is moved under a free name ("name
// (2).dvz"); a copy another holder has locked stays and is not counted.
void RecoverCrashCopies();

// Opens (or rebuilds) the buffer database into the main window's globals and
// deletes TRMINUTE.TMP. A buffer that another copy holds ends the process
// silently; other failures are reported and tried again up to three times,
// then the process ends with the last error.
void OpenBufferDatabaseWithRetries();
// Closes the buffer recordset and database, errors ignored.
void CloseBufferDatabase();

// Reads SavBuffr.TMP of the temporary folder into `buffer`; a file that cannot
// be read is reported and deleted.
void ReadSavedBufferSheet(sheet::Workbook& buffer);

// Deletes the work files of the previous run from the temporary folder; one
// that another copy holds ends the process after an error box.
void DeleteWorkFilesOfPreviousRun();

// Counts this start in StatLaunch.inf; true on every fourth start, when the
// file goes back to 1.
bool CountLaunch();

// Labels of ID_Macro1..ID_Macro10 from lines 2 to 11 of TRXLMacrMain2.INI
// (an empty text for an empty line or a missing file).
QStringList ReadMacroToolLabels();

// The files of the temporary folder matching "VirazevuTempFile~*.*", at most
// 501, deleted with errors ignored.
void DeleteTempEstimateFiles();

} // namespace mainwindow
