// Table definitions, fields and indexes, and the schema changes they make.
#include "platform/dao/Recordsets.h"

#include <sqlite3.h>

#include <algorithm>

namespace dao::detail {

namespace {

// Runs schema work inside a savepoint of its own: all of it or nothing.
template <class Work> void InSavepoint(Connection& connection, Work&& work)
{
    // The savepoint can nest inside a transaction already open, so schema work may be part of a
    // larger one. Once the savepoint stands, afterWrite is reached on both ways out, after the
    // release or after the rollback.
    connection.beforeWrite();
    connection.exec("SAVEPOINT dao_schema");
    try {
        work();
        // The release stays inside the try because releasing an outermost savepoint commits, and a
        // commit can fail. Such a failure then takes the same rollback path as a failure of the
        // work itself.
        connection.exec("RELEASE dao_schema");
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack, so a RELEASE
        // has to follow it. The raw call ignores its result, so that an error here does not
        // replace the one being rethrown.
        sqlite3_exec(connection.handle(), "ROLLBACK TO dao_schema; RELEASE dao_schema", nullptr, nullptr, nullptr);
        connection.afterWrite();
        throw;
    }
    connection.afterWrite();
}

// Fails with 3265 when the connection knows no such table. The shared pointer keeps this schema
// alive for the caller, who goes on reading the old names and positions from it after the table
// has changed.
std::shared_ptr<const TableSchema> ExistingTable(Connection& connection, const QString& name)
{
    std::shared_ptr<const TableSchema> table = connection.table(name);
    if (!table)
        Fail(3265);
    return table;
}

// Fails with 3211 while anything is counted as open on the table. Callers run it after their
// argument checks and before the savepoint, so a refusal has nothing to undo.
void RefuseOpenTable(Connection& connection, const QString& table)
{
    if (connection.openOn(table) > 0)
        Fail(3211, {table});
}

// Checks name and type, and the size for dbText alone: 1 and 255 pass, 0 and 256 fail with 3001.
// The size of another type is not looked at, and a type outside the list fails with 3259.
void CheckFieldDefinition(const FieldSchema& field)
{
    if (!IsValidName(field.name))
        Fail(3125, {field.name});
    switch (field.type) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDate:
    case dbLongBinary:
    case dbMemo: break;
    case dbText:
        if (field.size < 1 || field.size > 255)
            Fail(3001);
        break;
    default: Fail(3259);
    }
}

// Rebuilds `table` as `target`: the new table is made beside it, filled from
// `sources` (one SQL expression over the old table per target field), then
// takes its place with its indexes. Values that do not suit the new
// definition fail with the engine's error and change nothing.
void Rebuild(Connection& connection, const TableSchema& target, const QString& oldName,
             const std::vector<QByteArray>& sources)
{
    const QString temporary = QStringLiteral("_dao_rebuild");
    InSavepoint(connection, [&] {
        // The working name is fixed, so a table left under it has to go before CREATE TABLE can
        // succeed.
        connection.exec("DROP TABLE IF EXISTS " + QuoteIdentifier(temporary));
        connection.exec(CreateTableSql(target, temporary));
        // The row id is copied explicitly. Without it SQLite would number the copied records
        // itself, and gaps left by deleted records could close up.
        QByteArray columns = "_rowid_";
        QByteArray values = "_rowid_";
        // The two lists are built in step, so sources[i] must be the expression for
        // target.fields[i], and there must be one for each field. For fields A and B the lists
        // become _rowid_,A,B and _rowid_,source of A,source of B.
        for (size_t i = 0; i < target.fields.size(); ++i) {
            columns += ',' + QuoteIdentifier(target.fields[i].name);
            values += ',' + sources[i];
        }
        connection.exec("INSERT INTO " + QuoteIdentifier(temporary) + " (" + columns + ") SELECT " + values + " FROM " +
                        QuoteIdentifier(oldName));
        // The old table must go before the rename, since both usually want the same name. Its
        // indexes are dropped with it, which frees their names for the ones created below on the
        // new table.
        connection.exec("DROP TABLE " + QuoteIdentifier(oldName));
        connection.exec("ALTER TABLE " + QuoteIdentifier(temporary) + " RENAME TO " + QuoteIdentifier(target.name));
        for (const IndexSchema& index : target.indexes)
            connection.exec(CreateIndexSql(target, index));
        DeleteTableMetadata(connection, oldName);
        WriteTableMetadata(connection, target);
    });
    // Reached only when the savepoint was released. A failed rebuild throws past these calls, and
    // the connection is not told of a change that was undone.
    connection.tableChanged(oldName);
    connection.tableChanged(target.name);
}

// Gives the expressions for a plain copy, one quoted name per field. The names must exist in the
// old table: RenameField therefore passes the old schema, while DeleteField passes the reduced one
// to leave a column out.
std::vector<QByteArray> SameColumns(const TableSchema& table)
{
    std::vector<QByteArray> sources;
    for (const FieldSchema& field : table.fields)
        sources.push_back(QuoteIdentifier(field.name));
    return sources;
}

} // namespace

