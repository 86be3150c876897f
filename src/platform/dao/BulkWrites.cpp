#include "platform/dao/BulkWrites.h"

#include "platform/dao/Internal.h"
#include "platform/dao/Values.h"

#include <sqlite3.h>

#include <functional>
#include <limits>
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

std::vector<FieldRule> RulesOf(const Field& field)
{
    FieldSchema schema;
    schema.name = field.Name();
    schema.type = field.Type();
    schema.size = field.Size();
    schema.allowZeroLength = field.AllowZeroLength();
    return FieldRules(schema);
}

// " OR NOT (check)" for each rule.
QString Broken(const std::vector<FieldRule>& rules)
{
    QString broken;
    for (const FieldRule& rule : rules)
        broken += QStringLiteral(" OR NOT (") + QString::fromUtf8(rule.check) + u')';
    return broken;
}

// How dao_rules_broken is told the rules of `field`.
QString RulesSpec(const Field& field)
{
    return QStringLiteral("%1 %2 %3").arg(int(field.Type())).arg(field.Size()).arg(int(field.AllowZeroLength()));
}

} // namespace

void SetFieldRulesChecked(const Database& db, bool checked)
{
    db.Execute(checked ? QStringLiteral("PRAGMA ignore_check_constraints=OFF")
                       : QStringLiteral("PRAGMA ignore_check_constraints=ON"));
}

void CheckFieldRules(const Database& db, const QString& table, const QStringList& written)
{
    const FieldCollection fields = db.TableDefs()[table].Fields();
    std::vector<std::pair<QString, std::vector<FieldRule>>> rules;
    // Broken rules of the written fields on any row (checked by dao_rules_broken,
    // a call for up to kCheckedPerCall fields), of the others on the first.
    constexpr int kCheckedPerCall = 100;
    QStringList anyRow = {QStringLiteral("0")};
    QStringList checked;
    QStringList values;
    QString firstRow = QStringLiteral("0");
    const auto flush = [&] {
        anyRow
            << QStringLiteral("dao_rules_broken('%1', %2)").arg(checked.join(u','), values.join(QStringLiteral(", ")));
        checked.clear();
        values.clear();
    };
    for (int i = 0; i < fields.Count(); ++i) {
        const Field field = fields[i];
        rules.emplace_back(field.Name(), RulesOf(field));
        if (!written.contains(field.Name(), Qt::CaseInsensitive)) {
            firstRow += Broken(rules.back().second);
            continue;
        }
        checked << RulesSpec(field);
        values << QString::fromUtf8(QuoteIdentifier(field.Name()));
        if (checked.size() == kCheckedPerCall)
            flush();
    }
    if (!checked.isEmpty())
        flush();
    const QString name = QStringLiteral("main.") + QString::fromUtf8(QuoteIdentifier(table));
    const QString suspect = QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? AND ((%2) OR (rowid = (SELECT "
                                           "min(rowid) FROM %1) AND (%3))) ORDER BY rowid LIMIT 1")
                                .arg(name, anyRow.join(QStringLiteral(" OR ")), firstRow);
    // The rule the write of that row would have failed on: the first in the order they are checked.
    for (qint64 row = std::numeric_limits<qint64>::min(); (row = FirstNumber(db, suspect, {row})) != 0;) {
        for (const auto& [field, fieldRules] : rules) {
            for (const FieldRule& rule : fieldRules) {
                if (FirstNumber(db,
                                QStringLiteral("SELECT NOT (%1) FROM %2 WHERE rowid = ?")
                                    .arg(QString::fromUtf8(rule.check), name),
                                {row}) != 0)
                    Fail(rule.error, {field});
            }
        }
    }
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
