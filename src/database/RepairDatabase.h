// The repair and optimise tool of estimate and base files: the chosen file is
// compacted into "TRREPAIR.TMP" beside it, which then takes its name while the
// file is kept beside it under a dated backup name. A repair of an estimate
// first offers to empty its stored workbooks (RepairMe).
#pragma once

#include <QString>

#include <functional>

namespace database {

// The tool's modes, as the main window's commands pass them.
enum class RepairMode { Repair = 1, Optimise = 2, ConvertTo16Bits = 3, RebuildIn32Bits = 4 };

// What the tool needs of the estimate archives (.DVZ), each giving "" or the
// error text: unpack an archive beside itself, the database it unpacks to,
// and pack a file alone into a given archive (the file is kept).
struct RepairArchiver {
    std::function<QString(const QString& archive)> unpack;
    std::function<QString(const QString& archive)> databaseOf;
    std::function<QString(const QString& file, const QString& archive)> packInto;
};

// Runs the tool in `mode` on a file the user picks; `chosenFileName` (the main
// window's last choice) gives the dialog's start folder and receives the
// choice. The two conversions to the old formats only tell the user that our
// SQLite files need none.
void RepairDatabaseFile(RepairMode mode, const RepairArchiver& archiver, QString& chosenFileName);

} // namespace database
