/*
 * Opens recordsets, runs SQL statements and closes databases over a SQLite connection that several
 * databases of one workspace may share. Database::Execute and Statement::Execute both end in Run,
 * which binds, steps and counts the changed rows; the first prepares its text on each call, the
 * second keeps the prepared statement between calls. OpenRecordset decides by the first word of
 * its source whether it holds SQL or a table name. The count of the last successful Run stays in
 * the DatabaseImpl, which copies of a handle share.
 */
#include "platform/dao/Internal.h"
#include "platform/dao/Recordsets.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace dao::detail {

void DatabaseImpl::close()
{
    if (closed)
        return;
    // Set before the recordsets close, so a second call returns at once and another database's
    // close no longer counts this one as a user of the connection.
    closed = true;
    for (const auto& weak : recordsets) {
        if (const auto recordset = weak.lock())
            recordset->close();
    }
    recordsets.clear();
    std::shared_ptr<Connection> mine = std::move(connection);
    if (!mine)
        return;
    // The connection stays while another database of the workspace uses it.
    if (const auto space = workspace.lock()) {
        // With databases A and B on one connection, closing A finds B open and returns; closing B
        // later finds A closed and goes on to close the connection. If the workspace is already
        // gone, the connection closes without this search.
        for (const auto& weak : space->databases) {
            const auto other = weak.lock();
            if (other && other.get() != this && !other->closed && other->connection == mine)
                return;
        }
    }
    mine->close();
}

} // namespace dao::detail

