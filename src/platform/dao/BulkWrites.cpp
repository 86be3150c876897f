#include "platform/dao/BulkWrites.h"

#include "platform/dao/Internal.h"
#include "platform/dao/Values.h"

#include <limits>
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

} // namespace dao