// Turns a default as the caller gives it into the stored form for the field's type and size. Null
// gives an empty Stored, meaning no default; a value that does not convert fails in ToStored.
Stored DefaultToStored(const QVariant& value, const FieldSchema& field)
{
    if (IsNull(value))
        return Stored();
    QVariant given = value;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // A text default may be written as a quoted literal: the outer quotes are removed and
        // doubled ones inside become single, so "say ""hi""" is kept as say "hi". The length test
        // keeps a lone quote character from counting as both its own opening and closing quote.
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            given = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return ToStored(given, field.type, field.size, true, field.name);
}

// The gate to the connection for work on the database: closed, without a connection, or with one
// no longer open, it fails with 3420 instead of handing out a reference.
Connection& DatabaseImpl::conn() const
{
    if (closed || !connection || !connection->isOpen())
        Fail(3420);
    return *connection;
}

void DatabaseImpl::requireWritable() const
{
    // Called for its check alone, so that a closed database reports 3420 before the read-only test
    // can report 3027.
    conn();
    if (readOnly)
        Fail(3027);
}

std::shared_ptr<const TableSchema> TableDefData::schema() const
{
    // Looked up by name at each call rather than kept, so the result follows schema changes. The
    // name held here must therefore follow a rename, and a table dropped meanwhile gives 3265.
    return ExistingTable(database->conn(), name);
}

namespace {

// Names compared case-blind, as the engine compares them: one unit against
// another, so that names of other lengths never match. Those are told first,
// then names that end apart (numbered names, most of those of one length).
bool SameName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    // Half of a surrogate pair cannot be case-folded alone: two spellings of one letter may differ
    // in that unit. Names ending in one skip this shortcut and go to the full comparison.
    if (!a.isEmpty() && !a.back().isSurrogate() && !b.back().isSurrogate() &&
        a.back().toCaseFolded() != b.back().toCaseFolded())
        return false;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The schema of the new table `table`, checked as appending it checks it.
TableSchema NewTableSchema(Connection& c, const TableDefData& table)
{
    // Nothing is written here: name, fields and indexes are checked first, so a bad definition
    // fails before any savepoint is opened.
    if (!IsValidName(table.name))
        Fail(3125, {table.name});
    if (c.table(table.name))
        Fail(3010, {table.name});
    if (table.fields.empty())
        Fail(3264);
    TableSchema schema;
    schema.name = table.name;
    for (const auto& field : table.fields) {
        CheckFieldDefinition(field->schema);
        for (const FieldSchema& other : schema.fields) {
            if (SameName(other.name, field->schema.name))
                Fail(3191);
        }
        schema.fields.push_back(field->schema);
    }
    // Comes after the last field is added and before findField is used for the indexes. The other
    // functions that change a field list keep the same order.
    schema.finish();
    for (const auto& index : table.indexes) {
        if (!IsValidName(index->name))
            Fail(3125, {index->name});
        if (index->fields.empty())
            Fail(3264);
        // Each index joins schema.indexes at the end of its pass, so this also finds two new
        // indexes of one name.
        if (schema.findIndex(index->name) >= 0)
            Fail(3284);
        IndexSchema built;
        built.name = index->name;
        built.primary = index->primary;
        built.unique = index->unique;
        for (const auto& field : index->fields) {
            // An index refers to its fields by position, not by name. In a table of ID, Name and
            // Day, an index on Day and ID holds 2 and 0. Renaming a field leaves these alone, but
            // deleting one must shift them.
            const int position = schema.findField(field->schema.name);
            if (position < 0)
                Fail(3265);
            built.fields.push_back(position);
        }
        schema.indexes.push_back(std::move(built));
    }
    return schema;
}

} // namespace

