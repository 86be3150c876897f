// Compaction of a base file with a dated copy of the former file kept beside
// it: the base is prepared (for example cleaned of duplicates) under its
// compacted into "Last compacted.<ext>", the copy prepared (for example
// cleaned of duplicates) under its exclusive open, then the former file takes
// its dated name, untouched, and the compacted file the base's name. Nothing
// is renamed unless the compaction succeeded, and no file another holder has
// open is renamed.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace dao {
class Database;
}

namespace database {

struct CompactionOutcome {
    // The step that failed, Done when all went through.
    enum Step { Done, Open, RemovePrevious, Compact, DatedName, FinalName };
    Step failed = Done;
    int error = 0; // the engine's error number of an Open or Compact failure
    QString description;
    QString compacted;  // "Last compacted.<ext>" in the base's folder
    QString datedCopy;  // the former file's dated name
    qint64 oldSize = 0; // bytes
    qint64 newSize = 0;
    // The room gained, in percent of the former size.
    double gain() const { return oldSize > 0 ? double(oldSize - newSize) / double(oldSize) * 100.0 : 0.0; }
};

// The dated name of the copy of `path` made at `when`: its folder, text 984,
// its file name, text 1197, the date "dd.mm.yyyy hh.nn.ss", a dot and the
// last three characters of the path.
QString DatedCopyPath(const QString& path, const QDateTime& when);

// Compacts the base at `path`, which no window may hold open. `prepare` runs
// on the compacted copy inside one transaction and says whether it changed
// it (the copy is then compacted again); a dao::Error it throws fails the
// Compact step with the base unchanged.
CompactionOutcome CompactWithDatedCopy(const QString& path, const QDateTime& when,
                                       const std::function<bool(const dao::Database&)>& prepare = {});

} // namespace database
