/*
 * Translates between table descriptions in memory and their form in an SQLite file. One half
 * writes CREATE TABLE and CREATE INDEX statements, with the rules of each field as CHECK
 * constraints whose names carry an error number. Side tables keep what SQLite's own schema has no
 * place for, and LoadTable puts both sources together again into a TableSchema. Field lookup by
 * name goes through a case-blind hash table that finish() builds, so finish() has to run after the
 * fields are set and before findField(). The last part picks index names that are still free in
 * the whole schema.
 */
#include "platform/dao/Schema.h"

#include "platform/dao/Connection.h"
#include "platform/dao/Error.h"
#include "platform/dao/SqlFunctions.h"

#include <sqlite3.h>

#include <QHash>
#include <QList>
#include <QStringBuilder>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace dao::detail {

namespace {

// These names go into SQL text unquoted. Their common prefix is refused by IsValidName, and both
// TableNames and LoadTable leave such tables out.
const QByteArray kFieldsTable = "_dao_fields";
const QByteArray kIndexesTable = "_dao_indexes";
const QByteArray kInfoTable = "_dao_info";

// A NULL column gives an empty string. The text is fetched before its byte count, as the fetch may
// convert the value.
QString ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

char32_t FoldChar(char32_t c)
{
    // The ASCII branch must agree with LowerAscii, or the two ways of hashing a name would part.
    if (c < 128)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Multiplying by a byte value repeats it in all eight bytes: times 0x80 gives the mask of the top
// bits.
constexpr quint64 kEachByte = 0x0101010101010101ull;

// Eight bytes below 0x80 with their ASCII capitals lower-cased.
quint64 LowerAscii(quint64 word)
{
    // With bytes below 0x80 no sum carries into the next byte (0x7F + 0x3F is 0xBE). For 'A', 0x41
    // + 0x3F = 0x80 sets the top bit and 0x41 + 0x25 = 0x66 does not, so 0x80 >> 2 = 0x20 is added
    // and gives 'a'. For '[', 0x5B + 0x25 = 0x80 sets both, and the byte stays.
    const quint64 fromA = word + kEachByte * (0x80 - 'A');     // top bit set from 'A' up
    const quint64 pastZ = word + kEachByte * (0x80 - 'Z' - 1); // top bit set past 'Z'
    return word | ((fromA & ~pastZ & (kEachByte * 0x80)) >> 2);
}

quint64 MixWord(quint64 hash, quint64 word)
{
    // A multiplication carries changes upwards alone; the shift brings the high half back down, so
    // that the low bits depend on the whole word as well.
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 32);
}

// A hash of folded bytes, eight at a time (the last word padded with zeros).
size_t HashBytes(QByteArrayView bytes)
{
    // Starting from the length tells apart names that differ just by the zeros of the padding.
    quint64 hash = quint64(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); i += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + i, size_t(std::min<qsizetype>(8, bytes.size() - i)));
        hash = MixWord(hash, word);
    }
    return size_t(hash);
}

// The hash of a name folded code point by code point; a name that folds to
// ASCII hashes as its folded bytes, so that it meets its ASCII spellings.
size_t HashFolded(QAnyStringView name)
{
    QList<uint> folded = name.toString().toUcs4();
    bool ascii = true;
    for (uint& c : folded) {
        // A character outside ASCII can fold into it: the Kelvin sign U+212A becomes 'k'. The
        // check is therefore made on the folded characters, not on the name as given.
        c = FoldChar(c);
        ascii = ascii && c < 0x80;
    }
    // Other names hash as four bytes for each code point.
    if (!ascii)
        return HashBytes(
            QByteArrayView(reinterpret_cast<const char*>(folded.constData()), folded.size() * sizeof(uint)));
    QByteArray bytes(folded.size(), Qt::Uninitialized);
    std::copy(folded.cbegin(), folded.cend(), bytes.begin());
    return HashBytes(bytes);
}

// The most rules a field has, and the bytes of a field's definition besides its name.
constexpr qsizetype kRules = 3;
// An estimate for reserving memory; a longer definition still fits, at the cost of another
// allocation.
constexpr qsizetype kFieldSqlRoom = 192;