// Makes several tables as one change: if one fails, none remains. The definitions are checked
// before the first write, and the connection hears of the new tables after the savepoint is
// released.
void AppendTables(DatabaseImpl& database, const std::vector<TableDefData*>& tables)
{
    database.requireWritable();
    Connection& c = database.conn();
    std::vector<TableSchema> schemas;
    for (const TableDefData* table : tables)
        schemas.push_back(NewTableSchema(c, *table));
    InSavepoint(c, [&] {
        // Read once: the schema is not searched again after each change.
        SchemaNames names(c);
        // NewTableSchema compared each name with the tables that already existed, not with the
        // others of this batch. The search covers the range before the current one, so the second
        // of two equal names fails and the savepoint takes back the first.
        for (auto schema = schemas.begin(); schema != schemas.end(); ++schema) {
            // One of the same name made before it here.
            if (std::any_of(schemas.begin(), schema,
                            [&](const TableSchema& made) { return SameSqlName(made.name, schema->name); }))
                Fail(3010, {schema->name});
            c.exec(CreateTableSql(*schema, schema->name));
            // The name set was read before this table existed, so it has to be told of it before
            // further names are chosen.
            names.insert(schema->name);
            for (IndexSchema& index : schema->indexes) {
                // The chosen SQL name is written back into schemas, which is why the loop takes
                // its elements by plain reference: the metadata written at the end needs the name
                // the index was created with.
                index.sqlName = names.newIndexName(schema->name, index.name);
                c.exec(CreateIndexSql(*schema, index));
            }
        }
        // Written once every table is made, by statements prepared once rather
        // than again after each change of the schema.
        for (const TableSchema& schema : schemas)
            WriteTableMetadata(c, schema);
    });
    for (const TableSchema& schema : schemas)
        c.tableChanged(schema.name);
}

void AppendTable(DatabaseImpl& database, TableDefData& table)
{
    AppendTables(database, {&table});
}

void DeleteTable(DatabaseImpl& database, const QString& name)
{
    database.requireWritable();
    Connection& c = database.conn();
    const auto table = ExistingTable(c, name);
    RefuseOpenTable(c, table->name);
    InSavepoint(c, [&] {
        // The records, the definition and the metadata rows go in one savepoint, so no metadata is
        // left describing a table that is gone.
        c.exec("DROP TABLE " + table->quotedName);
        DeleteTableMetadata(c, table->name);
    });
    c.tableChanged(table->name);
}

void RenameTable(DatabaseImpl& database, const QString& name, const QString& newName)
{
    database.requireWritable();
    Connection& c = database.conn();
    const auto table = ExistingTable(c, name);
    if (!IsValidName(newName))
        Fail(3125, {newName});
    const auto other = c.table(newName);
    if (other && other->name.compare(table->name, Qt::CaseInsensitive) != 0)
        Fail(3012, {newName});
    RefuseOpenTable(c, table->name);
    InSavepoint(c, [&] {
        c.exec("ALTER TABLE " + table->quotedName + " RENAME TO " + QuoteIdentifier(newName));
        // The metadata rows are keyed by table name and must move with the table in the same
        // savepoint. Otherwise the renamed table would have no rows describing its fields and
        // indexes.
        c.exec("UPDATE _dao_fields SET TableName = ? WHERE TableName = ?", {newName, table->name});
        c.exec("UPDATE _dao_indexes SET TableName = ? WHERE TableName = ?", {newName, table->name});
    });
    // Both names are reported, since one has stopped naming a table and the other has begun to.
    c.tableChanged(table->name);
    c.tableChanged(newName);
}

void AppendField(DatabaseImpl& database, const QString& tableName, const FieldSchema& field)
{
    database.requireWritable();
    Connection& c = database.conn();
    const auto table = ExistingTable(c, tableName);
    CheckFieldDefinition(field);
    if (table->findField(field.name) >= 0)
        Fail(3191);
    RefuseOpenTable(c, table->name);
    TableSchema target = *table;
    target.stale = false;
    target.fields.push_back(field);
    target.finish();
    // The inner LIMIT 1 makes this 0 or 1 and stops at the first record, so the test costs the
    // same for a large table as for a small one.
    const bool empty = c.queryNumber("SELECT count(*) FROM (SELECT 1 FROM " + table->quotedName + " LIMIT 1)") == 0;
    // SQLite's ADD COLUMN shows a column's default in the records already there. With three
    // records and a default of 5 this would give three fives, so that case goes to Rebuild, which
    // puts NULL in each. An empty table has no such records. A required field is rebuilt in either
    // case.
    if (!field.required && (IsNull(field.defaultValue) || empty)) {
        // Existing records hold Null in the new field, as the engine leaves them.
        InSavepoint(c, [&] {
            c.exec("ALTER TABLE " + table->quotedName + " ADD COLUMN " + FieldSql(field));
            WriteTableMetadata(c, target);
        });
        c.tableChanged(table->name);
        return;
    }
    std::vector<QByteArray> sources = SameColumns(*table);
    // Stands last because the new field is last in target, and the sources are matched to the
    // fields by position.
    sources.push_back("NULL");
    Rebuild(c, target, table->name, sources);
}

