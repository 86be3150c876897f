/*
 * Lists the fields of a table and adds those that a schema description has and the table lacks.
 * AppendMissingFields reads the names once and hands each missing spec to AppendSchemaField,
 * catching errors field by field so that one failure does not stop the rest. No transaction is
 * opened here, so fields already added stay.
 */
#include "estimatefile/SchemaFields.h"

namespace estimatefile {

QStringList FieldNames(const dao::Database& database, const QString& table)
{
    QStringList names;
    const dao::FieldCollection fields = database.TableDefs()[table].Fields();
    for (int i = 0; i < fields.Count(); ++i)
        names << fields[i].Name();
    return names;
}

void AppendSchemaField(const dao::Database& database, const QString& table, const database::FieldSpec& spec)
{
    // A field described like a column of a new table: the table's own creation makes it.
    dao::TableDef definition = database.TableDefs()[table];
    const bool text = spec.type == dao::dbText || spec.type == dao::dbMemo;
    dao::Field field = definition.CreateField(spec.name, spec.type, spec.type == dao::dbText ? spec.size : 0);
    // Records already in the table hold no value for the new field, which a required field would
    // not allow.
    field.setRequired(false);
    if (text)
        field.setAllowZeroLength(spec.allowZeroLength);
    if (spec.defaultValue.isValid()) {
        if (text) {
            // A text default is stored as a quoted expression with inner quotes doubled: a"b
            // becomes "a""b".
            QString value = spec.defaultValue.toString();
            field.setDefaultValue(QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                  QLatin1Char('"'));
        } else {
            field.setDefaultValue(spec.defaultValue);
        }
    }
    definition.Fields().Append(field);
}

bool AppendMissingFields(const dao::Database& database, const QString& table,
                         const std::vector<database::FieldSpec>& fields)
{
    const QStringList present = FieldNames(database, table);
    bool added = false;
    for (const database::FieldSpec& field : fields) {
        if (present.contains(field.name, Qt::CaseInsensitive))
            continue;
        if (dao::ErrorNumberOf([&] { AppendSchemaField(database, table, field); }) == 0)
            added = true;
    }
    return added;
}

} // namespace estimatefile
