#include "platform/dao/BulkWrites.h"

#include "platform/dao/Internal.h"
#include "platform/dao/Values.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dao {

using namespace detail;

namespace {

qint64 FirstNumber(const Database& db, const QString& sql, const QVariantList& parameters = {})
{
    RowReader rows = db.ReadRows(sql, parameters);
    return rows.Next() ? rows.Value(0).toLongLong() : 0;
}

// The rules of `field`, on the column `column` (its own unless given).
std::vector<FieldRule> RulesOf(const Field& field, const QString& column = QString())
{
    FieldSchema schema;
    schema.name = column.isNull() ? field.Name() : column;
    schema.type = field.Type();
    schema.size = field.Size();
    schema.allowZeroLength = field.AllowZeroLength();
    return FieldRules(schema);
}

// How dao_rules_broken is told the rules of `field`.
QString RulesSpec(const Field& field)
{
    return QStringLiteral("%1 %2 %3").arg(int(field.Type())).arg(field.Size()).arg(int(field.AllowZeroLength()));
}

} // namespace

void StartWritingOut(const Database& db)
{
    db.impl().conn().startWritingOut();
}

void LeaveInUsualJournalMode(const Database& db)
{
    db.impl().conn().leaveInUsualJournalMode();
}

void SetFieldRulesChecked(const Database& db, bool checked)
{
    db.Execute(checked ? QStringLiteral("PRAGMA ignore_check_constraints=OFF")
                       : QStringLiteral("PRAGMA ignore_check_constraints=ON"));
}

void CheckFieldRules(const Database& db, const QString& table, const QStringList& written)
{
    const FieldCollection fields = db.TableDefs()[table].Fields();
    // Broken rules checked by dao_rules_broken, a call for up to kCheckedPerCall
    // fields: of the written fields on any row, of them all on the first.
    constexpr int kCheckedPerCall = 100;
    struct Calls {
        QStringList calls = {QStringLiteral("0")};
        QStringList specs;
        QStringList values;
        void add(const Field& field)
        {
            specs << RulesSpec(field);
            values << QString::fromUtf8(QuoteIdentifier(field.Name()));
            if (specs.size() == kCheckedPerCall)
                flush();
        }
        void flush()
        {
            if (specs.isEmpty())
                return;
            calls << QStringLiteral("dao_rules_broken('%1', %2)")
                         .arg(specs.join(u','), values.join(QStringLiteral(", ")));
            specs.clear();
            values.clear();
        }
        QString broken()
        {
            flush();
            return calls.join(QStringLiteral(" OR "));
        }
    } anyRow, firstRow;
    for (int i = 0; i < fields.Count(); ++i) {
        const Field field = fields[i];
        firstRow.add(field);
        if (written.contains(field.Name(), Qt::CaseInsensitive))
            anyRow.add(field);
    }
    const QString name = QStringLiteral("main.") + QString::fromUtf8(QuoteIdentifier(table));
    // The rule the write of a row would have failed on: the first in the order they are checked
    // (their SQL made only for a row found breaking one).
    const auto check = [&](qint64 row) {
        for (int i = 0; i < fields.Count(); ++i) {
            const Field field = fields[i];
            for (const FieldRule& rule : RulesOf(field)) {
                if (FirstNumber(db,
                                QStringLiteral("SELECT NOT (%1) FROM %2 WHERE rowid = ?")
                                    .arg(QString::fromUtf8(rule.check), name),
                                {row}) != 0)
                    Fail(rule.error, {field.Name()});
            }
        }
    };
    // The first row, of the defaults' rules too, then the others in turn.
    const QString broken = anyRow.broken();
    const qint64 first = FirstNumber(db, QStringLiteral("SELECT min(rowid) FROM %1").arg(name));
    if (FirstNumber(db, QStringLiteral("SELECT %2 FROM %1 WHERE rowid = ?").arg(name, firstRow.broken()), {first}) != 0)
        check(first);
    const QString suspect =
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? AND (%2) ORDER BY rowid LIMIT 1").arg(name, broken);
    for (qint64 row = first; (row = FirstNumber(db, suspect, {row})) != 0;)
        check(row);
}

