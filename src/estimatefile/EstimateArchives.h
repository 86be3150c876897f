// Estimate archives (.DVZ): packing an estimate database into its archive and
// unpacking it again, and the full-name record through which the user's file
// names its working copy while the estimate is open (the archive's comment, or
// the text option "Full_Name_In_Cache" of a plain database).
#pragma once

#include <QString>
#include <QTime>

namespace estimatefile {

// Command words of PackOrUnpackEstimate.
inline const QString ZipCurrentFile = QStringLiteral("ZIPCURRENTFILE");
inline const QString KillArchive = QStringLiteral("KILLARCHIVE");
inline const QString DezipInCache = QStringLiteral("DEZIPINCACHE");

// Packs `database` when it ends with ".DEV", else unpacks `archive` (which
// must end with ".DVZ"; anything else is reported and fails, nothing done):
// - pack, empty word: X.DEV (and X.BAK beside it) into X.DVZ beside them;
//   X.DEV and X.BAK are deleted once the archive has been checked;
// - pack, ZIPCURRENTFILE: `database` into `archive`, kept; no backup member;
// - unpack, empty word: X.DEV and X.BAK beside the archive, which stays;
// - unpack, KILLARCHIVE: X.DEV (X.BAK when one was there) beside it, then the
//   archive is deleted;
// - unpack, DEZIPINCACHE: CacheCopyPath(archive); the archive stays.
// An archive is written under a temporary name beside it, checked by
// unpacking its members and comparing them with their sources, then renamed
// over the old one. Returns "" on success, "ERROR" after the failure has
// been reported.
QString PackOrUnpackEstimate(const QString& database, const QString& archive, const QString& word);

// Where DEZIPINCACHE unpacks `archive`: the cache folder, the archive's name
// with the extension ".DEV".
QString CacheCopyPath(const QString& archive);

// The name the open command gives a working copy in the cache folder: the
// user's file base name, "~", the seconds since midnight of `time` (moved on
// past a name an existing file holds), ".dev".
QString WorkingCopyPath(const QString& userFile, const QTime& time);

// The base name of a working copy's file name ("Devis~4521.dev" gives
// "Devis"); empty for any other name.
QString WorkingCopyBaseName(const QString& fileName);

// The archive a full-name record of `path` lives in: the .dvz beside it.
QString ArchiveOf(const QString& path);

// The file in the working-copy folder that holds the full-name record of the
// user's archive `archive`, named after its canonical path: the archive
// itself is never rewritten for it.
QString ArchiveRecordPath(const QString& archive);
// Whether `path` is such a record file.
bool IsArchiveRecord(const QString& path);

// Writes the full-name record of `path`: the record file of its archive when
// `isArchive` is true or the path ends with ".DVZ" (which sets `isArchive`;
// an empty text removes the file), else the text option "Full_Name_In_Cache"
// of the database (opened exclusively). `failed` is true when it could not
// be written.
void WriteFullNameInCache(const QString& path, const QString& text, bool& failed, bool& isArchive);

// The working copy recorded in `path` (from its archive's record file when
// `fromComment`, else from the comment of an archive recorded by an earlier
// run), when it names an existing file inside the cache folder; otherwise,
// and on any error, empty.
QString ReadFullNameInCache(const QString& path, bool fromComment);

// Empties the record of a plain database when it has one; errors ignored.
void ClearFullNameInCache(const QString& database);

} // namespace estimatefile