namespace dao {

using namespace detail;

namespace {

// Compares the whole first word, so "select * from T" is a query while a table called "Selections"
// is not.
bool IsQuery(const QString& source)
{
    const QStringView text = QStringView(source).trimmed();
    const auto blank = std::find_if(text.begin(), text.end(), [](QChar c) {
        return c == u' ' || (c >= u'\t' && c <= u'\r'); // what \s matches
    });
    const QString start = text.first(blank - text.begin()).toString().toUpper();
    return start == u"SELECT" || start == u"WITH" || start == u"VALUES";
}

// A statement that writes rows only (its first word INSERT, UPDATE, DELETE, REPLACE,
// or WITH before one of them), which cannot change the schema.
bool WritesRowsOnly(QByteArrayView sql)
{
    const QByteArrayView start = sql.trimmed();
    // The cast to uchar matters: isalpha is undefined for negative values, which bytes of UTF-8
    // text can be where char is signed.
    const qsizetype end =
        std::find_if(start.begin(), start.end(), [](char c) { return !std::isalpha(uchar(c)); }) - start.begin();
    const QByteArrayView word = start.first(end);
    for (const char* rowsOnly : {"INSERT", "UPDATE", "DELETE", "REPLACE", "WITH"})
        if (word.compare(rowsOnly, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Runs `statement` (of the text `text`, lent by `c`, the connection of `database`) with
// `parameters`, and leaves it reset; `rowsOnly`: WritesRowsOnly(text).
qint64 Run(DatabaseImpl& database, Connection& c, sqlite3_stmt* statement, QByteArrayView text,
           const QVariantList& parameters, bool rowsOnly)
{
    // Resets on exceptions too, since a Statement uses the same prepared statement again and
    // SQLite refuses to bind to one that is still stepping.
    struct ResetOnExit {
        sqlite3_stmt* statement;
        ~ResetOnExit() { sqlite3_reset(statement); }
    } reset{statement};
    const int expected = sqlite3_bind_parameter_count(statement);
    // Three placeholders with one value fail with 3061 and the text "2", the number missing;
    // surplus values fail with 3001.
    if (expected > parameters.size())
        Fail(3061, {QString::number(expected - parameters.size())});
    if (expected < parameters.size())
        Fail(3001);
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < parameters.size(); ++i)
        BindParameter(statement, i + 1, parameters[i]);
    // Decided before the first step, so a SELECT is refused with 3065 and a write to a read-only
    // database with 3027 before anything runs.
    const bool writes = !sqlite3_stmt_readonly(statement);
    if (!writes && sqlite3_column_count(statement) > 0)
        Fail(3065);
    if (writes && database.readOnly)
        Fail(3027);
    if (writes)
        c.beforeWrite();
    // The connection's running total, so only the difference belongs to this statement: 100 before
    // and 107 after gives 7. Rows changed by triggers count as well.
    const qint64 before = sqlite3_total_changes64(c.handle());
    int rc = SQLITE_ROW;
    // Rows that a writing statement returns, as with RETURNING, are stepped over and dropped.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    // Comes before the result is tested, so that beforeWrite is matched even when the step failed.
    if (writes)
        c.afterWrite();
    if (rc != SQLITE_DONE)
        c.fail(rc, QString::fromUtf8(text));
    const qint64 affected = sqlite3_total_changes64(c.handle()) - before;
    if (writes && !rowsOnly)
        c.checkSchema();
    database.recordsAffected = affected;
    return affected;
}

} // namespace

DatabaseImpl& Database::impl() const
{
    if (!impl_)
        Fail(3420);
    return *impl_;
}

QString Database::Name() const
{
    return impl().name;
}

QString Database::Version() const
{
    return ReadInfo(impl().conn(), QStringLiteral("Version"));
}

bool Database::Updatable() const
{
    impl().conn();
    return !impl().readOnly;
}

TableDefCollection Database::TableDefs() const
{
    impl().conn();
    TableDefCollection tables;
    tables.database_ = impl_;
    return tables;
}

TableDef Database::CreateTableDef(const QString& name) const
{
    impl().conn();
    TableDef table;
    table.data_ = std::make_shared<TableDefData>();
    table.data_->name = name;
    return table;
}

Recordset Database::OpenRecordset(const QString& source, RecordsetType type, RecordsetOption options) const
{
    // Type 0 is passed on for a table name, so that a missing table is reported as 3011 and not
    // 3078.
    return OpenRecordset(source, QVariantList(), type == 0 && IsQuery(source) ? dbOpenDynaset : type, options);
}

Recordset Database::OpenRecordset(const QString& source, const QVariantList& parameters, RecordsetType type,
                                  RecordsetOption options) const
{
    Connection& c = impl().conn();
    c.checkSchema();
    const bool readOnly = (options & dbReadOnly) || impl().readOnly;
    std::shared_ptr<RecordsetImpl> recordset;
    if (IsQuery(source)) {
        if (type == dbOpenTable)
            Fail(3219);
        recordset = OpenQueryRecordset(impl_, source, parameters, type ? type : dbOpenDynaset, readOnly);
    } else {
        const auto table = c.table(source.trimmed());
        if (!table)
            Fail(type == 0 || type == dbOpenTable ? 3011 : 3078, {source});
        if (!parameters.isEmpty())
            Fail(3001);
        // Another type asked for on a plain table name turns into a SELECT over the whole table,
        // with the quoted name so that unusual characters in it survive.
        if (type == 0 || type == dbOpenTable)
            recordset = OpenTableRecordset(impl_, table, readOnly);
        else
            recordset = OpenQueryRecordset(
                impl_, QStringLiteral("SELECT * FROM ") + QString::fromUtf8(table->quotedName), {}, type, readOnly);
    }
    recordset->enlist();
    return Recordset(recordset);
}

namespace detail {

struct StatementImpl {
    std::shared_ptr<DatabaseImpl> database;
    QByteArray text;
    bool rowsOnly = false; // WritesRowsOnly(text), found once
    // The connection `prepared` was lent by, kept while it is held.
    std::shared_ptr<Connection> connection;
    // Declared last and so destroyed first, while `connection` still holds what it was prepared
    // on.
    Stmt prepared;
};

} // namespace detail

qint64 Database::Execute(const QString& sql, const QVariantList& parameters, int) const
{
    Connection& c = impl().conn();
    const QByteArray text = sql.toUtf8();
    Stmt statement = c.prepare(text);
    return Run(impl(), c, statement.get(), text, parameters, WritesRowsOnly(text));
}

// The text is not compiled here: an error in the SQL shows only at the first Execute.
Statement Database::Prepare(const QString& sql) const
{
    impl().conn();
    auto statement = std::make_shared<StatementImpl>();
    statement->database = impl_;
    statement->text = sql.toUtf8();
    statement->rowsOnly = WritesRowsOnly(statement->text);
    return Statement(std::move(statement));
}

qint64 Statement::Execute(const QVariantList& parameters) const
{
    if (!impl_)
        Fail(3420);
    StatementImpl& s = *impl_;
    Connection& c = s.database->conn();
    if (!s.prepared || s.connection.get() != &c) {
        // Lets the old statement go while `connection` still keeps its own connection alive; only
        // then is that reference replaced.
        s.prepared = Stmt();
        s.prepared = c.prepare(s.text);
        s.connection = c.shared_from_this();
    }
    return Run(*s.database, c, s.prepared.get(), s.text, parameters, s.rowsOnly);
}

qint64 Database::RecordsAffected() const
{
    impl().conn();
    return impl().recordsAffected;
}

// The list holds weak references, so entries whose recordset is gone or closed are passed over.
int Database::RecordsetsCount() const
{
    impl().conn();
    int count = 0;
    for (const auto& weak : impl().recordsets)
        if (const auto recordset = weak.lock(); recordset && !recordset->closed())
            ++count;
    return count;
}

void Database::Close()
{
    impl().close();
}

} // namespace dao