namespace {

// The first text of the SQL query `sql`, empty when none.
QString FirstText(const Database& db, const QString& sql, const QVariantList& parameters)
{
    RowReader rows = db.ReadRows(sql, parameters);
    return rows.Next() ? rows.Value(0).toString() : QString();
}

// True when the CREATE statement `created` declares `column` of `field`'s rules.
bool DeclaresRules(const QByteArray& created, const QString& column, const Field& field)
{
    const QByteArray quoted = QuoteIdentifier(column);
    const std::vector<FieldRule> rules = RulesOf(field, column);
    return std::all_of(rules.begin(), rules.end(),
                       [&](const FieldRule& rule) { return created.contains(RuleConstraint(rule, quoted)); });
}

// Of the `copied` fields of `table` with defaults in place of empty values,
// those whose values keep their rules: their defaults break none as the table
// stores them (in a row of a table of their columns' affinities), or their
// columns (of the table `from` in `schema`) hold no empty value to take them.
QStringList DefaultsKeepingRules(const Database& db, const QString& table, const QString& schema, const QString& from,
                                 const std::vector<const CopiedColumn*>& copied)
{
    if (copied.empty())
        return {};
    const FieldCollection defined = db.TableDefs()[table].Fields();
    QStringList columns;
    QStringList parameters;
    QStringList broken;
    QVariantList defaults;
    for (const CopiedColumn* copy : copied) {
        const Field field = defined[copy->field];
        const QString column = QString::fromUtf8(QuoteIdentifier(copy->field));
        columns << column;
        parameters << QStringLiteral("?");
        broken << BreaksFieldRules(field, column);
        defaults << field.DefaultValue();
    }
    const QString staged = QStringLiteral("temp.dao_copied_defaults");
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS %1;").arg(staged));
    db.Execute(QStringLiteral("CREATE TABLE %1 AS SELECT %2 FROM main.%3 LIMIT 0;")
                   .arg(staged, columns.join(u','), QString::fromUtf8(QuoteIdentifier(table))));
    db.Execute(QStringLiteral("INSERT INTO %1 VALUES (%2);").arg(staged, parameters.join(u',')), defaults);
    QStringList kept;
    {
        RowReader row = db.ReadRows(QStringLiteral("SELECT %1 FROM %2").arg(broken.join(u','), staged));
        const bool read = row.Next();
        for (std::size_t i = 0; read && i < copied.size(); ++i) {
            if (row.Value(int(i)).toLongLong() == 0)
                kept << copied[i]->field;
        }
    }
    db.Execute(QStringLiteral("DROP TABLE %1;").arg(staged));
    const QString source = QString::fromUtf8(QuoteIdentifier(schema) + '.' + QuoteIdentifier(from));
    for (const CopiedColumn* copy : copied) {
        if (!kept.contains(copy->field) &&
            FirstNumber(db, QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM %1 WHERE %2 IS NULL)")
                                .arg(source, QString::fromUtf8(QuoteIdentifier(copy->column)))) != 0)
            kept << copy->field;
    }
    return kept;
}

} // namespace

QStringList FieldsKeepingRules(const Database& db, const QString& table, const QString& schema, const QString& from,
                               const std::vector<CopiedColumn>& copied)
{
    const QString quotedSchema = QString::fromUtf8(QuoteIdentifier(schema));
    const QByteArray created =
        FirstText(db,
                  QStringLiteral("SELECT sql FROM %1.sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE")
                      .arg(quotedSchema),
                  {from})
            .toUtf8();
    // Declared types as SQLite gives them back (its own spelling of some: "INTEGER" for "Integer").
    const auto declaredTypes = [&](const QString& name, const QString& in) {
        QHash<QString, QString> types;
        RowReader info = db.ReadRows(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {name, in});
        while (info.Next())
            types.insert(info.Value(0).toString(), info.Value(1).toString());
        return types;
    };
    const QHash<QString, QString> declared = declaredTypes(from, schema);
    const QHash<QString, QString> current = declaredTypes(table, QStringLiteral("main"));
    const FieldCollection fields = db.TableDefs()[table].Fields();
    QStringList kept;
    std::vector<const CopiedColumn*> defaulted;
    for (const CopiedColumn& copy : copied) {
        const Field field = fields[copy.field];
        const auto type = declared.constFind(copy.column);
        if (type == declared.cend() || *type != current.value(field.Name()) ||
            !DeclaresRules(created, copy.column, field))
            continue;
        if (copy.defaulted)
            defaulted.push_back(&copy);
        else
            kept << copy.field;
    }
    return kept + DefaultsKeepingRules(db, table, schema, from, defaulted);
}

QString BreaksFieldRules(const Field& field, const QString& value)
{
    return QStringLiteral("dao_rules_broken('%1', %2)").arg(RulesSpec(field), value);
}

namespace {

// The rows of a TextKeyedRows in a few flat arrays: a copy looks one up for
// each row it writes, most often a key other than the last one's, and a
// lookup touching few cache lines is what keeps it cheap.
class KeyedRows {
public:
    explicit KeyedRows(int columns) : columns_(columns) {}

    // Adds the row of `statement` (its key in column 0, then its values)
    // unless a row has that key.
    void add(sqlite3_stmt* statement)
    {
        const std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                   std::size_t(sqlite3_column_bytes(statement, 0)));
        if (rows_.size() * 2 >= slots_.size())
            grow();
        const std::size_t hash = std::hash<std::string_view>()(key);
        std::size_t slot = hash & (slots_.size() - 1);
        for (; slots_[slot] != kEmpty; slot = (slot + 1) & (slots_.size() - 1)) {
            if (this->key(rows_[slots_[slot]]) == key)
                return;
        }
        slots_[slot] = uint32_t(rows_.size());
        rows_.push_back({hash, uint32_t(bytes_.size()), uint32_t(key.size()), uint32_t(values_.size())});
        bytes_.append(key);
        for (int i = 1; i <= columns_; ++i)
            values_.push_back(held(statement, i));
    }