// The constraint of a rule, named "<error number>|<field>"; `column` is the field's quoted name.
void AppendConstraint(QByteArray& sql, int number, const QByteArray& column, const QByteArray& check)
{
    // After its opening quote, the constraint's quoted name ends as the column's does.
    char digits[12];
    // to_chars writes no terminating zero, so the length comes from the pointer it returns. Twelve
    // characters hold any 32-bit int with its sign.
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    sql += " CONSTRAINT \"";
    sql += QByteArrayView(digits, written.ptr - digits);
    sql += '|';
    // The column's closing quote also closes the constraint's name: number 3163 and column "Size"
    // give CONSTRAINT "3163|Size".
    sql += QByteArrayView(column).sliced(1);
    sql += " CHECK(";
    sql += check;
    sql += ')';
}

} // namespace

// Folds and hashes a name, without allocating when it is short and ASCII. Any other name goes to
// HashFolded, which gives an ASCII name the same hash, so the way taken does not affect whether
// two spellings meet.
NameTable::Folded::Folded(QAnyStringView name)
{
    // The code units into the buffer, then eight at a time: the ASCII check,
    // the lower-casing and the hash (as HashBytes gives it).
    name.visit([this](auto view) {
        if (view.size() > kLongest)
            return;
        if constexpr (std::is_same_v<decltype(view), QStringView>) {
            // The units are or-ed together and tested once after the loop. Units from 0x80 up lose
            // bits in the narrowing, but the return then leaves the buffer unused.
            char16_t seen = 0;
            for (qsizetype i = 0; i < view.size(); ++i) {
                seen |= view.utf16()[i];
                buffer[i] = char(view.utf16()[i]);
            }
            if (seen >= 0x80)
                return;
        } else {
            // One-byte views are copied unchecked; the word loop below finds their bytes from 0x80
            // up.
            std::copy_n(view.data(), view.size(), buffer);
        }
        length = view.size();
    });
    if (ascii()) {
        // Clears what follows the name, so that the last word is padded with zeros as in
        // HashBytes. The buffer needs eight bytes of room beyond kLongest for this.
        std::memset(buffer + length, 0, 8);
        quint64 seen = 0;
        quint64 sum = quint64(length);
        for (qsizetype i = 0; i < length; i += 8) {
            quint64 word;
            std::memcpy(&word, buffer + i, 8);
            seen |= word;
            // A word with a byte from 0x80 up comes out wrong here, but seen has recorded it and
            // the result is dropped after the loop.
            word = LowerAscii(word);
            std::memcpy(buffer + i, &word, 8);
            sum = MixWord(sum, word);
        }
        if (!(seen & (kEachByte * 0x80))) {
            hash = size_t(sum);
            return;
        }
        // Marks the name as not ASCII. HashFolded starts again from the name itself, since the
        // buffer has already been changed.
        length = -1;
    }
    hash = HashFolded(name);
}

// The folded bytes are copied out, because the buffer ends with the local Folded. A name that is
// not ASCII leaves just its hash in the entry.
NameTable::Entry NameTable::Entry::of(const QString& name)
{
    const Folded folded(name);
    Entry entry;
    entry.hash = folded.hash;
    entry.ascii = folded.ascii();
    if (entry.ascii)
        entry.folded = folded.bytes().toByteArray();
    return entry;
}

// Derives the quoted names, the comma-separated column list and the name lookup from name and
// fields. Nothing updates them later, so a change of either calls for another finish().
void TableSchema::finish()
{
    quotedName = QuoteIdentifier(name);
    quotedFields.clear();
    columnList.clear();
    for (const FieldSchema& field : fields) {
        quotedFields.push_back(QuoteIdentifier(field.name));
        if (!columnList.isEmpty())
            columnList += ',';
        columnList += quotedFields.back();
    }
    names_.build(int(fields.size()), [this](int i) -> const QString& { return fields[i].name; });
}

int TableSchema::findField(QAnyStringView name) const
{
    // The lookup works with positions and asks for the names through the function, so it relies on
    // fields being as they were when it was built.
    return names_.find(name, [this](int i) -> const QString& { return fields[i].name; });
}

