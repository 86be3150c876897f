// Recordsets from SQL. A SELECT over one table opens as a dynaset: the
// statement also returns each record's row id, the records reached so far are
// kept by row id, and a record's values are read from the stepping statement
// or, once data changed or for a record passed, fetched again by row id (so a
// dynaset shows current values and can be written). Other queries, and
// snapshots, keep a copy of each record reached. Before anything writes to the
// file, the statement is read to its end (the membership is fixed).
#include "platform/dao/Recordsets.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include <cstring>

namespace dao::detail {

namespace {

// Offsets point into the original SQL, so callers can slice out text with its own spelling. An
// opening parenthesis and its closing one both carry the depth outside them; what stands between
// is one deeper.
struct Token {
    enum Kind { Word, Quoted, Other, Parameter } kind;
    qsizetype start;
    int depth;
    QString text; // upper-case word, or the unquoted name
};

// Splits just enough SQL to find clauses and names: spaces and comments give no token, and digits
// and operators come out as single characters. Text that ends inside a quote or comment ends the
// scan without an error.
std::vector<Token> Tokenize(const QString& sql)
{
    std::vector<Token> tokens;
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            tokens.push_back({Token::Word, start, depth, sql.mid(start, i - start).toUpper()});
        } else if (c == u'"' || c == u'`' || c == u'[' || c == u'\'') {
            // A doubled closing quote stands for one quote character, so "a""b" gives a"b.
            // Brackets have no such escape: the first ] ends the name.
            const QChar close = c == u'[' ? u']' : c;
            const qsizetype start = i++;
            QString text;
            while (i < n) {
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            // A string literal counts as Other, so a keyword inside it never matches and it cannot
            // pass for a table name or an alias.
            tokens.push_back({c == u'\'' ? Token::Other : Token::Quoted, start, depth, text});
        } else if (c == u'?' || c == u':' || c == u'@' || c == u'$') {
            const qsizetype start = i++;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_'))
                ++i;
            tokens.push_back({Token::Parameter, start, depth, QString()});
        } else {
            // The depth drops before the closing parenthesis is stored and rises after the opening
            // one is, which gives the pair the same depth.
            if (c == u')')
                --depth;
            tokens.push_back({Token::Other, i, depth, QString(c)});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return tokens;
}

// Words are stored in upper case, so `word` must be given in upper case. A quoted name never
// matches, which lets a table or column be called "FROM".
bool IsWord(const Token& token, const char* word)
{
    return token.kind == Token::Word && token.text == QLatin1String(word);
}

// A SELECT over one table: what a dynaset needs to know of it.
struct SingleTable {
    QString table;
    QString rewritten; // the SELECT with the row id as first column
    QString pointSql;  // the same columns for one row id
};

// Works on tokens and then cuts the original text. SELECT Name FROM People p WHERE Age > ? becomes
// SELECT p._rowid_, Name FROM People p WHERE Age > ? for stepping, and SELECT Name FROM People p
// WHERE p._rowid_ = ? for one record (p is quoted in both). False means the query cannot be keyed
// by row id; `result` may then be partly filled and must not be used.
bool AnalyzeSelect(const QString& sql, SingleTable& result)
{
    const std::vector<Token> tokens = Tokenize(sql);
    size_t i = 0;
    if (tokens.empty() || !IsWord(tokens[0], "SELECT"))
        return false;
    ++i;
    if (i < tokens.size() && IsWord(tokens[i], "ALL"))
        ++i;
    // A DISTINCT record may stand for several rows, and adding the row id to the list would make
    // each row distinct again.
    if (i >= tokens.size() || IsWord(tokens[i], "DISTINCT"))
        return false;
    const qsizetype listStart = tokens[i].start;
    size_t from = i;
    // Only a FROM at depth 0 ends the column list; one inside a subquery is passed over. A
    // parameter in the list is refused because pointSql repeats the list but has just the row id
    // bound to it.
    while (from < tokens.size() && !(tokens[from].depth == 0 && IsWord(tokens[from], "FROM"))) {
        if (tokens[from].kind == Token::Parameter)
            return false;
        ++from;
    }
    if (from + 1 >= tokens.size())
        return false;
    // A subquery in place of the table starts with a parenthesis, an Other token, and is refused
    // here.
    const Token& tableToken = tokens[from + 1];
    if (tableToken.kind != Token::Word && tableToken.kind != Token::Quoted)
        return false;
    // The token's text is upper-cased, so an unquoted name is cut from the SQL to keep its
    // spelling.
    result.table = tableToken.kind == Token::Word ? sql.mid(tableToken.start, tableToken.text.size()) : tableToken.text;
    static const QStringList clauses = {"WHERE",  "ORDER",   "LIMIT", "GROUP", "HAVING", "UNION", "INTERSECT",
                                        "EXCEPT", "WINDOW",  "JOIN",  "INNER", "LEFT",   "RIGHT", "FULL",
                                        "CROSS",  "NATURAL", "ON",    "USING", "AS"};
    size_t next = from + 2;
    QString alias;
    if (next < tokens.size() && IsWord(tokens[next], "AS"))
        ++next;
    // An unquoted word after the table is an alias unless it begins a clause; a quoted one is
    // always an alias.
    if (next < tokens.size() && (tokens[next].kind == Token::Quoted ||
                                 (tokens[next].kind == Token::Word && !clauses.contains(tokens[next].text)))) {
        alias = tokens[next].kind == Token::Word ? sql.mid(tokens[next].start, tokens[next].text.size())
                                                 : tokens[next].text;
        ++next;
    }
    const qsizetype fromEnd = next < tokens.size() ? tokens[next].start : sql.size();
    // What follows the table must be one of these. A second table, a join or the dot of a
    // schema-qualified name stops the analysis here.
    if (next < tokens.size() && !IsWord(tokens[next], "WHERE") && !IsWord(tokens[next], "ORDER") &&
        !IsWord(tokens[next], "LIMIT") && tokens[next].text != u";")
        return false;
    static const QStringList unsupported = {"GROUP", "HAVING", "UNION", "INTERSECT", "EXCEPT", "WINDOW", "JOIN"};
    // Looks at depth 0 alone, so a subquery inside the WHERE may group or join freely. At the
    // outer level, a grouped or compound record has no single row id.
    for (size_t t = next; t < tokens.size(); ++t) {
        if (tokens[t].depth == 0 && ((tokens[t].kind == Token::Word && unsupported.contains(tokens[t].text)) ||
                                     (tokens[t].kind == Token::Other && tokens[t].text == u",")))
            return false;
    }
    // Once a table has an alias, SQLite no longer accepts its own name as a qualifier.
    const QString qualifier = QString::fromUtf8(QuoteIdentifier(alias.isEmpty() ? result.table : alias));
    const QString list = sql.mid(listStart, tokens[from].start - listStart).trimmed();
    result.rewritten = sql.left(listStart) + qualifier + QStringLiteral("._rowid_, ") + sql.mid(listStart);
    // The WHERE is left out on purpose of the row id lookup: a record changed so that it no longer
    // meets the condition stays in the set and can still be read.
    result.pointSql = QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") +
                      sql.mid(tableToken.start, fromEnd - tableToken.start).trimmed() + QStringLiteral(" WHERE ") +
                      qualifier + QStringLiteral("._rowid_ = ?");
    return true;
}

// The records of a query, shared by a recordset and its clones.
struct QueryData final : StatementHolder {
    std::shared_ptr<Connection> connection;
    QByteArray sql;
    QVariantList parameters;
    // Chooses the store: `keys` when true, `rows` when false. The other one stays empty.
    bool keyed = false;
    // Describes the caller's columns; the added row id is not among them.
    std::vector<ColumnInfo> columns;

    Stmt statement;
    // Once set, no further record is fetched, even though the statement is gone.
    bool exhausted = false;
    // True while the connection has this object in its list of holders, so adding and removing
    // stay paired.
    bool holding = false;
    std::vector<qint64> keys; // dynaset: row ids in order
    // Row id to index in `keys`, for finding a bookmark's record.
    QHash<qint64, qint64> positions;
    // Deleted records keep their place in `keys` and are skipped through this set, so positions
    // held by clones do not shift.
    QSet<qint64> deletedKeys;
    std::vector<std::vector<QVariant>> rows; // snapshot: copies

    // The connection holds a plain pointer to this object while it is registered, so it must be
    // taken off the list before the memory goes.
    ~QueryData() override { letGo(); }

    qint64 count() const { return keyed ? qint64(keys.size()) : qint64(rows.size()); }

    void letGo()
    {
        statement.release();
        if (holding) {
            holding = false;
            connection->removeHolder(this);
        }
    }

    // Reads one more record; false at the end.
    bool fetchOne()
    {
        // letGo clears the statement; without this test, the next call would prepare the query
        // again and append its records a second time.
        if (exhausted)
            return false;
        // The query starts with the first fetch. Parameters count from 0 in the list and from 1 in
        // SQLite.
        if (!statement) {
            statement = connection->prepare(sql);
            for (int i = 0; i < parameters.size(); ++i)
                BindParameter(statement.get(), i + 1, parameters[i]);
            if (!holding) {
                connection->addHolder(this);
                holding = true;
            }
        }
        if (!statement.step()) {
            exhausted = true;
            letGo();
            return false;
        }
        if (keyed) {
            // Column 0 is the row id that AnalyzeSelect put in front. The values are not copied;
            // they are read on demand.
            const qint64 rowid = sqlite3_column_int64(statement.get(), 0);
            positions.insert(rowid, qint64(keys.size()));
            keys.push_back(rowid);
        } else {
            std::vector<QVariant> row;
            row.reserve(columns.size());
            for (int i = 0; i < int(columns.size()); ++i)
                row.push_back(ReadColumn(statement.get(), i, columns[i].type));
            rows.push_back(std::move(row));
        }
        return true;
    }

    // Fetches just far enough. With 3 records read, reach(5) steps three more times and returns
    // true, or returns false if the query ends sooner.
    bool reach(qint64 position)
    {
        while (count() <= position && fetchOne()) {
        }
        return position < count();
    }

    // Reads the statement to its end (the records are fixed) and lets it go.
    void drain()
    {
        // An error while reading is not passed on: the set ends at the records already read. A
        // closing connection is not read any further.
        try {
            while (!connection->closing() && fetchOne()) {
            }
        } catch (const Error&) {
            exhausted = true;
        }
        letGo();
    }

    // Reads the rest instead of dropping the statement, since the records not yet reached would
    // otherwise be lost to this recordset and its clones.
    void detach() override { drain(); }

    // The stepping statement stands on record `position` with nothing changed since.
    bool onStatement(qint64 position) const { return statement && position == count() - 1; }
};

// A cursor over a QueryData. Each clone has its own position and its own row id lookup, while the
// records reached and the deletions are common to them. `position_` is an index that counts
// deleted records too; the public position leaves them out.
class QueryRecordset final : public RecordsetImpl {
public:
    QueryRecordset(std::shared_ptr<DatabaseImpl> database, RecordsetType type, bool readOnly,
                   std::shared_ptr<QueryData> data, QByteArray pointSql, QString name,
                   std::shared_ptr<const TableSchema> table)
        : RecordsetImpl(std::move(database), type, readOnly), data_(std::move(data)), pointSql_(std::move(pointSql))
    {
        name_ = std::move(name);
        setColumns(data_->columns);
        // Only a keyed query has a base table. Setting it reports the table as open to the
        // connection until close.
        if (table)
            setBaseTable(std::move(table));
    }

    // close calls the virtual detach, which would no longer reach this class from the base
    // destructor.
    ~QueryRecordset() override { close(); }

    // Gives up only this recordset's lookup statement. The shared QueryData is a holder of its own
    // and is detached separately. The next read prepares the lookup again.
    void detach() override
    {
        fetched_.release();
        if (holding_) {
            holding_ = false;
            connection_->removeHolder(this);
        }
    }

    // Like moveFirst, but an empty result is no error: it leaves BOF and EOF both true.
    void positionFirst()
    {
        const qint64 first = forwardFrom(0);
        if (first >= 0) {
            land(first);
        } else {
            bof_ = eof_ = true;
            onRow_ = false;
        }
    }

    bool bof() const override { return bof_; }
    bool eof() const override { return eof_; }

    void moveFirst() override
    {
        checkTable();
        const qint64 first = forwardFrom(0);
        if (first < 0) {
            bof_ = eof_ = true;
            onRow_ = false;
            Fail(3021);
        }
        land(first);
    }

    // The last record is known only when the query has been read to its end, so this costs a full
    // read.
    void moveLast() override
    {
        checkTable();
        data_->drain();
        const qint64 last = backwardFrom(data_->count() - 1);
        if (last < 0) {
            bof_ = eof_ = true;
            onRow_ = false;
            Fail(3021);
        }
        land(last);
    }

    // From BOF it goes to the first record. From the last one it goes to EOF without an error, and
    // a further call fails with 3021. A record just deleted still counts as a place to move on
    // from.
    void moveNext() override
    {
        checkTable();
        qint64 from = 0;
        if (eof_ || (!bof_ && !onRow_))
            Fail(3021);
        if (!bof_)
            from = position_ + 1;
        const qint64 next = forwardFrom(from);
        if (next < 0) {
            onRow_ = bof_ = false;
            eof_ = true;
            position_ = data_->count();
            return;
        }
        land(next);
    }

    // Mirrors moveNext. Coming from EOF, the count has to be final before the search starts at the
    // last record.
    void movePrevious() override
    {
        checkTable();
        if (bof_ || (!eof_ && !onRow_))
            Fail(3021);
        qint64 from = eof_ ? -1 : position_ - 1;
        if (eof_) {
            data_->drain();
            from = data_->count() - 1;
        }
        const qint64 previous = backwardFrom(from);
        if (previous < 0) {
            onRow_ = eof_ = false;
            bof_ = true;
            position_ = -1;
            return;
        }
        land(previous);
    }

    // A keyed record is marked by its row id, a copied one by its index, each under its own tag so
    // that one is not taken for the other.
    QByteArray bookmark() override
    {
        checkTable();
        if (!onRow_)
            Fail(3021);
        if (deleted_)
            Fail(3167);
        return data_->keyed ? MakeBookmark('K', data_->keys[position_]) : MakeBookmark('S', position_);
    }

    // Finds only records already reached; the query is not read further to look for one. An
    // unknown or foreign bookmark gives 3159, a deleted record 3167, and the position stays as it
    // was.
    void setBookmark(const QByteArray& bookmark) override
    {
        checkTable();
        qint64 value = 0;
        qint64 position = -1;
        if (data_->keyed && ReadBookmark(bookmark, 'K', value))
            position = data_->positions.value(value, -1);
        else if (!data_->keyed && ReadBookmark(bookmark, 'S', value) && value >= 0 && value < data_->count())
            position = value;
        if (position < 0)
            Fail(3159);
        if (data_->keyed && data_->deletedKeys.contains(value))
            Fail(3167);
        land(position);
    }

    // Counts the records reached so far, less the deleted ones, so it grows with movement and is
    // final after moveLast.
    qint64 recordCount() override
    {
        checkTable();
        return data_->count() - data_->deletedKeys.size();
    }

    qint64 absolutePosition() override
    {
        checkTable();
        if (!onRow_)
            return -1;
        if (deleted_)
            Fail(3167);
        // Subtracts the deleted records that come before. With index 1 deleted, the record at
        // index 3 has position 2.
        qint64 before = position_;
        for (const qint64 key : std::as_const(data_->deletedKeys)) {
            if (data_->positions.value(key) < position_)
                --before;
        }
        return before;
    }

    void setAbsolutePosition(qint64 position) override
    {
        checkTable();
        if (position < 0)
            Fail(3001);
        // Walks forward over the remaining records, the reverse of absolutePosition: with index 1
        // deleted, position 2 goes through 0 and 2 to index 3. Going past the end gives 3001 and
        // leaves the current record alone.
        qint64 at = forwardFrom(0);
        for (qint64 i = 0; i < position && at >= 0; ++i)
            at = forwardFrom(at + 1);
        if (at < 0)
            Fail(3001);
        land(at);
    }

    // The clone shares `data_` but starts without a current record: moveNext and movePrevious fail
    // with 3021 until it is placed by moveFirst, moveLast, a position or a bookmark.
    std::shared_ptr<RecordsetImpl> clone() override
    {
        checkTable();
        return std::make_shared<QueryRecordset>(database_, type_, readOnly_, data_, pointSql_, name_, table_);
    }

    void requery() override
    {
        checkTable();
        detach();
        // A new QueryData is made instead of emptying the old one, because clones may still stand
        // on the old records. The parameters are those given at opening.
        auto fresh = std::make_shared<QueryData>();
        fresh->connection = data_->connection;
        fresh->sql = data_->sql;
        fresh->parameters = data_->parameters;
        fresh->keyed = data_->keyed;
        fresh->columns = data_->columns;
        data_ = std::move(fresh);
        positionFirst();
    }

    bool restartable() const override { return true; }

protected:
    QVariant currentValue(int column) override
    {
        checkTable();
        if (!onRow_)
            Fail(3021);
        if (deleted_)
            Fail(3167);
        if (!data_->keyed)
            return data_->rows[position_][column];
        // The stepping statement carries the row id first, hence column + 1; the lookup statement
        // further down has no such column.
        if (data_->onStatement(position_))
            return ReadColumn(data_->statement.get(), column + 1, columns()[column].type);
        const qint64 rowid = data_->keys[position_];
        // The lookup stays on its row and serves further columns until the record or the data
        // version changes. A row that is no longer found was deleted by someone else and gives
        // 3167.
        const quint64 version = conn().dataVersion();
        if (!fetched_ || fetchedRowid_ != rowid || fetchedVersion_ != version) {
            fetched_ = conn().prepare(pointSql_);
            sqlite3_bind_int64(fetched_.get(), 1, rowid);
            if (!holding_) {
                conn().addHolder(this);
                holding_ = true;
            }
            if (!fetched_.step()) {
                fetched_.release();
                Fail(3167);
            }
            fetchedRowid_ = rowid;
            fetchedVersion_ = version;
        }
        return ReadColumn(fetched_.get(), column, columns()[column].type);
    }

    qint64 currentRowid() override
    {
        checkTable();
        if (!onRow_)
            Fail(3021);
        if (deleted_)
            Fail(3167);
        return data_->keys[position_];
    }

    QByteArray bookmarkOf(qint64 rowid) const override { return MakeBookmark('K', rowid); }

    void inserted(qint64 rowid) override
    {
        // The set must be complete first, so that the new record comes last. It is added whatever
        // the query's WHERE and ORDER BY say, and the cursor does not move.
        data_->drain();
        data_->positions.insert(rowid, qint64(data_->keys.size()));
        data_->keys.push_back(rowid);
    }

    // Nothing to refresh: a keyed recordset keeps no values, and currentValue notices the new data
    // version.
    void updated(const std::vector<char>&, const std::vector<Stored>&) override {}

    // The cursor stays on the deleted record. Reading it gives 3167 until a move lands elsewhere.
    void deleted() override
    {
        data_->deletedKeys.insert(data_->keys[position_]);
        deleted_ = true;
    }

    bool writable() const override { return data_->keyed && type_ == dbOpenDynaset; }

private:
    bool skipped(qint64 position) const { return data_->keyed && data_->deletedKeys.contains(data_->keys[position]); }

    // Returns `position` or the next index that is not deleted, fetching as needed; -1 at the end
    // of the query.
    qint64 forwardFrom(qint64 position)
    {
        while (data_->reach(position)) {
            if (!skipped(position))
                return position;
            ++position;
        }
        return -1;
    }

    // Fetches nothing, so `position` must already be reached; callers start from the current
    // record or drain first.
    qint64 backwardFrom(qint64 position)
    {
        for (; position >= 0; --position) {
            if (!skipped(position))
                return position;
        }
        return -1;
    }

    // The one place that makes a record current, and the one that clears the deleted mark.
    void land(qint64 position)
    {
        position_ = position;
        onRow_ = true;
        bof_ = eof_ = deleted_ = false;
    }

    std::shared_ptr<QueryData> data_;
    QByteArray pointSql_;
    // -1 before the first record, the record count after the last.
    qint64 position_ = -1;
    bool bof_ = false;
    bool eof_ = false;
    // False at BOF and EOF, and in a fresh clone.
    bool onRow_ = false;
    bool deleted_ = false;
    Stmt fetched_;
    // Together with the version below, tells which row and which state of the data `fetched_`
    // stands for.
    qint64 fetchedRowid_ = 0;
    quint64 fetchedVersion_ = 0;
    bool holding_ = false;
};

// The field type of a column's declared type. Queries are opened again and again over
// few declared types: each text is parsed once per thread.
DataType DeclaredColumnType(const char* declared)
{
    thread_local QHash<QByteArray, DataType> parsed;
    // The lookup key borrows the statement's text without copying it. The stored key has to be a
    // real copy, since that text goes away with the statement.
    const QByteArray text = QByteArray::fromRawData(declared, qsizetype(std::strlen(declared)));
    if (const auto found = parsed.constFind(text); found != parsed.cend())
        return *found;
    DataType type = dbText;
    int size = 0;
    ParseDeclaredType(QString::fromUtf8(text), type, size);
    parsed.insert(QByteArray(declared), type);
    return type;
}

} // namespace

// Too few parameters report how many are missing: 3 expected and 1 given names 2. Too many are
// refused as well.
void CheckParameterCount(sqlite3_stmt* statement, const QVariantList& parameters)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected > parameters.size())
        Fail(3061, {QString::number(expected - parameters.size())});
    if (expected < parameters.size())
        Fail(3001);
}