    // The value of column `column` (from 0) of the row of `key`, none when no
    // row has that key.
    void result(sqlite3_context* context, std::string_view key, qint64 column) const
    {
        if (rows_.empty() || column < 0 || column >= columns_)
            return sqlite3_result_null(context);
        const std::size_t hash = std::hash<std::string_view>()(key);
        for (std::size_t slot = hash & (slots_.size() - 1); slots_[slot] != kEmpty;
             slot = (slot + 1) & (slots_.size() - 1)) {
            const Row& row = rows_[slots_[slot]];
            if (row.hash == hash && this->key(row) == key)
                return give(context, values_[row.firstValue + std::size_t(column)]);
        }
        sqlite3_result_null(context);
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Row {
        std::size_t hash;
        uint32_t keyOffset;
        uint32_t keyLength;
        uint32_t firstValue;
    };
    // A value held: a number in place, a text or blob by its bytes in bytes_.
    struct Value {
        int type;
        uint32_t offset = 0;
        uint32_t length = 0;
        sqlite3_int64 integer = 0;
        double real = 0;
    };

    std::string_view key(const Row& row) const { return std::string_view(bytes_).substr(row.keyOffset, row.keyLength); }

    Value held(sqlite3_stmt* statement, int column)
    {
        Value held{sqlite3_column_type(statement, column)};
        if (held.type == SQLITE_INTEGER) {
            held.integer = sqlite3_column_int64(statement, column);
        } else if (held.type == SQLITE_FLOAT) {
            held.real = sqlite3_column_double(statement, column);
        } else if (held.type == SQLITE_TEXT || held.type == SQLITE_BLOB) {
            const void* data = held.type == SQLITE_TEXT ? sqlite3_column_text(statement, column)
                                                        : sqlite3_column_blob(statement, column);
            held.offset = uint32_t(bytes_.size());
            held.length = uint32_t(sqlite3_column_bytes(statement, column));
            // No bytes for a text or a blob that has some: out of memory.
            if (!data && (held.type == SQLITE_TEXT || held.length > 0))
                Fail(3035);
            if (data)
                bytes_.append(static_cast<const char*>(data), held.length);
        }
        return held;
    }

    void give(sqlite3_context* context, const Value& value) const
    {
        const char* data = bytes_.data() + value.offset;
        switch (value.type) {
        case SQLITE_INTEGER: return sqlite3_result_int64(context, value.integer);
        case SQLITE_FLOAT: return sqlite3_result_double(context, value.real);
        case SQLITE_TEXT: return sqlite3_result_text(context, data, int(value.length), SQLITE_TRANSIENT);
        case SQLITE_BLOB: return sqlite3_result_blob(context, data, int(value.length), SQLITE_TRANSIENT);
        default: return sqlite3_result_null(context);
        }
    }

    void grow()
    {
        slots_.assign(std::max<std::size_t>(16, slots_.size() * 2), kEmpty);
        for (uint32_t i = 0; i < rows_.size(); ++i) {
            std::size_t slot = rows_[i].hash & (slots_.size() - 1);
            while (slots_[slot] != kEmpty)
                slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = i;
        }
    }

    int columns_;
    std::vector<uint32_t> slots_;
    std::vector<Row> rows_;
    std::vector<Value> values_;
    std::string bytes_;
};

void DeleteKeyedRows(void* rows)
{
    delete static_cast<KeyedRows*>(rows);
}

void KeyedValue(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT)
        return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    static_cast<const KeyedRows*>(sqlite3_user_data(context))
        ->result(context, std::string_view(text, std::size_t(sqlite3_value_bytes(arguments[0]))),
                 sqlite3_value_int64(arguments[1]) - 1);
}

} // namespace

TextKeyedRows::TextKeyedRows(const Database& db, const QString& name, const QString& query)
    : connection_(db.impl().connection), name_(name.toUtf8())
{
    Connection& c = db.impl().conn();
    c.checkSchema();
    Stmt statement = c.prepare(query.toUtf8());
    auto rows = std::make_unique<KeyedRows>(sqlite3_column_count(statement.get()) - 1);
    while (statement.step()) {
        if (sqlite3_column_type(statement.get(), 0) == SQLITE_TEXT)
            rows->add(statement.get());
    }
    // The connection owns the rows from here, a failure included.
    if (sqlite3_create_function_v2(c.handle(), name_.constData(), 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, rows.release(),
                                   KeyedValue, nullptr, nullptr, DeleteKeyedRows) != SQLITE_OK)
        c.fail(sqlite3_errcode(c.handle()), QString());
}

TextKeyedRows::~TextKeyedRows()
{
    // Its rows go with the function, or with the connection when a statement runs.
    if (connection_->handle())
        sqlite3_create_function_v2(connection_->handle(), name_.constData(), 2, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

} // namespace dao
