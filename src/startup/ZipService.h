// Every zipping and unzipping of the program: one file added per call to the
// archive named by ZipArchivePath, extraction of an archive into
// UnzippedFilePath, the error numbers of both sides turned into texts for the
// user, and the emptying of exchange folders. Nothing here shows a message:
// the caller gets the error text and decides.
#pragma once

#include <QString>

#include <functional>

namespace startup {

// Puts every option of the zip side back to its default (compression level 5).
void ResetZipOptions();

// Adds `filePath` to the archive G().ZipArchivePath (created when missing),
// under its name without folder, at compression level 5. Empty on success,
// else the error text.
QString ZipFilesToArchive(const QString& filePath);

// Extracts from `archivePath`: item -1 takes every file matching `fileMask`
// ("*.*", "*.DOC"...), item 0 the first file of the archive. Keep names: the
// files go into the folder G().UnzippedFilePath under their own names; else the
// file goes to exactly the path G().UnzippedFilePath. Every caller passes
// False for replace existing; an existing file is replaced by the archive's
// copy all the same, never before that copy is complete (the program's help
// pages are updated this way). Empty on success, else the error text.
QString UnzipArchive(const QString& archivePath, int item, bool replaceExisting, const QString& fileMask,
                     bool keepNames);

// Deletes the ordinary files of `folderPath` (the first 1001 by name), each
// database with its sidecars; a file another holder has locked (or a database
// one of whose sidecars is locked) stays, and other failures are ignored. An
// empty path deletes nothing.
void DeleteFolderFiles(const QString& folderPath);

// The texts of the zip side's and the unzip side's error numbers; empty for 0.
QString ZipErrorText(int code);
QString UnzipErrorText(int code);

// The main window's handlers of the runs of both sides (they show and move
// ProgressBar1): `progress` receives 0 before each run, then each percentage
// reached; `finished` follows each run, whatever its outcome.
void SetZipProgressHandler(std::function<void(int percent)> progress, std::function<void()> finished = {});

} // namespace startup