void DeleteField(DatabaseImpl& database, const QString& tableName, const QString& fieldName)
{
    database.requireWritable();
    Connection& c = database.conn();
    const auto table = ExistingTable(c, tableName);
    const int position = table->findField(fieldName);
    if (position < 0)
        Fail(3265);
    // A field that an index uses cannot be deleted (3280). This also ensures that no index
    // position equals the deleted one when they are shifted below.
    for (const IndexSchema& index : table->indexes) {
        if (std::find(index.fields.begin(), index.fields.end(), position) != index.fields.end())
            Fail(3280);
    }
    RefuseOpenTable(c, table->name);
    TableSchema target = *table;
    target.stale = false;
    target.fields.erase(target.fields.begin() + position);
    for (IndexSchema& index : target.indexes) {
        // Positions after the deleted field move down by one. With field 1 deleted, an index on
        // fields 0, 2 and 3 becomes one on 0, 1 and 2.
        for (int& field : index.fields)
            field -= field > position ? 1 : 0;
    }
    target.finish();
    // Taken from target, which no longer has the deleted field. The remaining names are unchanged,
    // so they can still be read from the old table.
    Rebuild(c, target, table->name, SameColumns(target));
}

void RenameField(DatabaseImpl& database, const QString& tableName, const QString& fieldName, const QString& newName)
{
    database.requireWritable();
    Connection& c = database.conn();
    const auto table = ExistingTable(c, tableName);
    const int position = table->findField(fieldName);
    if (position < 0)
        Fail(3265);
    if (!IsValidName(newName))
        Fail(3125, {newName});
    const int other = table->findField(newName);
    // A match at the field's own position is allowed, so that a name can be changed in its letter
    // case alone.
    if (other >= 0 && other != position)
        Fail(3191);
    RefuseOpenTable(c, table->name);
    TableSchema target = *table;
    target.stale = false;
    target.fields[position].name = newName;
    target.finish();
    // The sources carry the old names and target the new one; matching by position is what moves
    // the values across.
    Rebuild(c, target, table->name, SameColumns(*table));
}

// Gives a field a new definition by rebuilding the table, so existing values are put to the test
// of the new definition. If one does not suit it, the rebuild fails and the old table stays.
void AlterField(DatabaseImpl& database, const QString& tableName, const QString& fieldName, const FieldSchema& changed)
{
    database.requireWritable();
    Connection& c = database.conn();
    const auto table = ExistingTable(c, tableName);
    const int position = table->findField(fieldName);
    if (position < 0)
        Fail(3265);
    CheckFieldDefinition(changed);
    RefuseOpenTable(c, table->name);
    TableSchema target = *table;
    target.stale = false;
    // Refers into the old schema, not into target, so it still holds the former type and size
    // after the next assignment.
    const FieldSchema& old = table->fields[position];
    target.fields[position] = changed;
    // The name in the given definition is ignored; a rename goes through RenameField.
    target.fields[position].name = old.name;
    target.finish();
    std::vector<QByteArray> sources = SameColumns(*table);
    // Values are converted only when type or size changes; otherwise the column is copied as it
    // stands. The expression has the form dao_convert(column,type,size), and a value that cannot
    // be converted makes the whole INSERT fail.
    if (changed.type != old.type || changed.size != old.size)
        sources[position] = "dao_convert(" + sources[position] + "," + QByteArray::number(int(changed.type)) + "," +
                            QByteArray::number(changed.size) + ")";
    Rebuild(c, target, table->name, sources);
}

void AppendIndex(DatabaseImpl& database, const QString& tableName, const IndexData& index)
{
    database.requireWritable();
    Connection& c = database.conn();
    const auto table = ExistingTable(c, tableName);
    if (!IsValidName(index.name))
        Fail(3125, {index.name});
    if (index.fields.empty())
        Fail(3264);
    if (table->findIndex(index.name) >= 0)
        Fail(3284);
    RefuseOpenTable(c, table->name);
    TableSchema target = *table;
    target.stale = false;
    IndexSchema built;
    built.name = index.name;
    built.primary = index.primary;
    built.unique = index.unique;
    for (const auto& field : index.fields) {
        const int position = table->findField(field->schema.name);
        if (position < 0)
            Fail(3265);
        built.fields.push_back(position);
    }
    // Adding an index leaves the records alone, so no rebuild is needed. The schema entry and the
    // SQL index are made from the same `built`, after its SQL name is set, and an index that
    // cannot be created undoes the step.
    InSavepoint(c, [&] {
        built.sqlName = NewIndexSqlName(c, table->name, built.name);
        target.indexes.push_back(built);
        c.exec(CreateIndexSql(target, built));
        WriteTableMetadata(c, target);
    });
    c.tableChanged(table->name);
}

void DeleteIndex(DatabaseImpl& database, const QString& tableName, const QString& indexName)
{
    database.requireWritable();
    Connection& c = database.conn();
    const auto table = ExistingTable(c, tableName);
    const int found = table->findIndex(indexName);
    if (found < 0)
        Fail(3265);
    RefuseOpenTable(c, table->name);
    TableSchema target = *table;
    target.stale = false;
    target.indexes.erase(target.indexes.begin() + found);
    InSavepoint(c, [&] {
        // The SQL name is read from the old schema, since target has already lost this entry and
        // `found` would point at the next one there.
        c.exec("DROP INDEX " + QuoteIdentifier(table->indexes[found].sqlName));
        WriteTableMetadata(c, target);
    });
    c.tableChanged(table->name);
}

} // namespace dao::detail

