// The files of one open estimate, named once when it is created or opened and
// carried through its save, Save As and close: the user's file (a .DVZ archive
// or a .DEV database, its name as the user gave it, which is also the file the
// estimate holds locked), the working copy the window has open in the cache
// folder, and the files named after them (the archive's unpacked copy, the
// record naming the working copy, recovery, last-save and dated copies).
#pragma once

#include <QString>

class QDateTime;
class QTime;

namespace estimatefile {

enum class EstimateKind { Database, Archive };

class EstimateFiles {
public:
    EstimateFiles() = default;
    // `userFile` trimmed, its name and letter case kept.
    EstimateFiles(const QString& userFile, EstimateKind kind);
    // The kind told by the name: ".DVZ" in any case is an archive, any other
    // name a database.
    static EstimateFiles Of(const QString& userFile);

    const QString& UserFile() const { return user_; }
    EstimateKind Kind() const { return kind_; }
    bool IsArchive() const { return kind_ == EstimateKind::Archive; }

    // The copy the window works on; empty until the open has made one.
    const QString& WorkingCopy() const { return working_; }
    EstimateFiles WithWorkingCopy(const QString& working) const;
    // The database the window has open: the working copy, else the user's file.
    QString Database() const;
    // True when the window works on a copy of the user's file.
    bool WorkedOnAsCopy() const;

    // Where an archive is unpacked in the cache folder: its base name, ".DEV".
    QString CacheCopy() const;
    // A new working copy's name: the base name, "~", the seconds since
    // midnight of `time` (moved on past a name an existing file holds), ".dev".
    QString NewWorkingCopy(const QTime& time) const;
    // The file holding the record of the working copy: for an archive a file
    // of the cache folder named after the archive's canonical path (the
    // archive itself is never rewritten for it); for a database the database.
    QString Record() const;
    // The recovery copy: the base name, text 2519, "dd-MM-yyyy,hh-mm-ss" of
    // `when`, the extension upper-cased.
    QString RecoveryCopy(const QDateTime& when) const;
    // The dated archive a save at `when` writes in the last-save folder.
    QString LastSaveArchive(const QDateTime& when) const;
    // The working copy's name kept at close: beside it, after the user's file,
    // text 487 (closed unsaved) or 486 and the date and time of `when`.
    QString DatedCopy(bool refused, const QDateTime& when) const;
    // The temporary name beside the user's file of the file that replaces it.
    QString Replacement() const;
    // The same estimate saved as the archive beside its database (an existing
    // file's letter case kept), on the same working copy.
    EstimateFiles AsArchive() const;

    friend bool operator==(const EstimateFiles&, const EstimateFiles&) = default;

private:
    QString user_;
    EstimateKind kind_ = EstimateKind::Database;
    QString working_;
};

// The slot's entries of the program-wide slot arrays the other features read
// (EstimateFileNames, EstimateOriginalFileNames, EstimateIsZipped): they are
// written from the estimate's files here and nowhere else.
void PublishSlotFiles(int slot, const EstimateFiles& files);

} // namespace estimatefile