// `first` skips the added row id. A column is tied to a table field by its origin, not by its
// shown name, so Name AS n can still be written, while an expression has no origin and gets no
// field.
std::vector<ColumnInfo> QueryColumns(sqlite3_stmt* statement, int first, const TableSchema* table)
{
    std::vector<ColumnInfo> columns;
    for (int i = first; i < sqlite3_column_count(statement); ++i) {
        ColumnInfo info;
        info.name = QString::fromUtf8(sqlite3_column_name(statement, i));
        const char* origin = sqlite3_column_origin_name(statement, i);
        const char* from = sqlite3_column_table_name(statement, i);
        if (table && origin && from && QString::fromUtf8(from).compare(table->name, Qt::CaseInsensitive) == 0)
            info.tableField = table->findField(QString::fromUtf8(origin));
        if (info.tableField >= 0) {
            info.type = table->fields[info.tableField].type;
        } else if (const char* declared = sqlite3_column_decltype(statement, i)) {
            info.type = DeclaredColumnType(declared);
        }
        columns.push_back(std::move(info));
    }
    return columns;
}

// Falls back to copied records when the SELECT cannot be analyzed or the connection gives no table
// for its name. The schema is checked before the table is looked up, so the fields match the file.
std::shared_ptr<RecordsetImpl> OpenQueryRecordset(const std::shared_ptr<DatabaseImpl>& database, const QString& sql,
                                                  const QVariantList& parameters, int type, bool readOnly)
{
    Connection& c = database->conn();
    c.checkSchema();
    SingleTable single;
    std::shared_ptr<const TableSchema> table;
    if (type == dbOpenDynaset && AnalyzeSelect(sql, single))
        table = c.table(single.table);
    auto data = std::make_shared<QueryData>();
    data->connection = database->connection;
    data->keyed = table != nullptr;
    data->sql = (data->keyed ? single.rewritten : sql).toUtf8();
    data->parameters = parameters;
    {
        // Prepared only to check the parameters and describe the columns, and gone at the end of
        // the block. The records come from a statement that fetchOne prepares.
        Stmt probe = c.prepare(data->sql);
        CheckParameterCount(probe.get(), parameters);
        data->columns = QueryColumns(probe.get(), data->keyed ? 1 : 0, table.get());
    }
    // Any type other than a snapshot is reported as a dynaset, even when its records are copies;
    // writable tells the two apart.
    const RecordsetType kind = type == dbOpenSnapshot ? dbOpenSnapshot : dbOpenDynaset;
    auto recordset = std::make_shared<QueryRecordset>(database, kind, readOnly, data, single.pointSql.toUtf8(),
                                                      sql.left(256), table);
    recordset->positionFirst();
    return recordset;
}

} // namespace dao::detail