namespace dao {

using namespace detail;

namespace {

// Makes a detached copy of one field's definition. A later change to the table does not show in
// it, but its `table` pointer keeps the table data alive and makes the setters change the file as
// well.
std::shared_ptr<FieldData> FieldView(const std::shared_ptr<TableDefData>& table, const TableSchema& schema,
                                     int position)
{
    auto field = std::make_shared<FieldData>();
    field->schema = schema.fields[position];
    field->table = table;
    field->position = position;
    return field;
}

// Builds a copy of an index with its field positions turned back into field definitions. Setting
// `table` marks it as appended, so Unappended refuses to change it.
std::shared_ptr<IndexData> IndexView(const std::shared_ptr<TableDefData>& table, const TableSchema& schema,
                                     const IndexSchema& index)
{
    auto data = std::make_shared<IndexData>();
    data->name = index.name;
    data->primary = index.primary;
    data->unique = index.unique;
    data->table = table;
    for (const int position : index.fields) {
        auto field = std::make_shared<FieldData>();
        field->schema = schema.fields[position];
        field->position = position;
        data->fields.push_back(field);
    }
    return data;
}

// Turns a handle that holds nothing into error 3420 instead of a null dereference.
template <class Object> Object& Data(const std::shared_ptr<Object>& data)
{
    if (!data)
        Fail(3420);
    return *data;
}

// An index definition that can still change (3219 once appended).
IndexData& Unappended(const std::shared_ptr<IndexData>& data)
{
    if (!data || data->table)
        Fail(3219);
    return *data;
}

QString NameOf(const std::shared_ptr<FieldData>& field)
{
    return field->schema.name;
}

QString NameOf(const std::shared_ptr<IndexData>& index)
{
    return index->name;
}

// The member of `list` named `name` (case-blind), or its end.
template <class List> auto FindNamed(List& list, const QString& name)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& item) { return SameName(NameOf(item), name); });
}

template <class List> void RefuseDuplicate(List& list, const QString& name)
{
    if (FindNamed(list, name) != list.end())
        Fail(3367);
}

template <class List> void EraseNamed(List& list, const QString& name)
{
    const auto found = FindNamed(list, name);
    if (found == list.end())
        Fail(3265);
    list.erase(found);
}

} // namespace

// ---- Field

QString Field::Name() const
{
    // A Field is either a column of a recordset or a definition of its own, and recordset_ tells
    // which. The properties branch on it, and data_ is used only in the second case.
    if (recordset_)
        return recordset_->columns()[column_].name;
    return Data(data_).schema.name;
}

DataType Field::Type() const
{
    if (recordset_) {
        // A column without a known type has type 0 and is reported as text.
        const int type = recordset_->columns()[column_].type;
        return type ? DataType(type) : dbText;
    }
    return Data(data_).schema.type;
}

int Field::Size() const
{
    if (recordset_) {
        // A column that comes from a table field has that field's size, so a text of 50 gives 50.
        // One without a field behind it can only be given the fixed size of its type.
        if (const FieldSchema* field = recordset_->fieldOf(column_))
            return field->type == dbText ? field->size : FixedSize(field->type);
        return FixedSize(Type());
    }
    const FieldSchema& field = Data(data_).schema;
    return field.type == dbText ? field.size : FixedSize(field.type);
}

bool Field::AllowZeroLength() const
{
    if (recordset_) {
        const FieldSchema* field = recordset_->fieldOf(column_);
        return field && field->allowZeroLength;
    }
    return Data(data_).schema.allowZeroLength;
}

bool Field::Required() const
{
    if (recordset_) {
        const FieldSchema* field = recordset_->fieldOf(column_);
        return field && field->required;
    }
    return Data(data_).schema.required;
}

QVariant Field::DefaultValue() const
{
    // A recordset column without a table field behind it has no definition to ask, and its default
    // is then an empty QVariant.
    const FieldSchema* field = recordset_ ? recordset_->fieldOf(column_) : &Data(data_).schema;
    return field ? FromStored(field->defaultValue, field->type) : QVariant();
}

int Field::Attributes() const
{
    if (recordset_) {
        const FieldSchema* field = recordset_->fieldOf(column_);
        return field ? field->attributes : 0;
    }
    return Data(data_).schema.attributes;
}

int Field::OrdinalPosition() const
{
    if (recordset_)
        return column_;
    return Data(data_).position;
}

