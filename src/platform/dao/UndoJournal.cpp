// The undo journal of a connection: temporary triggers on every table of the
// file write, for each row changed, the statement that puts the row back as
// it was into a temporary table. The changes themselves are committed as
// they are made, so the file holds them even when the program ends without
// warning; the journal lives only as long as the connection. The triggers
// are made once and kept while the file's tables stay as they were; between
// journals they stand idle (their WHEN asks the connection whether it keeps
// one).
#include "platform/dao/Connection.h"
#include "platform/dao/Values.h"

#include <sqlite3.h>

namespace dao::detail {

namespace {

constexpr char kJournalTable[] = "dao_undo_journal";
constexpr char kTriggerPrefix[] = "dao_undo_";
constexpr char kKeptFunction[] = "dao_undo_kept";

// `sql` as the inside of an SQL string literal.
QByteArray InLiteral(QByteArray sql)
{
    return sql.replace('\'', "''");
}

// The tables of the file whose rows the journal follows: neither the
// engine's nor the layer's own.
QStringList JournaledTables(Connection& connection)
{
    QStringList tables;
    Stmt list = connection.prepare("SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                                   "'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE '\\_dao\\_%' ESCAPE '\\'");
    while (list.step())
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    return tables;
}

QList<QByteArray> QuotedColumns(Connection& connection, const QString& table)
{
    QList<QByteArray> columns;
    Stmt list = connection.prepare("SELECT name FROM pragma_table_info(?, 'main')");
    BindParameter(list.get(), 1, table);
    while (list.step())
        columns << QuoteIdentifier(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0))));
    return columns;
}

// The columns an update trigger watches: an UPDATE codes the triggers of
// the columns it sets only, so one that sets a few fields of a wide table
// compares those groups rather than every field.
constexpr int kColumnsPerTrigger = 8;

// The triggers of one table: each writes into the journal an SQL text made
// of literal pieces and the old or new row's values (quote() keeps every
// value and its storage class). An update keeps only the fields it changed,
// byte for byte and storage class: one trigger per group of columns writes
// those of its group, and another a rowid moved. Each of these statements
// puts the rowid back and finds the row at its old or new rowid, so they
// run in any order.
QList<QByteArray> TriggersOf(const QString& table, int number, const QList<QByteArray>& columns)
{
    const QByteArray target = "main." + QuoteIdentifier(table);
    const QByteArray name = kTriggerPrefix + QByteArray::number(number);
    const auto trigger = [&](const QByteArray& kind, const QByteArray& event, const QByteArray& statement,
                             const QByteArray& when = {}) {
        return "CREATE TEMP TRIGGER " + name + kind + " AFTER " + event + " ON " + target + " WHEN " + kKeptFunction +
               "()" + when + " BEGIN INSERT INTO " + kJournalTable + "(statement) VALUES(" + statement + "); END";
    };
    const auto update = [&](const QByteArray& assignments) {
        return "'UPDATE " + InLiteral(target) + " SET _rowid_='||old._rowid_" + assignments +
               "||' WHERE _rowid_ IN ('||old._rowid_||','||new._rowid_||')'";
    };
    QList<QByteArray> triggers{
        trigger("i", "INSERT", "'DELETE FROM " + InLiteral(target) + " WHERE _rowid_='||new._rowid_"),
        trigger("r", "UPDATE", update({}), " AND old._rowid_ IS NOT new._rowid_")};
    for (qsizetype first = 0; first < columns.size(); first += kColumnsPerTrigger) {
        const QList<QByteArray> group = columns.mid(first, kColumnsPerTrigger);
        QByteArray assignments;
        for (const QByteArray& column : group)
            assignments += "||CASE WHEN old." + column + " COLLATE BINARY IS new." + column + " AND typeof(old." +
                           column + ") = typeof(new." + column + ") THEN '' ELSE '," + InLiteral(column) +
                           "='||quote(old." + column + ") END";
        triggers << trigger("u" + QByteArray::number(first / kColumnsPerTrigger), "UPDATE OF " + group.join(','),
                            update(assignments));
    }
    QByteArray names = "'INSERT INTO " + InLiteral(target) + "(_rowid_";
    QByteArray values = ") VALUES('||old._rowid_";
    for (const QByteArray& column : columns) {
        names += ',' + InLiteral(column);
        values += "||','||quote(old." + column + ")";
    }
    triggers << trigger("d", "DELETE", names + values + "||')'");
    return triggers;
}

