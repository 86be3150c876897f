// What every creator of a database file shares: tables described as data and
// made through the database layer, the new file itself, and the error box of
// a failed creation.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace database {

// A field of a schema. No field is required; text and memo fields accept the
// empty text unless allowZeroLength is cleared.
struct FieldSpec {
    FieldSpec(QString name, dao::DataType type, int size = 0, QVariant defaultValue = QVariant(),
              bool allowZeroLength = true)
        : name(std::move(name)), type(type), size(size), defaultValue(std::move(defaultValue)),
          allowZeroLength(allowZeroLength)
    {
    }

    QString name;
    dao::DataType type;
    int size;              // characters, for text fields
    QVariant defaultValue; // none when null; a text default is the text itself
    bool allowZeroLength;
};

// An index: its key fields in order, its flags.
struct IndexSpec {
    IndexSpec(QString name, QStringList fields, bool primary = false, bool unique = false)
        : name(std::move(name)), fields(std::move(fields)), primary(primary), unique(unique)
    {
    }

    QString name;
    QStringList fields;
    bool primary;
    bool unique;
};

struct TableSpec {
    QString name;
    std::vector<FieldSpec> fields;
    std::vector<IndexSpec> indexes;
};

// Fields named `prefix` followed by the numbers first..last written with
// `digits` digits ("Extended01"...), all of one type, size and default.
void AppendNumberedFields(std::vector<FieldSpec>& fields, const QString& prefix, int first, int last, int digits,
                          dao::DataType type, int size = 0, const QVariant& defaultValue = QVariant());

// Creates a field of `table` as `spec` gives it and appends it at the end.
void AppendField(const dao::TableDef& table, const FieldSpec& spec);
// The names of the fields of `table`, in their order.
QStringList FieldNames(const dao::Database& database, const QString& table);

// Creates the table with its fields in order, appends it, then creates and
// appends its indexes.
void AppendTable(const dao::Database& database, const TableSpec& table);
// Creates and appends indexes to an appended table.
void AppendIndexes(const dao::Database& database, const QString& table, const std::vector<IndexSpec>& indexes);

// A new database file with the program's locale, Jet 3.x format or, when
// `useJet3` is false, 2.x. Made in a workspace of its own, so that a pending
// transaction of the shared workspace never holds the new file's schema.
dao::Database CreateDatabaseFile(const QString& path, bool useJet3 = true);

// Keeps a Jet 2.x file under its backup name (text 984, a blank and its name,
// in its folder) and compacts it back to `path` as Jet 3.x. A failure is
// shown, the file being back at `path` as it was, and gives false.
bool ConvertToJet3(const QString& path);

// Makes a new database file at `path` and builds it with `build`, with the
// hourglass pointer. On an engine error shows the creation error box with
// `leadText`, closes the file (what was made stays in it) and returns true.
bool CreateDatabaseOrShowError(const QString& path, bool useJet3, int leadText,
                               const std::function<void(const dao::Database&)>& build);

// Makes a new database at `path` with `build`, replacing the file there: the
// new file is made beside it and renamed over it only once complete. A file
// that another holder has in use is left alone (3045).
void CreateDatabaseReplacing(const QString& path, const std::function<void(const dao::Database&)>& build);

// The error box of a failed creation (error icon, no title): text `leadText`,
// a blank, the path, a blank, text 4925, a line break, text 6681, two line
// breaks, text 2536 with the error number in six digits, a line break and the
// engine's description.
void ShowCreationErrorBox(int leadText, const QString& path, const dao::Error& error);

// Whether one of the engine errors noted is among `numbers`.
bool AnyErrorAmong(const std::vector<int>& errors, std::initializer_list<int> numbers);

} // namespace database