void Field::setName(const QString& name)
{
    if (recordset_)
        Fail(3219);
    FieldData& field = Data(data_);
    if (field.table) {
        // Runs under the old name and before the local copy changes, so a refused rename leaves
        // this field as it was.
        RenameField(*field.table->database, field.table->name, field.schema.name, name);
    }
    field.schema.name = name;
}

void Field::setType(DataType type)
{
    redefine([type](FieldSchema& field) {
        const DataType before = field.type;
        field.type = type;
        // The size is settled before the default is converted with it. A text keeps a size from 1
        // to 255 and otherwise gets 255, so 0 becomes 255.
        if (type != dbText)
            field.size = FixedSize(type);
        else if (field.size < 1 || field.size > 255)
            field.size = 255;
        // The default is stored in the form of the old type, so it is read back as that type
        // first. One that cannot be converted fails here, before the table is touched.
        if (!IsNull(field.defaultValue))
            field.defaultValue = ToStored(FromStored(field.defaultValue, before), type, field.size, true, field.name);
    });
}

void Field::setSize(int size)
{
    redefine([size](FieldSchema& field) {
        // For another type the size is left alone, and redefine then finds nothing changed and
        // does no rebuild. The range is checked when the definition reaches the table.
        if (field.type == dbText)
            field.size = size;
    });
}

void Field::setAllowZeroLength(bool allow)
{
    redefine([allow](FieldSchema& field) { field.allowZeroLength = allow; });
}

void Field::setRequired(bool required)
{
    redefine([required](FieldSchema& field) { field.required = required; });
}

void Field::setDefaultValue(const QVariant& value)
{
    redefine([&value](FieldSchema& field) { field.defaultValue = DefaultToStored(value, field); });
}

// Changes the definition; on a field of an appended table, the table is rebuilt.
void Field::redefine(const std::function<void(detail::FieldSchema&)>& edit)
{
    if (recordset_)
        Fail(3219);
    FieldData& field = Data(data_);
    // The edit works on a copy, and the field takes it over only after AlterField has succeeded. A
    // failure in either leaves the field as it was.
    FieldSchema changed = field.schema;
    edit(changed);
    const FieldSchema& before = field.schema;
    // Setting a property to the value it already has must not cost a rebuild of the whole table.
    // Attributes are not compared, as setAttributes writes them by itself.
    const bool same = changed.type == before.type && changed.size == before.size &&
                      changed.allowZeroLength == before.allowZeroLength && changed.required == before.required &&
                      StoredEqual(changed.defaultValue, before.defaultValue);
    if (field.table && !same)
        AlterField(*field.table->database, field.table->name, field.schema.name, changed);
    field.schema = changed;
}

void Field::setAttributes(int attributes)
{
    if (recordset_)
        Fail(3219);
    FieldData& field = Data(data_);
    if (field.table) {
        DatabaseImpl& database = *field.table->database;
        database.requireWritable();
        // Attributes live in the metadata alone, so one row is updated and the records need no
        // rebuild.
        database.conn().exec("UPDATE _dao_fields SET Attributes = ? WHERE TableName = ? AND FieldName = ?",
                             {attributes, field.table->name, field.schema.name});
        database.conn().tableChanged(field.table->name);
    }
    field.schema.attributes = attributes;
}

QVariant Field::Value() const
{
    if (!recordset_)
        Fail(3219);
    return recordset_->value(column_);
}

void Field::setValue(const QVariant& value)
{
    if (!recordset_)
        Fail(3219);
    recordset_->setValue(column_, value);
}

// The length is in bytes for binary data and in UTF-16 units for text. Another value is measured
// by its text form, so the number 1234 gives 4; null gives 0.
qint64 Field::FieldSize() const
{
    if (!recordset_)
        Fail(3219);
    const QVariant value = recordset_->wholeValue(column_);
    if (IsNull(value))
        return 0;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().size();
    return value.toString().size();
}

QVariant Field::GetChunk(qint64 offset, qint64 length) const
{
    if (!recordset_)
        Fail(3219);
    const QVariant value = recordset_->wholeValue(column_);
    // Negative arguments are refused, but a range past the end is cut short: from "abcdef", offset
    // 4 and length 10 give "ef". A null value gives null, and one that is neither text nor binary
    // fails with 3259.
    if (offset < 0 || length < 0)
        Fail(3001);
    if (IsNull(value))
        return QVariant();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().mid(offset, length);
    if (value.typeId() != QMetaType::QString)
        Fail(3259);
    return value.toString().mid(offset, length);
}

void Field::AppendChunk(const QVariant& data)
{
    if (!recordset_)
        Fail(3219);
    recordset_->appendChunk(column_, data);
}

// ---- FieldCollection