void Run(Connection& connection, const QByteArray& sql)
{
    if (const int rc = sqlite3_exec(connection.handle(), sql.constData(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        connection.fail(rc, QString::fromUtf8(sql));
}

void DropTriggers(Connection& connection)
{
    QList<QByteArray> names;
    Stmt list = connection.prepare("SELECT name FROM temp.sqlite_schema WHERE type = 'trigger' AND name LIKE "
                                   "'dao\\_undo\\_%' ESCAPE '\\'");
    while (list.step())
        names << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    list.release();
    for (const QByteArray& name : names)
        Run(connection, "DROP TRIGGER temp." + name);
}

// Runs `work` in a savepoint of its own: on a failure the file and the
// journal are left as they were.
template <class Work> void AllOrNothing(Connection& connection, Work&& work)
{
    connection.beforeWrite();
    Run(connection, "SAVEPOINT dao_undo");
    try {
        work();
        Run(connection, "RELEASE dao_undo");
    } catch (...) {
        sqlite3_exec(connection.handle(), "ROLLBACK TO dao_undo; RELEASE dao_undo", nullptr, nullptr, nullptr);
        throw;
    }
}

// dao_undo_kept(): whether the connection keeps a journal now.
void JournalKept(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_int(context, static_cast<const Connection*>(sqlite3_user_data(context))->journalKept() ? 1 : 0);
}

} // namespace

void Connection::keepJournal()
{
    if (journal_ || readOnlyFile_)
        return;
    const int cookie = int(queryNumber("PRAGMA schema_version"));
    if (cookie != journalCookie_) {
        AllOrNothing(*this, [&] {
            if (journalCookie_ < 0 &&
                sqlite3_create_function_v2(db_, kKeptFunction, 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, this, JournalKept,
                                           nullptr, nullptr, nullptr) != SQLITE_OK)
                fail(sqlite3_errcode(db_));
            Run(*this, QByteArray("CREATE TEMP TABLE IF NOT EXISTS ") + kJournalTable +
                           "(step INTEGER PRIMARY KEY, statement TEXT NOT NULL)");
            DropTriggers(*this);
            const QStringList tables = JournaledTables(*this);
            for (int i = 0; i < tables.size(); ++i)
                for (const QByteArray& trigger : TriggersOf(tables[i], i, QuotedColumns(*this, tables[i])))
                    Run(*this, trigger);
        });
        journalCookie_ = cookie;
    }
    journal_ = true;
}

void Connection::dropJournal()
{
    if (!journal_)
        return;
    journal_ = false;
    // a kept statement: the journal ends at every undo point
    if (db_)
        exec(QByteArray("DELETE FROM temp.") + kJournalTable);
}

void Connection::rollBackJournal()
{
    if (!journal_)
        return;
    // The statements run below are not journaled themselves.
    journal_ = false;
    try {
        AllOrNothing(*this, [&] {
            QList<QByteArray> statements;
            Stmt list = prepare(QByteArray("SELECT statement FROM temp.") + kJournalTable + " ORDER BY step DESC");
            while (list.step())
                statements << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
            list.release();
            for (const QByteArray& statement : statements)
                Run(*this, statement);
            Run(*this, QByteArray("DELETE FROM temp.") + kJournalTable);
        });
    } catch (...) {
        journal_ = true;
        throw;
    }
    afterWrite();
}

} // namespace dao::detail
