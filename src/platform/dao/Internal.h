// The objects behind the handles of Dao.h.
#pragma once

#include "platform/dao/Connection.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Schema.h"

#include <QHash>

#include <memory>
#include <vector>

namespace dao::detail {

class RecordsetImpl;

struct WorkspaceImpl {
    QString name;
    int level = 0;        // open transactions
    bool journal = false; // an undo journal is kept
    // One connection per file (canonical path) and workspace.
    QHash<QString, std::weak_ptr<Connection>> connections;
    std::vector<std::weak_ptr<DatabaseImpl>> databases;
};

struct DatabaseImpl {
    std::shared_ptr<Connection> connection;
    std::weak_ptr<WorkspaceImpl> workspace;
    QString name;
    bool readOnly = false;
    bool closed = false;
    qint64 recordsAffected = 0;
    std::vector<std::weak_ptr<RecordsetImpl>> recordsets;

    ~DatabaseImpl() { close(); }
    // The open connection, or 3420.
    Connection& conn() const;
    void requireWritable() const;
    void close();
};

// A field definition: of a table definition not yet appended, of an index, or
// the view of a field of an appended table (`table` set).
struct FieldData {
    FieldSchema schema;
    std::shared_ptr<TableDefData> table; // appended table it belongs to
    int position = -1;
};

struct IndexData {
    QString name;
    bool primary = false;
    bool unique = false;
    std::vector<std::shared_ptr<FieldData>> fields;
    std::shared_ptr<TableDefData> table; // appended table it belongs to
};

struct TableDefData {
    QString name;
    std::shared_ptr<DatabaseImpl> database; // set once appended
    // Before the table is appended: its definition.
    std::vector<std::shared_ptr<FieldData>> fields;
    std::vector<std::shared_ptr<IndexData>> indexes;

    bool appended() const { return database != nullptr; }
    // The schema of the appended table (3265 when it no longer exists).
    std::shared_ptr<const TableSchema> schema() const;
};

// A default as given by the program; a text between double quotes (the
// engine's expression for a text) stands for the text inside.
Stored DefaultToStored(const QVariant& value, const FieldSchema& field);

// Schema changes of an appended table: each runs inside a savepoint and
// refuses a table that has open recordsets (3211).
void AppendTable(DatabaseImpl& database, TableDefData& table);
// New tables made at once, each checked as AppendTable checks it, in one savepoint.
void AppendTables(DatabaseImpl& database, const std::vector<TableDefData*>& tables);
void DeleteTable(DatabaseImpl& database, const QString& name);
void RenameTable(DatabaseImpl& database, const QString& name, const QString& newName);
void AppendField(DatabaseImpl& database, const QString& table, const FieldSchema& field);
void DeleteField(DatabaseImpl& database, const QString& table, const QString& field);
void RenameField(DatabaseImpl& database, const QString& table, const QString& field, const QString& newName);
// Replaces a field's definition (type, size, rules, default) by rebuilding the table.
void AlterField(DatabaseImpl& database, const QString& table, const QString& field, const FieldSchema& changed);
void AppendIndex(DatabaseImpl& database, const QString& table, const IndexData& index);
void DeleteIndex(DatabaseImpl& database, const QString& table, const QString& index);

// Recordsets.
std::shared_ptr<RecordsetImpl> OpenTableRecordset(const std::shared_ptr<DatabaseImpl>& database,
                                                  std::shared_ptr<const TableSchema> table, bool readOnly);
std::shared_ptr<RecordsetImpl> OpenQueryRecordset(const std::shared_ptr<DatabaseImpl>& database, const QString& sql,
                                                  const QVariantList& parameters, int type, bool readOnly);
// Number of open recordsets of the database's connection on `table`.
int OpenRecordsetsOn(Connection& connection, const QString& table);

} // namespace dao::detail
