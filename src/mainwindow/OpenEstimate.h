// The one way estimates enter the program: the main window's File commands
// that open a file. The user's file stays where it is and is held while the
// estimate is open; the window works on a copy in the cache folder whose path
// is recorded in the user's file, so that a run that ends abnormally is taken
// up again at the next open.
#pragma once

#include "estimatefile/EstimateFiles.h"

#include <QString>
#include <QtGlobal>

namespace mainwindow {

class MDITR;

// How the estimate being opened was made.
enum class NewEstimateKind {
    None,      // a file the user named
    FromModel, // a copy of a model just made by the New command
    Empty,     // an empty estimate just created by the New command
};

// The work folders under CacheRoot, their left-over files, and the free space
// of the cache drive (pruning the cache folders and asking when it is low).
// False when the command must end.
bool PrepareWorkFolders();

// The estimate file picked in the estimates list of the program-wide management database,
// "CANCELED" when the user gave up, or empty to open another way (also when the list is not
// offered, or when the database is missing: the user is told).
QString ChooseFromEstimatesList();

// File commands 2 (Open), 11..19 (FileToOpen) and 100 (the scribe import's
// estimate, the trimmed DialogReply).
void OpenEstimateFile(MDITR& frame, qint16 index, NewEstimateKind kind = NewEstimateKind::None);

// The end of every open and of an empty new estimate: the working copy of the
// user's file of `files` (the slot's EstimateFileNames file until then), the
// password, the window and the slot settled. `foundCopy` is the working copy
// the archive's record named, when it exists.
void SettleEstimate(MDITR& frame, int slot, NewEstimateKind kind, estimatefile::EstimateFiles files,
                    const QString& foundCopy);

// The busy state of the open cleared: OperationRunning, the estimate windows
// enabled again, the read-only mode.
void EndFileCommand(MDITR& frame);

// Gives the slot back (with the hold on its user's file), the status line at
// text 5453 and the default pointer, then EndFileCommand.
void ReleaseAndEnd(MDITR& frame, int slot);

// True when both paths name the same file once their extension letters are
// left out ("Job.DVZ" and "Job.DEV" of one folder).
bool SameFileBesidesExtension(const QString& a, const QString& b);

// The estimate slot whose file is `path` without its extension letters; -1 when none.
int SlotOfFileBesidesExtension(const QString& path);

} // namespace mainwindow
