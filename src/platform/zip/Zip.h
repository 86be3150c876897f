// Zip archives: one file added per call, the archive comment written without
// recompressing the members, extraction by file mask into a folder or of one
// file to an exact path. Every call answers 0 or a numbered error: the zip side
// (writing archives) and the unzip side (reading them) each have their numbers.
//
// An archive is never written in place: the new archive goes to a temporary
// file beside it, is flushed to disk and renamed over the old one, so a failed
// write leaves the old archive as it was. A rename gives the archive a new
// file: a lock held on the old one does not carry over to it. An extraction
// writes every file under a temporary name beside it and renames them all
// into place only once each is complete, so a failed extraction leaves
// nothing behind.
//
// One run at a time: a call made while another runs (from its progress
// callback) fails with ZipBusy or UnzipBusy.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace zip {

// Numbers of the zip side: adding a file, writing the archive comment.
enum ZipCode : int {
    ZipOk = 0,
    ZipBusy = 1,                 // another run is under way
    ZipUnexpectedEnd = 2,        // the existing archive ends too early (truncated)
    ZipStructureInvalid = 3,     // the existing archive is damaged or is no zip archive
    ZipNoArchiveName = 4,        // the archive name is empty or names a folder
    ZipArchiveFolderMissing = 5, // the archive's folder does not exist
    ZipNoFileName = 6,           // no file to add was given
    ZipFileNotFound = 7,         // the file to add does not exist
    ZipFileNotOrdinary = 8,      // the file to add is a folder, a device...
    ZipFileUnreadable = 9,       // the file to add cannot be read
    ZipFileIsArchive = 10,       // the file to add is the archive itself
    ZipArchiveUnreadable = 11,   // the existing archive cannot be read
    ZipMultiDisk = 12,           // the archive spans several disks
    ZipCannotWrite = 13,         // the new archive cannot be created (folder or archive write-protected)
    ZipWriteError = 14,          // writing the new archive failed (disk full...); the old one is kept
    ZipCannotReplace = 15,       // the new archive could not take the old one's place; the old one is kept
    ZipCompressionError = 16,    // the compressor failed
    ZipOutOfMemory = 17,
    ZipArchiveNotFound = 18, // the archive whose comment is to be written does not exist
    ZipCommentTooLong = 19,  // a comment holds at most 65,535 bytes
    ZipArchiveEmpty = 20,    // the archive holds no file: a comment alone makes no archive
    ZipInternalError = 21,   // any other failure of the zip library
};

// Numbers of the unzip side: listing, reading the comment, extracting.
enum UnzipCode : int {
    UnzipOk = 0,
    UnzipBusy = 1,              // another run is under way
    UnzipUnexpectedEnd = 2,     // the archive ends too early (truncated)
    UnzipStructureInvalid = 3,  // the archive is damaged or is no zip archive
    UnzipArchiveNotFound = 4,   // the archive does not exist
    UnzipArchiveUnreadable = 5, // the archive cannot be opened or read
    UnzipOutOfMemory = 6,
    UnzipMultiDisk = 7,            // the archive spans several disks
    UnzipNoArchiveName = 8,        // no archive name was given
    UnzipNoMatch = 9,              // no file of the archive matches the mask
    UnzipInternalError = 10,       // any other failure of the zip library
    UnzipCannotCreateFile = 11,    // an extracted file cannot be created
    UnzipDamagedData = 25,         // a member's data is damaged (check sum, compressed data)
    UnzipUnsupportedMethod = 28,   // a member uses a compression method not supported
    UnzipEncrypted = 29,           // a member is encrypted
    UnzipNoMask = 39,              // no file mask was given
    UnzipUnsafePath = 40,          // a member would land outside the destination folder
    UnzipLinkRefused = 41,         // a member is a symbolic link
    UnzipInvalidName = 42,         // a member's name cannot be a file name
    UnzipCannotCreateFolder = 44,  // the destination folder (or a sub-folder) cannot be created
    UnzipWriteError = 45,          // writing an extracted file failed (disk full...)
    UnzipCannotReplace = 46,       // an existing file could not be replaced
    UnzipDestinationIsFolder = 47, // a file's destination is an existing folder
    UnzipArchiveEmpty = 48,        // the archive holds no file
    UnzipNoSuchItem = 49,          // the archive has no file of that number
    UnzipNoDestination = 50,       // no destination was given
    UnzipTooLarge = 51,            // the files would pass the extraction limit
};

// An extraction writes at most MaxExpansionRatio times the archive's size
// (MinExtractionLimit for a small archive), and never more than the free space
// of the destination's file system: deflate packs up to a thousand bytes into
// one, so a small archive could otherwise fill the disk.
inline constexpr qint64 MaxExpansionRatio = 200;
inline constexpr qint64 MinExtractionLimit = qint64(32) << 20;

// Receives each whole percentage a run reaches, in increasing order.
using Progress = std::function<void(int percent)>;

struct AddOptions {
    int compressionLevel = 5; // deflate level, 1 (fastest) to 9 (smallest)
    QString fileComment;      // stored with the added member; none when empty
    Progress progress;
};

// Adds `file` to `archive` (created when missing) under its name without its
// folder. A member of the same name (compared case-blind) is replaced; the other
// members are copied unchanged. Returns a ZipCode.
int AddFile(const QString& archive, const QString& file, const AddOptions& options = {});

// Makes `comment` the comment of the existing `archive`; an empty comment
// removes it. The members are copied as they are, not recompressed. Returns a
// ZipCode.
int SetComment(const QString& archive, const QString& comment);

// The comment of `archive` (empty when it has none). Returns an UnzipCode.
int ReadComment(const QString& archive, QString& comment);

struct Entry {
    QString name; // as stored, with "/" between folders
    qint64 size = 0;
    qint64 compressedSize = 0;
    QDateTime modified;
    bool isFolder = false;
};

// The members of `archive`, in archive order. Returns an UnzipCode.
int List(const QString& archive, QList<Entry>& entries);

struct ExtractOptions {
    // Windows file mask matched case-blind against each file's name without its
    // folder: "*" any run of characters, "?" one character; "*.*" matches every name.
    QString mask = QStringLiteral("*.*");
    // -1: every file matching the mask; n >= 0: the n-th file of the archive
    // (folder entries not counted), when it matches the mask.
    int item = -1;
    Progress progress;
};

// Extracts the chosen files into `folder` (created when missing) under their
// own names and sub-folders. Existing files are replaced. Member names that are
// absolute or contain "..", symbolic links, paths that would pass through a
// link inside the folder, a file that another member needs as a folder, and
// files past the extraction limit are refused before anything is written; a
// member holding more data than the archive declares is damaged. Returns an
// UnzipCode.
int ExtractToFolder(const QString& archive, const QString& folder, const ExtractOptions& options = {});

// Writes the first chosen file to exactly `path` (an existing file is
// replaced), whatever its name in the archive, under the same limit and
// checks. Returns an UnzipCode.
int ExtractToFile(const QString& archive, const QString& path, const ExtractOptions& options = {});

// True when `name` matches the Windows file mask (see ExtractOptions::mask).
bool MaskMatches(const QString& name, const QString& mask);

} // namespace zip
