// The version upgrade of estimate files: the reading of a file's version and
// options before it opens, the chain of conversion steps that brings an older
// file up to the current format in place, the safety copy kept beside it and
// the compaction that precedes every conversion.
#pragma once

#include "database/Globals.h"
#include "platform/dao/Dao.h"

#include <QString>

namespace database {

// What ReadEstimateFileInfo finds in an estimate file.
struct EstimateFileInfo {
    bool openFailed = false;
    // "VersionIdentifier"; 0 when missing or when the first task cannot be
    // read; 501 for a 603 file whose Minute table is of the older layout.
    int version = 0;
    QString language; // "Last_Language_Used", "French" when absent
    // "QuotePassword" in its stored form (startup/PasswordHash.h): a salted
    // hash compared case-blind with PasswordMatches; empty when there is none.
    QString password;
};

// Reads the version, the language, the password and the damage mark of the
// estimate file at `path` (opened exclusively through TheWorkspace, closed
// again). Sets EstimateFileFlaggedInError; when the file is marked as damaged
// (and no other estimate is being read), marks the current estimate window
// and renames a backup file (".BAK") beside it to its dated name. A file that
// cannot be opened is reported (ReportEstimateOpenError) and gives openFailed,
// as does a damaged one (a stored version no program writes, no task table)
// and a backup that cannot be renamed (after its message).
EstimateFileInfo ReadEstimateFileInfo(const QString& path);

// Brings the estimate file at `path` up to the current format when it is
// older, after asking the user once, and tells whether the caller must not
// open it (true): it cannot be read, it is in another language (when
// `checkLanguage`), the user said No, a step failed, a step it needs does not
// exist (the user is told that the older file cannot be converted), or a newer
// program wrote it.
bool UpgradeEstimateFile(const QString& path, bool checkLanguage = false);

// The main window's status timer and first status panel, as the upgrade and
// its steps drive them; nothing happens while the window has not set them.
void SetUpgradeStatusTimer(bool running);
void ShowUpgradeStatus(const QString& text);

// The version a conversion step brings a file to; the upgrade records it
// after the step has succeeded (never lowering a higher version).
int VersionAfterStep(ConversionStepId step);

// The safety copy a conversion step makes before it changes the file: made by
// the first step that runs while `copyMade` is false, which then sets it.
// False when the user cancelled the copy (the step then fails).
bool EnsureEstimateReplica(const QString& path, bool& copyMade);

// Copies the estimate (SourceEstimateFile when set, else `path`) beside it
// under text 984 followed by a blank and its name. Returns true when the copy
// was cancelled or failed (after its message).
bool CreateEstimateReplica(const QString& path);

// Compacts the file in place through "TempFile001.tmp" in its folder, in the
// Jet 3.x format; every error is ignored and leaves the file as it was.
void CompactEstimateInPlace(const QString& path);

// What the engine's failure `number` means for the user's file, in French
// (the number itself for a failure without its own wording).
QString DatabaseFailureReason(int number);

// Reports an estimate file that cannot be opened: a warning for a file held
// exclusively by another user (3356), else an error box with the reason. The
// box names the user's file (the upgrade's source file, else the current
// estimate's), not the working copy at `path`.
void ReportEstimateOpenError(const QString& path, const dao::Error& error);

} // namespace database