int FieldCollection::Count() const
{
    // A collection belongs to a recordset, an index or a table, tested in this order here and in
    // the other methods.
    if (recordset_) {
        recordset_->conn();
        return int(recordset_->columns().size());
    }
    if (index_)
        return int(index_->fields.size());
    Data(table_);
    // An appended table is counted from its schema, because its own field list is emptied when it
    // is appended. Before that, the list is the only source.
    if (table_->appended())
        return int(table_->schema()->fields.size());
    return int(table_->fields.size());
}

Field FieldCollection::operator[](int index) const
{
    Field field;
    if (recordset_) {
        field.column_ = recordset_->checkedColumn(index);
        field.recordset_ = recordset_;
        return field;
    }
    if (index < 0 || index >= Count())
        Fail(3265);
    if (index_) {
        field.data_ = index_->fields[index];
    } else if (table_->appended()) {
        field.data_ = FieldView(table_, *table_->schema(), index);
    } else {
        // The handle shares its data with the list, so changing the field changes the pending
        // definition. The position is set anew because deleting an earlier field leaves the later
        // ones with outdated numbers.
        field.data_ = table_->fields[index];
        field.data_->position = index;
    }
    return field;
}

Field FieldCollection::operator[](QAnyStringView name) const
{
    if (recordset_) {
        Field field;
        field.column_ = recordset_->column(name);
        field.recordset_ = recordset_;
        return field;
    }
    // Finds the position in the schema directly and builds one view, where the loop below would
    // build one for each field it passes.
    if (table_ && table_->appended()) {
        const auto schema = table_->schema();
        const int position = schema->findField(name);
        if (position < 0)
            Fail(3265);
        Field field;
        field.data_ = FieldView(table_, *schema, position);
        return field;
    }
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        Field field = (*this)[i];
        if (QAnyStringView::compare(name, field.data_->schema.name, Qt::CaseInsensitive) == 0)
            return field;
    }
    Fail(3265);
}

void FieldCollection::Append(const Field& field)
{
    if (recordset_ || !field.data_)
        Fail(3219);
    FieldData& data = *field.data_;
    if (index_) {
        // The index keeps the shared field data, but when the index is appended only the field's
        // name is used, to find its position in the table.
        RefuseDuplicate(Unappended(index_).fields, data.schema.name);
        index_->fields.push_back(field.data_);
        return;
    }
    Data(table_);
    if (data.table)
        Fail(3367);
    if (table_->appended()) {
        // The file is changed first, so a refused field stays detached and can be corrected and
        // appended again. Once attached, its setters act on the table. The schema is read again
        // for the position: with four fields now, the new one is at 3.
        AppendField(*table_->database, table_->name, data.schema);
        data.table = table_;
        data.position = int(table_->schema()->fields.size()) - 1;
        return;
    }
    RefuseDuplicate(table_->fields, data.schema.name);
    data.position = int(table_->fields.size());
    table_->fields.push_back(field.data_);
}

void FieldCollection::Delete(const QString& name)
{
    if (recordset_)
        Fail(3219);
    // The fields of an index can be removed only while it is not yet appended; afterwards this
    // fails with 3219.
    if (index_)
        return EraseNamed(Unappended(index_).fields, name);
    Data(table_);
    if (table_->appended())
        return DeleteField(*table_->database, table_->name, name);
    EraseNamed(table_->fields, name);
}

// ---- Index

QString Index::Name() const
{
    return Data(data_).name;
}

void Index::setName(const QString& name)
{
    Unappended(data_).name = name;
}

bool Index::Primary() const
{
    return Data(data_).primary;
}

void Index::setPrimary(bool primary)
{
    Unappended(data_).primary = primary;
}

bool Index::Unique() const
{
    return Data(data_).unique;
}

void Index::setUnique(bool unique)
{
    Unappended(data_).unique = unique;
}

Field Index::CreateField(const QString& name) const
{
    Data(data_);
    Field field;
    field.data_ = std::make_shared<FieldData>();
    // Only the name is filled in: a field of an index stands for the table field of that name,
    // which has the type and size.
    field.data_->schema.name = name;
    return field;
}

FieldCollection Index::Fields() const
{
    Data(data_);
    FieldCollection fields;
    fields.index_ = data_;
    return fields;
}

// ---- IndexCollection

int IndexCollection::Count() const
{
    Data(table_);
    return table_->appended() ? int(table_->schema()->indexes.size()) : int(table_->indexes.size());
}

Index IndexCollection::operator[](int position) const
{
    if (position < 0 || position >= Count())
        Fail(3265);
    Index index;
    if (table_->appended()) {
        // Held in a local so that the schema, and the index entry referred to inside it, stay
        // alive while the view is built.
        const auto schema = table_->schema();
        index.data_ = IndexView(table_, *schema, schema->indexes[position]);
    } else {
        index.data_ = table_->indexes[position];
    }
    return index;
}

