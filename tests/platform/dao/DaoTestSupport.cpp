/*
 * Builds test databases through the engine's own objects and reads them back through a separate
 * SQLite connection, so a test can compare what the engine says with what the file holds. Tables
 * are described by lists of specs, turned into one definition and added to the database in a
 * single last step. Both sides find a file by its bare name under the test's home when the caller
 * goes through PathOf. The direct reader reports its problems as test failures and returns an
 * invalid value.
 */
#include "DaoTestSupport.h"

#include "TestSupport.h"

#include "platform/dao/SqlFunctions.h"

#include <sqlite3.h>

#include <QFile>

#include <gtest/gtest.h>

namespace daotest {

QString PathOf(const QString& fileName)
{
    return testsupport::Home() + fileName;
}

dao::Database NewDatabase(const QString& fileName, dao::Workspace workspace)
{
    return workspace.CreateDatabase(PathOf(fileName), dao::dbLangGeneral, dao::dbVersion30);
}

void MakeTable(const dao::Database& database, const QString& name, std::initializer_list<FieldSpec> fields,
               std::initializer_list<IndexSpec> indexes)
{
    dao::TableDef table = database.CreateTableDef(name);
    for (const FieldSpec& spec : fields) {
        dao::Field field = table.CreateField(spec.name, spec.type, spec.size);
        field.setAllowZeroLength(spec.allowZeroLength);
        // An invalid variant means no default at all; 0, false and "" are valid and do get set.
        if (spec.defaultValue.isValid())
            field.setDefaultValue(spec.defaultValue);
        table.Fields().Append(field);
    }
    // Indexes name their fields, so they follow them in the definition.
    for (const IndexSpec& spec : indexes) {
        dao::Index index = table.CreateIndex(spec.name);
        index.setUnique(spec.unique);
        index.setPrimary(spec.primary);
        for (const QString& field : spec.fields)
            index.Fields().Append(index.CreateField(field));
        table.Indexes().Append(index);
    }
    // Last, once the definition has all its fields and indexes.
    database.TableDefs().Append(table);
}

void MakeMinuteTable(const dao::Database& database)
{
    MakeTable(database, "Minute",
              {{"TaskIndex", dao::dbText, 16, QVariant(), false},
               {"LineNumber", dao::dbLong, 0, 0},
               {"Description", dao::dbText, 250, ""},
               {"Quantity", dao::dbDouble, 0, 0},
               {"Kind", dao::dbInteger, 0, 0},
               {"Flag", dao::dbBoolean, 0, false}},
              {{"IndexOnTaskAndLine", {"TaskIndex", "LineNumber"}, true}});
}

QVariant RawValue(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QVariant result;
    // Read-only, so that looking at a file cannot change it.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << qPrintable(path);
        // SQLite can hand back a handle even when opening fails, and it must be closed too.
        sqlite3_close(db);
        return result;
    }
    // SQL functions belong to one connection, so this new one needs its own registration.
    dao::RegisterSqlFunctions(db);
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
    } else if (sqlite3_step(statement) == SQLITE_ROW) {
        // NULL and a query without rows both leave the result invalid; a blob is read as text.
        switch (sqlite3_column_type(statement, 0)) {
        case SQLITE_INTEGER: result = qint64(sqlite3_column_int64(statement, 0)); break;
        case SQLITE_FLOAT: result = sqlite3_column_double(statement, 0); break;
        case SQLITE_NULL: break;
        default: result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))); break;
        }
    }
    // Before the close, which SQLite refuses while a statement is still alive.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

} // namespace daotest
