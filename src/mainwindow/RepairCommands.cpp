/*
 * Runs the database repair on the chosen file, handing the repairer three callbacks through which
 * it unpacks, locates and packs archives.
 */
#include "mainwindow/RepairCommands.h"

#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "mainwindow/DispatchContext.h"
#include "mainwindow/Globals.h"

namespace mainwindow {

void RepairCommand(const Command& c, database::RepairMode mode)
{
    c.closeUndoPoint();
    database::RepairArchiver archiver;
    // An empty first argument, the database to pack, makes the shared tool unpack `archive`
    // instead.
    archiver.unpack = [](const QString& archive) {
        return estimatefile::PackOrUnpackEstimate(QString(), archive, QString());
    };
    // X.DVZ pairs with X.DEV beside it.
    archiver.databaseOf = [](const QString& archive) {
        return estimatefile::SiblingPath(archive, QStringLiteral(".DEV"));
    };
    archiver.packInto = [](const QString& file, const QString& archive) {
        return estimatefile::PackOrUnpackEstimate(file, archive, estimatefile::ZipCurrentFile);
    };
    database::RepairDatabaseFile(mode, archiver, G().ChosenFileName);
}

} // namespace mainwindow