Index IndexCollection::operator[](const QString& name) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        Index index = (*this)[i];
        if (index.data_->name.compare(name, Qt::CaseInsensitive) == 0)
            return index;
    }
    Fail(3265);
}

void IndexCollection::Append(const Index& index)
{
    if (!table_ || !index.data_)
        Fail(3420);
    if (index.data_->table)
        Fail(3367);
    if (table_->appended()) {
        AppendIndex(*table_->database, table_->name, *index.data_);
        // The data is shared with the caller's handle, so from here on that handle counts as
        // appended and its setters fail with 3219.
        index.data_->table = table_;
        return;
    }
    // On a table not yet appended the index is only listed, and can still be changed. Its name and
    // fields are checked when the table is appended.
    RefuseDuplicate(table_->indexes, index.data_->name);
    table_->indexes.push_back(index.data_);
}

void IndexCollection::Delete(const QString& name)
{
    Data(table_);
    if (table_->appended())
        return DeleteIndex(*table_->database, table_->name, name);
    EraseNamed(table_->indexes, name);
}

// ---- TableDef

QString TableDef::Name() const
{
    Data(data_);
    return data_->name;
}

void TableDef::setName(const QString& name)
{
    Data(data_);
    // The rename in the file comes first. If it fails, the old name stays, and with it the lookup
    // of the schema by name.
    if (data_->appended())
        RenameTable(*data_->database, data_->name, name);
    data_->name = name;
}

FieldCollection TableDef::Fields() const
{
    Data(data_);
    FieldCollection fields;
    fields.table_ = data_;
    return fields;
}

IndexCollection TableDef::Indexes() const
{
    Data(data_);
    IndexCollection indexes;
    indexes.table_ = data_;
    return indexes;
}

Field TableDef::CreateField(const QString& name, DataType type, int size) const
{
    Data(data_);
    Field field;
    field.data_ = std::make_shared<FieldData>();
    FieldSchema& schema = field.data_->schema;
    schema.name = name;
    schema.type = type;
    // A text without a positive size gets 50. A size of 300 is accepted here and fails with 3001
    // only when the field reaches a table.
    schema.size = type == dbText ? (size > 0 ? size : 50) : FixedSize(type);
    return field;
}

Index TableDef::CreateIndex(const QString& name) const
{
    Data(data_);
    Index index;
    index.data_ = std::make_shared<IndexData>();
    index.data_->name = name;
    return index;
}

qint64 TableDef::RecordCount() const
{
    Data(data_);
    if (!data_->appended())
        return 0;
    return data_->database->conn().queryNumber("SELECT count(*) FROM " + data_->schema()->quotedName);
}

// ---- TableDefCollection

int TableDefCollection::Count() const
{
    if (!database_)
        Fail(3420);
    database_->conn().checkSchema();
    return int(TableNames(database_->conn()).size());
}

TableDef TableDefCollection::operator[](int index) const
{
    if (!database_)
        Fail(3420);
    database_->conn().checkSchema();
    const QStringList names = TableNames(database_->conn());
    if (index < 0 || index >= names.size())
        Fail(3265);
    // Goes through the name, so the order of the collection is that of TableNames, and a position
    // may mean another table after one is added or deleted.
    return (*this)[names[index]];
}

TableDef TableDefCollection::operator[](const QString& name) const
{
    if (!database_)
        Fail(3420);
    database_->conn().checkSchema();
    const auto schema = database_->conn().table(name);
    if (!schema)
        Fail(3265);
    TableDef table;
    // The new data carries just the name and the database. Its field and index lists stay empty,
    // as the collections of an appended table read from the schema.
    table.data_ = std::make_shared<TableDefData>();
    table.data_->name = schema->name;
    table.data_->database = database_;
    return table;
}

void TableDefCollection::Append(const TableDef& table)
{
    if (!database_ || !table.data_)
        Fail(3420);
    if (table.data_->appended())
        Fail(3367);
    // Comes before any change to the handle: if it fails, the definition stays unattached with its
    // fields and indexes, and can be corrected and appended again.
    AppendTable(*database_, *table.data_);
    table.data_->database = database_;
    for (int i = 0; i < int(table.data_->fields.size()); ++i) {
        // Handles to these fields that the caller still holds now belong to the table, so their
        // setters change the file from here on.
        table.data_->fields[i]->table = table.data_;
        table.data_->fields[i]->position = i;
    }
    for (const auto& index : table.data_->indexes)
        index->table = table.data_;
    // From now on the schema is the source for both lists. Keeping them would also leave the table
    // and its fields owning each other through shared pointers, and neither would be freed.
    table.data_->fields.clear();
    table.data_->indexes.clear();
}

void TableDefCollection::Delete(const QString& name)
{
    if (!database_)
        Fail(3420);
    DeleteTable(*database_, name);
}

} // namespace dao
