// Estimate archives (.DVZ): packing an estimate database into its archive and
// unpacking it again, and the full-name record through which the user's file
// names its working copy while the estimate is open (the archive's comment, or
// the text option "Full_Name_In_Cache" of a plain database).
#pragma once

#include <QString>

namespace estimatefile {

class EstimateFiles;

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
// - unpack, DEZIPINCACHE: the archive's cache copy (EstimateFiles); the archive stays.
// An archive is written under a temporary name beside it, checked by
// unpacking its members and comparing them with their sources, then renamed
// over the old one. Returns "" on success, "ERROR" after the failure has
// been reported.
QString PackOrUnpackEstimate(const QString& database, const QString& archive, const QString& word);

// Unpacks the estimate database of `archive` to exactly `target`, a copy of its own that
// no open estimate works on (an existing file there is replaced). Returns "" on success,
// "ERROR" after the failure has been reported.
QString UnpackEstimateCopy(const QString& archive, const QString& target);

// The base name of a working copy's file name ("Devis~4521.dev" gives
// "Devis"); empty for any other name.
QString WorkingCopyBaseName(const QString& fileName);

// The file in the working-copy folder that holds the full-name record of the
// user's archive `archive`, named after its canonical path: the archive
// itself is never rewritten for it.
QString ArchiveRecordPath(const QString& archive);
// Whether `path` is such a record file.
bool IsArchiveRecord(const QString& path);

// Writes the full-name record of the user's file of `files`: an archive's
// record file (an empty text removes it), else the text option
// "Full_Name_In_Cache" of the database (opened exclusively). `failed` is true
// when it could not be written.
void WriteFullNameInCache(const EstimateFiles& files, const QString& text, bool& failed);

// The working copy recorded for the user's file of `files` (an archive's
// record file, else the comment of an archive recorded by an earlier run; a
// database's text option), when it names an existing file inside the cache
// folder; otherwise, and on any error, empty.
QString ReadFullNameInCache(const EstimateFiles& files);

// Empties the record of a plain database when it has one; errors ignored.
void ClearFullNameInCache(const QString& database);

} // namespace estimatefile
