/*
 * Derives the file names of one estimate from two stored paths, the user's file and the working
 * copy, together with the archive-or-database kind. The methods only compute names and at most
 * look at the disk; they do not create, move or delete files. An object is not changed by its own
 * methods: WithWorkingCopy and AsArchive return new values. PublishSlotFiles then copies the
 * result into the program-wide slot arrays.
 */
#include "estimatefile/EstimateFiles.h"

#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTime>

namespace estimatefile {

using startup::Text;

namespace {

QString BaseName(const QString& file)
{
    // Only the last extension is dropped: "House.v2.dvz" gives "House.v2".
    return QFileInfo(file).completeBaseName();
}

} // namespace

EstimateFiles::EstimateFiles(const QString& userFile, EstimateKind kind) : user_(userFile.trimmed()), kind_(kind)
{
}

EstimateFiles EstimateFiles::Of(const QString& userFile)
{
    return {userFile, HasExtension(userFile, QStringLiteral(".DVZ")) ? EstimateKind::Archive : EstimateKind::Database};
}

EstimateFiles EstimateFiles::WithWorkingCopy(const QString& working) const
{
    EstimateFiles files = *this;
    files.working_ = working;
    return files;
}

QString EstimateFiles::Database() const
{
    return working_.isEmpty() ? user_ : working_;
}

bool EstimateFiles::WorkedOnAsCopy() const
{
    // Compared as files and not as text, so two spellings of one path do not count as a copy.
    return !user_.isEmpty() && !working_.isEmpty() && !SameFile(user_, working_);
}

QString EstimateFiles::CacheCopy() const
{
    return CacheFolderPath(CacheFolderWorking) + BaseName(user_) + QStringLiteral(".DEV");
}

QString EstimateFiles::NewWorkingCopy(const QTime& time) const
{
    // At 10:00:05.400 the name for "House.dvz" is "House~36005.dev", from 36005.4 rounded; if that
    // file exists, 36006 is tried next. The name is not reserved, so the caller has to create the
    // file.
    const QString stem = CacheFolderPath(CacheFolderWorking) + BaseName(user_) + QLatin1Char('~');
    // A copy made by an earlier open within the same second keeps its name.
    for (int seconds = qRound(time.msecsSinceStartOfDay() / 1000.0);; ++seconds) {
        const QString path = stem + QString::number(seconds) + QStringLiteral(".dev");
        if (!QFileInfo::exists(path))
            return path;
    }
}

QString EstimateFiles::Record() const
{
    return IsArchive() ? ArchiveRecordPath(user_) : user_;
}

QString EstimateFiles::RecoveryCopy(const QDateTime& when) const
{
    // The time is written with hyphens because Windows does not allow colons in file names.
    return CacheFolderPath(CacheFolderRecovery) + BaseName(user_) + startup::Space + Text(2519) + startup::Space +
           when.toString(QStringLiteral("dd-MM-yyyy,hh-mm-ss")) + QLatin1Char('.') + QFileInfo(user_).suffix().toUpper();
}

QString EstimateFiles::LastSaveArchive(const QDateTime& when) const
{
    return CacheFolderPath(CacheFolderLastSave) + BaseName(user_) + QLatin1Char(' ') + Text(5904) + QLatin1Char(' ') +
           when.toString(QStringLiteral("dd-MM-yyyy hh.mm.ss")) + QStringLiteral(".dvz");
}

QString EstimateFiles::DatedCopy(bool refused, const QDateTime& when) const
{
    const QString name = QFileInfo(user_).fileName() + QLatin1Char(' ') + Text(refused ? 487 : 486) +
                         QLatin1Char(' ') + when.toString(QStringLiteral("dd-MM-yy")) + QLatin1Char(' ') + Text(765) +
                         QLatin1Char(' ') + when.toString(QStringLiteral("hh-mm-ss")) + QStringLiteral(").DEV");
    // Needs a working copy, whose folder is used here; KeepDatedCopy makes sure that the file
    // exists before it asks for this name.
    return QFileInfo(working_).absolutePath() + QLatin1Char('/') + name;
}

QString EstimateFiles::Replacement() const
{
    // Cuts exactly four characters, so the user's file has to end in a dot and three letters:
    // "House.dvz" gives "House.trt".
    return user_.left(user_.size() - 4) + QStringLiteral(".trt");
}

EstimateFiles EstimateFiles::AsArchive() const
{
    return EstimateFiles(SiblingPath(user_, QStringLiteral(".DVZ")), EstimateKind::Archive).WithWorkingCopy(working_);
}

// A slot outside the arrays is ignored. The original name and the zipped flag are filled only when
// a copy is in use; an estimate opened directly has just its own path in EstimateFileNames.
// Default files clear all three entries, as CloseEstimate needs.
void PublishSlotFiles(int slot, const EstimateFiles& files)
{
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    if (slot < 0 || slot >= e.slotCount())
        return;
    const std::size_t s = startup::SlotIndex(slot);
    const bool copy = files.WorkedOnAsCopy();
    e.EstimateFileNames[s] = files.Database();
    e.EstimateOriginalFileNames[s] = copy ? files.UserFile() : QString();
    e.EstimateIsZipped[s] = copy && files.IsArchive();
}

} // namespace estimatefile