// A plain search that needs no finish(); -1 when no index has the name.
int TableSchema::findIndex(QStringView name) const
{
    for (int i = 0; i < int(indexes.size()); ++i) {
        if (name.compare(indexes[i].name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Order counts: the same fields or indexes in another order make another shape, and so does a name
// that differs just in case. Field attributes and the primary mark of an index are not compared.
bool SameShape(const TableSchema& a, const TableSchema& b)
{
    if (a.name != b.name || a.fields.size() != b.fields.size() || a.indexes.size() != b.indexes.size())
        return false;
    for (size_t i = 0; i < a.fields.size(); ++i) {
        const FieldSchema& x = a.fields[i];
        const FieldSchema& y = b.fields[i];
        if (x.name != y.name || x.type != y.type || x.size != y.size || x.required != y.required ||
            x.allowZeroLength != y.allowZeroLength || !StoredEqual(x.defaultValue, y.defaultValue))
            return false;
    }
    for (size_t i = 0; i < a.indexes.size(); ++i) {
        const IndexSchema& x = a.indexes[i];
        const IndexSchema& y = b.indexes[i];
        if (x.name != y.name || x.sqlName != y.sqlName || x.unique != y.unique || x.fields != y.fields)
            return false;
    }
    return true;
}

bool IsValidName(const QString& name)
{
    // The length is counted in UTF-16 units, 1 to 64. The prefix is kept for the layer's own
    // tables.
    if (name.isEmpty() || name.size() > 64 || name.startsWith(u' ') ||
        name.startsWith(QLatin1String("_dao_"), Qt::CaseInsensitive))
        return false;
    // SQLite reserves this prefix for its internal objects and refuses to create others with it.
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return false;
    // SQLite's names of the row id.
    for (const char* reserved : {"rowid", "oid", "_rowid_"}) {
        // A column with one of these names would hide the row id from queries that ask for it by
        // that name.
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 32 || c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']')
            return false;
    }
    return true;
}

QStringList TableNames(Connection& connection)
{
    // In LIKE an underscore matches any character, hence the escapes: without them a table named
    // sqliteX1 would be left out too.
    Stmt statement = connection.prepare(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE '\\_dao\\_%' ESCAPE '\\' ORDER BY rowid");
    QStringList names;
    while (statement.step())
        names << ColumnText(statement.get(), 0);
    return names;
}

// Returns null for a table that does not exist and for internal ones. The field properties come
// from SQLite's schema and are completed from the side tables; the indexes follow once the fields
// can be looked up.
std::shared_ptr<TableSchema> LoadTable(Connection& connection, const QString& name)
{
    if (name.startsWith(QLatin1String("_dao_"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return nullptr;
    auto table = std::make_shared<TableSchema>();
    {
        Stmt statement = connection.prepare("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? "
                                            "COLLATE NOCASE");
        BindParameter(statement.get(), 1, name);
        if (!statement.step())
            return nullptr;
        // The spelling in the schema replaces the caller's, which may differ in case, and serves
        // for the queries that follow.
        table->name = ColumnText(statement.get(), 0);
    }
    QHash<QString, std::pair<int, bool>> extras; // lower-case field name -> attributes, allowZeroLength
    {
        Stmt statement = connection.prepare("SELECT FieldName, Attributes, AllowZeroLength FROM " + kFieldsTable +
                                            " WHERE TableName = ?");
        BindParameter(statement.get(), 1, table->name);
        while (statement.step())
            extras.insert(ColumnText(statement.get(), 0).toLower(),
                          {sqlite3_column_int(statement.get(), 1), sqlite3_column_int(statement.get(), 2) != 0});
    }
    {
        Stmt statement = connection.prepare("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)");
        BindParameter(statement.get(), 1, table->name);
        while (statement.step()) {
            FieldSchema field;
            field.name = ColumnText(statement.get(), 0);
            ParseDeclaredType(ColumnText(statement.get(), 1), field.type, field.size);
            field.required = sqlite3_column_int(statement.get(), 2) != 0;
            // SQLite gives the default as the SQL text of its expression, a string still in its
            // quotes, so it is parsed back into a value. NULL means that no default was declared.
            if (sqlite3_column_type(statement.get(), 3) != SQLITE_NULL)
                field.defaultValue = ParseSqlLiteral(ColumnText(statement.get(), 3));
            const auto extra = extras.constFind(field.name.toLower());
            if (extra != extras.constEnd()) {
                field.attributes = extra->first;
                field.allowZeroLength = extra->second;
            } else {
                field.allowZeroLength = true; // made outside the layer: no rule to keep
            }
            table->fields.push_back(std::move(field));
        }
    }
    // Must come before the indexes are read, as findField() below uses the lookup built here.
    table->finish();
    QHash<QString, std::pair<QString, bool>> names; // SQLite index name -> engine name, primary
    {
        Stmt statement =
            connection.prepare("SELECT SqlName, IndexName, IsPrimary FROM " + kIndexesTable + " WHERE TableName = ?");
        BindParameter(statement.get(), 1, table->name);
        while (statement.step())
            names.insert(ColumnText(statement.get(), 0),
                         {ColumnText(statement.get(), 1), sqlite3_column_int(statement.get(), 2) != 0});
    }
    // SQLite generally lists the newest index first, so descending order brings them back in the
    // order of creation.
    Stmt list = connection.prepare("SELECT name, \"unique\" FROM pragma_index_list(?) ORDER BY seq DESC");
    BindParameter(list.get(), 1, table->name);
    while (list.step()) {
        IndexSchema index;
        index.sqlName = ColumnText(list.get(), 0);
        index.unique = sqlite3_column_int(list.get(), 1) != 0;
        const auto known = names.constFind(index.sqlName);
        // An index without a row in the side table goes by its SQLite name and does not count as
        // primary.
        index.name = known != names.constEnd() ? known->first : index.sqlName;
        index.primary = known != names.constEnd() && known->second;
        Stmt columns = connection.prepare("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        BindParameter(columns.get(), 1, index.sqlName);
        // An indexed expression has no column name, so no field is found for it. As IndexSchema
        // holds nothing but field positions, the whole index is then left out.
        bool usable = true;
        while (columns.step()) {
            const int position = table->findField(ColumnText(columns.get(), 0));
            usable = usable && position >= 0;
            index.fields.push_back(position);
        }
        if (usable && !index.fields.empty())
            table->indexes.push_back(std::move(index));
    }
    return table;
}

// Lists the checks a field's values must pass, each with the error number its constraint will
// carry. A CHECK that yields NULL passes in SQLite, so the length and range rules let NULL
// through; refusing it is left to NOT NULL. A text field of size 20 without zero-length strings
// gets three rules: the type, length <= 20 and length > 0, which is the count kRules stands for.
std::vector<FieldRule> FieldRules(const FieldSchema& field)
{
    const QByteArray column = QuoteIdentifier(field.name);
    std::vector<FieldRule> rules;
    rules.reserve(kRules);
    switch (field.type) {
    case dbText:
    case dbMemo:
        rules.push_back({3421, "typeof(" % column % ") IN ('text','null')"});
        if (field.type == dbText)
            rules.push_back({3163, "length(" % column % ") <= " % QByteArray::number(field.size)});
        if (!field.allowZeroLength)
            rules.push_back({3315, "length(" % column % ") > 0"});
        break;
    case dbLongBinary: rules.push_back({3421, "typeof(" % column % ") IN ('blob','null')"}); break;
    case dbBoolean:
        rules.push_back({3421, "typeof(" % column % ") IN ('integer','null')"});
        // True is stored as -1, so a 1 is refused, with the same error as a wrong type.
        rules.push_back({3421, column % " IN (0,-1)"});
        break;
    case dbByte:
    case dbInteger:
    case dbLong: {
        // BETWEEN includes both ends, so 0 and 255 are valid bytes.
        const char* range = field.type == dbByte      ? "0 AND 255"
                            : field.type == dbInteger ? "-32768 AND 32767"
                                                      : "-2147483648 AND 2147483647";
        rules.push_back({3421, "typeof(" % column % ") IN ('integer','null')"});
        rules.push_back({3349, column % " BETWEEN " % range});
        break;
    }
    case dbSingle:
    case dbDouble:
    case dbDate:
    case dbCurrency:
        rules.push_back({3421, "typeof(" % column % ") IN ('real','null')"});
        if (field.type == dbSingle)
            rules.push_back({3349, "abs(" % column % ") <= 3.4028234663852886e38"});
        else if (field.type == dbDate)
            rules.push_back({3349, column % " BETWEEN -657434.0 AND 2958466.0"});
        else if (field.type == dbCurrency)
            rules.push_back({3349, "abs(" % column % ") <= 922337203685477.5807"});
        break;
    }
    return rules;
}

// The column must come already quoted, since its first character is cut off as the opening quote.
// The result starts with a space, ready to follow other SQL.
QByteArray RuleConstraint(const FieldRule& rule, const QByteArray& column)
{
    QByteArray sql;
    AppendConstraint(sql, rule.error, column, rule.check);
    return sql;
}

QByteArray FieldSql(const FieldSchema& field)
{
    const QByteArray column = QuoteIdentifier(field.name);
    QByteArray sql;
    // The name once, then twice in each rule (its constraint's name and its check).
    sql.reserve((2 * kRules + 1) * column.size() + kFieldSqlRoom);
    sql += column;
    sql += ' ';
    sql += DeclaredType(field.type, field.size);
    if (field.required)
        sql += " NOT NULL";
    // A null default value means no DEFAULT clause at all.
    if (!IsNull(field.defaultValue)) {
        sql += " DEFAULT ";
        sql += SqlLiteral(field.defaultValue);
    }
    if (field.type == dbText || field.type == dbMemo) {
        // Comparisons and indexes on the column take this collation by default, which is why
        // CreateIndexSql names none. SQLite needs it registered on each connection that compares
        // or sorts such a column.
        sql += " COLLATE ";
        sql += kTextCollation;
    }
    for (const FieldRule& rule : FieldRules(field))
        AppendConstraint(sql, rule.error, column, rule.check);
    return sql;
}

// The name to create comes apart from table.name, so the same fields can be built under another
// name; the constraints mention fields alone and stay the same. Indexes and side-table rows are
// not part of this statement.
QByteArray CreateTableSql(const TableSchema& table, const QString& sqlName)
{
    QByteArray sql = "CREATE TABLE " + QuoteIdentifier(sqlName) + " (";
    sql.reserve(sql.size() + qsizetype(table.fields.size()) * kFieldSqlRoom * 2);
    for (size_t i = 0; i < table.fields.size(); ++i) {
        if (i)
            sql += ", ";
        sql += FieldSql(table.fields[i]);
    }
    sql += ')';
    return sql;
}

// The positions in index.fields must be valid in table.fields, and there must be at least one, as
// SQLite accepts no empty column list. The index goes on table.name, so a table must exist under
// that name when this runs.
QByteArray CreateIndexSql(const TableSchema& table, const IndexSchema& index)
{
    QByteArray sql = QByteArray(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                     QuoteIdentifier(index.sqlName) + " ON " + QuoteIdentifier(table.name) + " (";
    for (size_t i = 0; i < index.fields.size(); ++i) {
        if (i)
            sql += ", ";
        sql += QuoteIdentifier(table.fields[index.fields[i]].name);
    }
    return sql + ')';
}

void CreateMetadataTables(Connection& connection, const QString& version, const QString& locale)
{
    connection.exec("CREATE TABLE " + kInfoTable + " (Key TEXT PRIMARY KEY COLLATE NOCASE, Value TEXT)");
    // The order of the columns matters: WriteTableMetadata inserts by position and names no
    // columns. NOCASE lets the side tables match names whatever the case of their ASCII letters.
    connection.exec("CREATE TABLE " + kFieldsTable +
                    " (TableName TEXT COLLATE NOCASE, FieldName TEXT COLLATE NOCASE, Attributes INTEGER, "
                    "AllowZeroLength INTEGER, PRIMARY KEY (TableName, FieldName))");
    connection.exec("CREATE TABLE " + kIndexesTable +
                    " (TableName TEXT COLLATE NOCASE, IndexName TEXT COLLATE NOCASE, SqlName TEXT, "
                    "IsPrimary INTEGER, PRIMARY KEY (TableName, IndexName))");
    // WriteInfo needs the info table, so these rows come after its creation.
    WriteInfo(connection, QStringLiteral("Version"), version);
    WriteInfo(connection, QStringLiteral("Locale"), locale);
}

bool HasMetadataTables(Connection& connection)
{
    // All three must be there: a file with one or two of them counts as having none.
    return connection.queryNumber("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('" +
                                  kInfoTable + "','" + kFieldsTable + "','" + kIndexesTable + "')") == 3;
}

void WriteTableMetadata(Connection& connection, const TableSchema& table)
{
    // The old rows go first; otherwise those of dropped fields would stay behind, and those of
    // kept fields would break the primary key.
    DeleteTableMetadata(connection, table.name);
    // A statement a metadata table, its row bound again for each field or index (the
    // table's name stays bound).
    const auto insert = [&](const QByteArray& metadata, const auto& rows, const auto& values) {
        if (rows.empty())
            return;
        Stmt statement = connection.prepare("INSERT INTO " + metadata + " VALUES (?, ?, ?, ?)");
        BindParameter(statement.get(), 1, table.name);
        for (const auto& row : rows) {
            const QVariantList bound = values(row);
            // Parameter 1 holds the table's name, so the first value of a row goes to parameter 2.
            for (int i = 0; i < bound.size(); ++i)
                BindParameter(statement.get(), i + 2, bound[i]);
            statement.step();
            // A reset makes the statement ready for the next row and leaves its bindings in place.
            statement.reset();
        }
    };
    insert(kFieldsTable, table.fields, [](const FieldSchema& field) {
        return QVariantList{field.name, field.attributes, field.allowZeroLength ? 1 : 0};
    });
    insert(kIndexesTable, table.indexes, [](const IndexSchema& index) {
        return QVariantList{index.name, index.sqlName, index.primary ? 1 : 0};
    });
}

void DeleteTableMetadata(Connection& connection, const QString& table)
{
    connection.exec("DELETE FROM " + kFieldsTable + " WHERE TableName = ?", {table});
    connection.exec("DELETE FROM " + kIndexesTable + " WHERE TableName = ?", {table});
}

// A missing key and a NULL value both read as an empty string.
QString ReadInfo(Connection& connection, const QString& key)
{
    Stmt statement = connection.prepare("SELECT Value FROM " + kInfoTable + " WHERE Key = ?");
    BindParameter(statement.get(), 1, key);
    return statement.step() ? ColumnText(statement.get(), 0) : QString();
}

void WriteInfo(Connection& connection, const QString& key, const QString& value)
{
    // Key is a case-blind primary key, so writing "version" replaces the row of "Version".
    connection.exec("INSERT OR REPLACE INTO " + kInfoTable + " VALUES (?, ?)", {key, value});
}

// Reads all the names of the schema for a single answer. For several indexes in a row, one
// SchemaNames kept by the caller saves the repeated reading.
QString NewIndexSqlName(Connection& connection, const QString& table, const QString& index)
{
    return SchemaNames(connection).newIndexName(table, index);
}

namespace {

// A name as SQLite compares names: ASCII letters lower-cased, other characters kept.
QString FoldedSqlName(QString name)
{
    // Folding more than ASCII would make names clash that SQLite holds apart, such as É and é.
    for (QChar& c : name) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return name;
}

} // namespace

bool SameSqlName(const QString& a, const QString& b)
{
    // Folding keeps the length, so names of different sizes are told apart without being folded.
    return a.size() == b.size() && FoldedSqlName(a) == FoldedSqlName(b);
}

// Takes in tables, indexes, views and triggers alike, as they stand at this moment. Names created
// afterwards have to be added with insert().
SchemaNames::SchemaNames(Connection& connection)
{
    Stmt statement = connection.prepare("SELECT name FROM sqlite_schema");
    while (statement.step())
        folded_.insert(FoldedSqlName(ColumnText(statement.get(), 0)));
}

bool SchemaNames::contains(const QString& name) const
{
    return folded_.contains(FoldedSqlName(name));
}

void SchemaNames::insert(const QString& name)
{
    folded_.insert(FoldedSqlName(name));
}

// The table is part of the name because SQLite's index names are unique in the whole database, not
// per table. For table Orders and index Date the tries are Orders:Date, Orders:Date:2,
// Orders:Date:3 and so on.
QString SchemaNames::newIndexName(const QString& table, const QString& index)
{
    const QString base = table + u':' + index;
    QString name = base;
    for (int n = 2; contains(name); ++n)
        name = base + u':' + QString::number(n);
    // Reserves the name at once, so that a second call before the index is created gets another
    // one.
    insert(name);
    return name;
}

} // namespace dao::detail
