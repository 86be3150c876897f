// Saving an estimate: the window's state and settings go into its working
// copy in the cache folder, then the working copy is packed into a dated
// last-save archive and put in place of the user's file (written under a
// temporary name beside it, checked, renamed over it). Also the save under
// another name, and the hold kept on the user's file while it is open.
#pragma once

#include "estimatefile/EnvironSheets.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/dao/Dao.h"
#include "platform/shell/FileLock.h"
#include "startup/WindowSlots.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace estimatefile {

// What the save and the close need of an estimate window.
class EstimateFileWindow {
public:
    virtual ~EstimateFileWindow() = default;

    virtual startup::EstimateWindowBase& Base() = 0; // slot, read-only flag, view switch, focus
    virtual QWidget* Widget() = 0;                   // caption and width
    virtual EstimateOptions& WindowOptions() = 0;
    virtual EstimateWindowLink OptionsLink() = 0;
    virtual EnvironStoreWindow EnvironStore() = 0;
    virtual bool& NeedToSaveFlag() = 0;
    virtual bool& AddAMessageToSaveFlag() = 0;
    virtual bool& QuittingFlag() = 0;
    virtual QDateTime& LastSaveTimeValue() = 0;
    // The estimate's files; a Save As replaces them.
    virtual EstimateFiles& SessionFiles() = 0;
    // The open estimate database (the working copy).
    virtual dao::Database EstimateDatabase() = 0;
    // true closes the task recordsets and the database, remembering the
    // current task; false reopens the slot's working copy and that task.
    virtual void SaveRestoreContext(bool close) = 0;
    // Closes every recordset and the database for good (errors ignored).
    virtual void CloseDatabaseForQuit() = 0;
    // The task at screen position `position` has sub-tasks and is collapsed.
    virtual bool IsTaskCollapsed(int position) const = 0;
    // Number of nodes of the task tree.
    virtual int TaskNodeCount() const = 0;
    // Records the estimate into its quotation (automatic when `requested` is false); a
    // window without quotation management records nothing.
    virtual void RecordToManagement(bool /*requested*/) {}
    // Quotation management on the estimate, once a save is over.
    virtual void OpenQuotationManagement() {}
};

// The repair command's reindex after its save, answered by the part that keys the tasks
// (the transposition of the lowest tasks ends with it too).
class EstimateRepair {
public:
    virtual ~EstimateRepair() = default;
    // Every task key rebuilt from the tree, then the tree and the workbook.
    virtual void ReindexAfterRepair() = 0;
};

// What follows a save under another name, answered by the progress statements' part.
class SaveAsFollower {
public:
    virtual ~SaveAsFollower() = default;
    // The estimate variables read again (the sheets name the new file) and a progress
    // statement's values carried into its new period.
    virtual void AfterSaveUnderNewName() = 0;
};

// Program-wide flags of the save.
struct SaveFlags {
    bool SaveByCommand = false; // repair and optimise: compact the working copy
    bool ReindexOnSave = false; // repair: reindex after the save
    bool SaveCompleted = false; // the last save was a plain save that ran to its end
};
SaveFlags& Saving();

// The hold on a user's file while its estimate is open (an archive or a
// plain database): a shared advisory lock, taken only when no other holder
// has the file, so that two copies of the program never both get one file.
// TakeUserFileLock takes it into `lock`; false (nothing held) when another
// holder has the file or it cannot be opened.
bool TakeUserFileLock(shell::FileLock& lock, const QString& path);

// The slot's hold on the user's file of `files`. True when the slot holds it
// (already, or taken now); a hold of the slot on another file goes only once
// the new one is taken.
bool HoldUserFile(int slot, const EstimateFiles& files);
// Makes `lock` (taken before the slot was) the slot's hold.
void KeepUserFileHold(int slot, shell::FileLock&& lock, bool archive);
void ReleaseUserFile(int slot);
bool IsUserFileHeld(int slot);

// Runs `step`, which opens the slot's held plain database exclusively (the
// database layer's own lock, which the hold would refuse, keeps it meanwhile):
// the hold is let go for it and taken again after; an archive's hold stays,
// and without a hold the step just runs. False when the hold cannot be taken
// again: another holder took the file meanwhile.
bool LendHeldDatabase(int slot, const std::function<void()>& step);

// Writes `text` as the full-name record of the user's file of `files`. When
// the slot holds it, it stays held: an archive's record is kept apart (the
// archive is not rewritten); a plain database is lent for the write.
// False when it could not be written.
bool WriteUserFileRecord(int slot, const EstimateFiles& files, const QString& text);

// Saves the estimate of `window`. Plain save: `saveUnderNewName` false and
// `newFileName` empty. Under another name: true and the chosen path; the same
// name as the user's file turns the call into a plain save (both arguments
// are changed). `saveFailed` is true when the save was refused, cancelled or
// failed; every failure has been reported, the user's previous file is intact
// and was held throughout.
void SaveEstimate(EstimateFileWindow& window, bool& saveUnderNewName, QString& newFileName, bool& saveFailed);

// A plain save; true when saved.
bool SaveEstimatePlain(EstimateFileWindow& window);

} // namespace estimatefile
