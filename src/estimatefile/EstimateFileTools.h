// Small file routines shared by the estimate-file code and the main window's
// commands: the data-file delete command, the temporary-folder test, a copy
// that shows a status text, a silent delete, and the path helpers the archive
// and cache code use (sibling files, same-file test, open-estimate test).
#pragma once

#include "startup/TextFiles.h"

#include <QString>

#include <functional>

namespace estimatefile {

// What the file routines show on the main window: panel 1 of its status bar
// and its status timer Timer1. Set by the main window; unset hooks do nothing.
struct MainWindowStatus {
    std::function<QString()> PanelText;
    std::function<void(const QString&)> SetPanelText;
    std::function<bool()> TimerEnabled;
    std::function<void(bool)> SetTimerEnabled;
};
MainWindowStatus& StatusHooks();

// The main window's first status panel: shows `text` and lets events run; its text.
void ShowStatusPanel(const QString& text);
QString StatusPanelText();

// A notice in panel 1 that neither the end of the tool command giving it nor
// the status timer blanks: StatusNoticeShown is true while the panel shows the
// notice given since the last ForgetStatusNotice.
void ShowStatusNotice(const QString& text);
bool StatusNoticeShown();
void ForgetStatusNotice();

// Shows `text` in panel 1 with the status timer off for the object's life;
// at the end the panel shows one blank and the timer gets its state back.
class StatusText {
public:
    explicit StatusText(const QString& text);
    ~StatusText();
    StatusText(const StatusText&) = delete;
    StatusText& operator=(const StatusText&) = delete;

private:
    bool timerWasEnabled_ = false;
};

// The file chosen last by the delete, compress and decompress commands.
QString& LastFileToolChoice();

// Where the file dialogs of estimate files start: the local estimates folder
// when one is set, else EstimatesFolder unless it is the temporary folder.
QString EstimateDialogFolder();

// Makes the folder of `file` the estimates folder (EstimatesFolder), where the
// file dialogs start; a file of the temporary folder (a new estimate never
// saved, a sample's copy) leaves the estimates folder as it was.
void TakeEstimatesFolderOf(const QString& file);

// The tool "ID_KillDvOrBs": asks for a file, refuses an estimate open in a
// window, asks for confirmation and deletes it. True when a file was deleted.
bool DeleteChosenDataFile();

// The tool "ID_Importerscribe": asks for a scribe exchange file with the
// estimate windows disabled and runs `importWindow` with its path in
// DialogReply. True when the window answered a new estimate's path there
// (anything but "CANCELED"), for the caller to open it.
bool ImportScribeFile(const std::function<void()>& importWindow);

// True when the active estimate's file lies in the temporary folder or one of
// its sub-folders (also when it cannot be told).
bool IsEstimateInTempFolder();

// Copies `source` to `target` through a temporary name beside the target
// while panel 1 shows text 2258 with the status timer off; a target another
// holder has locked is not replaced. On failure `failure` says why, the
// target is as it was, and the panel is left as it is for the caller's own
// report; the timer runs again either way.
bool CopyFileWithStatus(const QString& source, const QString& target, startup::FileFailure* failure = nullptr);

// The same copy without the status text.
bool CopyFileChecked(const QString& source, const QString& target, startup::FileFailure* failure = nullptr);

// Deletes the file when present; never reports, never deletes a file another
// holder has locked.
void DeleteFileSilently(const QString& path);

// True when both paths name the same file (canonical paths when the files
// exist, else cleaned absolute paths).
bool SameFile(const QString& a, const QString& b);

// True when `path` is the file of an open estimate (the user's file or its
// working copy).
bool IsOpenEstimateFile(const QString& path);

// The file beside `path` with the same base name and `extension` (".BAK"):
// an existing file whose extension matches case-blind, else the extension in
// the case of `path`'s own extension.
QString SiblingPath(const QString& path, const QString& extension);

// True when the path ends with `extension` (".DEV"), case-blind.
bool HasExtension(const QString& path, const QString& extension);

// The trimmed path with `extension` (".dvz") in place of a final ".DEV" or
// ".DVZ" (case-blind), or added when it has neither; a path already ending in
// `extension` in any case is kept as it is; nothing else of the name is cut.
QString WithEstimateExtension(const QString& path, const QString& extension);

} // namespace estimatefile
