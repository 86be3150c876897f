#include "platform/dao/BulkWrites.h"

#include "platform/dao/Internal.h"
#include "platform/dao/Values.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The rows of a TextKeyedRows, by key.
struct KeyedRows {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::unordered_map<std::string, std::vector<sqlite3_value*>, Hash, std::equal_to<>> byKey;

    ~KeyedRows()
    {
        for (const auto& [key, values] : byKey) {
            for (sqlite3_value* value : values)
                sqlite3_value_free(value);
        }
    }
};

void DeleteKeyedRows(void* rows)
{
    delete static_cast<KeyedRows*>(rows);
}

void KeyedValue(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* rows = static_cast<const KeyedRows*>(sqlite3_user_data(context));
    if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT)
        return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const auto found = rows->byKey.find(std::string_view(text, std::size_t(sqlite3_value_bytes(arguments[0]))));
    const qint64 column = sqlite3_value_int64(arguments[1]);
    if (found == rows->byKey.end() || column < 1 || column > qint64(found->second.size()))
        return sqlite3_result_null(context);
    sqlite3_result_value(context, found->second[std::size_t(column - 1)]);
}

} // namespace

TextKeyedRows::TextKeyedRows(const Database& db, const QString& name, const QString& query)
    : connection_(db.impl().connection), name_(name.toUtf8())
{
    Connection& c = db.impl().conn();
    c.checkSchema();
    auto rows = std::make_unique<KeyedRows>();
    Stmt statement = c.prepare(query.toUtf8());
    const int columns = sqlite3_column_count(statement.get());
    while (statement.step()) {
        if (sqlite3_column_type(statement.get(), 0) != SQLITE_TEXT)
            continue;
        const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
                              std::size_t(sqlite3_column_bytes(statement.get(), 0)));
        if (rows->byKey.contains(key))
            continue;
        std::vector<sqlite3_value*>& values = rows->byKey[key];
        for (int i = 1; i < columns; ++i) {
            values.push_back(sqlite3_value_dup(sqlite3_column_value(statement.get(), i)));
            if (!values.back())
                Fail(3035);
        }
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
