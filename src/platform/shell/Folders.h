// Where the program's folders are on this system. Every per-user folder lives
// under one root: $ZERADERU_HOME when set, else the XDG data location. The
// Windows facts the program's rules ask for (Windows and system folders,
// version) are answered here from the nearest Linux fact.
#pragma once

#include <QString>

namespace shell {

// Root of every per-user folder, with its trailing separator.
QString HomeRoot();

// Folder of the running program's resources (language file, default files),
// with its trailing separator: the executable's folder unless a test set one.
QString RunningProgramFolder();
void SetRunningProgramFolder(const QString& folder);

// Shell special folders the program asks for.
enum class SpecialFolder {
    AppData,          // the user's application data folder
    CommonDesktop,    // the all-users desktop
    Personal,         // the user's documents
};
// The folder's path without trailing separator, created when missing; empty when unknown.
QString FindSpecialFolder(SpecialFolder which);

// The "Windows folder" and "system folder" of the rules: folders under the root,
// with their trailing separator; the system folder's name contains "SYSTEM32".
QString WindowsFolder();
QString SystemFolder();
// The temporary folder of the program, with its trailing separator (created when
// missing); empty when none can be made.
QString TempPath();

// The Windows version the rules compare against (that of a current Windows).
struct WindowsVersionInfo {
    int major;
    int minor;
};
WindowsVersionInfo WindowsVersion();

// Makes sure `path` (a folder) exists; answers whether it does.
bool EnsureFolder(const QString& path);

// The permissions of a file this process creates: 0666 less its file mode mask.
unsigned NewFileMode();
// Gives the file at `path` the permissions of a file newly created; false on failure.
bool GiveNewFileMode(const QString& path);

// Renames `from` over `to`; false on failure. The space of the file it
// replaces is given back off the calling thread: on some file systems that
// takes a while for a large file.
bool ReplaceFile(const QString& from, const QString& to);

// `path` with a trailing "/" (an empty path stays empty).
QString WithSeparator(QString path);

// The short (8.3) form of a path: here file names have no other form, so the
// path itself.
QString ShortPath(const QString& path);

// The folder a drive letter of the rules stands for, with its trailing "/":
// HomeRoot() + "Drives/" + the letter in upper case (a link to a mounted file
// system, made by the user); empty for a character that is not a letter. The
// drive exists when that folder does.
QString DriveLetterRoot(QChar letter);

} // namespace shell
