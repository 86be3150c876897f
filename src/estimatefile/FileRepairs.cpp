/*
 * Brings the tables of an open estimate database up to the current schema, which comes from table
 * specs and is compared with the table by field name, ignoring case. Database errors are mostly
 * caught as error numbers, so a failed step can be skipped, reported or rolled back instead of
 * ending the opening of the file. The task table goes through three steps whose order matters:
 * missing fields are appended at the end, the table is then rebuilt in schema order inside a
 * transaction, and surplus fields are deleted last.
 */
#include "estimatefile/FileRepairs.h"

#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimatefile/SchemaFields.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QCoreApplication>

namespace estimatefile {

namespace {

using startup::Text;

const QString kTasks = QStringLiteral("WordProc");

// Shows a status text while `work` runs, with the main window's status timer off.
template <class Work> void WithStatusText(int text, Work&& work)
{
    database::Globals& d = database::G();
    if (d.SetStatusTimerRunning)
        d.SetStatusTimerRunning(false);
    // A text number of 0 means that no status text is shown or cleared; the timer is still stopped
    // and restarted.
    if (d.ShowStatusText && text != 0)
        d.ShowStatusText(Text(text));
    // The work blocks the event loop, so the text has to be painted before it starts.
    QCoreApplication::processEvents();
    auto restore = [&] {
        if (d.ShowStatusText && text != 0)
            d.ShowStatusText(QStringLiteral(" "));
        QCoreApplication::processEvents();
        if (d.SetStatusTimerRunning)
            d.SetStatusTimerRunning(true);
    };
    // The timer and the text are put back on both ways out. Rethrowing lets the ErrorNumberOf
    // around the callers see the dao error.
    try {
        work();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool TableExists(const dao::Database& database, const QString& name)
{
    // Any error from the lookup counts as absence; there is no separate test for the reason.
    return dao::ErrorNumberOf([&] { database.TableDefs()[name]; }) == 0;
}

const database::FieldSpec* SpecOf(const database::TableSpec& table, const QString& name)
{
    for (const database::FieldSpec& field : table.fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// Rebuilds `table` with its fields in `order`, keeping its records and indexes.
void ReorderFields(dao::Database& database, const QString& table, const QStringList& order)
{
    const QString temp = table + QStringLiteral("_Reordered");
    // A table left under the temporary name would collide with the one appended below, so it is
    // dropped first.
    if (TableExists(database, temp))
        database.TableDefs().Delete(temp);
    dao::TableDef old = database.TableDefs()[table];
    dao::TableDef fresh = database.CreateTableDef(temp);
    for (const QString& name : order) {
        const dao::Field field = old.Fields()[name];
        // Only text fields carry a size; the other types are created with 0.
        dao::Field copy = fresh.CreateField(field.Name(), field.Type(), field.Type() == dao::dbText ? field.Size() : 0);
        copy.setRequired(field.Required());
        if (field.Type() == dao::dbText || field.Type() == dao::dbMemo)
            copy.setAllowZeroLength(field.AllowZeroLength());
        if (!field.DefaultValue().isNull())
            copy.setDefaultValue(field.DefaultValue());
        fresh.Fields().Append(copy);
    }
    // The index definitions are read while the old table still exists, because they are created
    // again only on the renamed table at the end.
    std::vector<database::IndexSpec> indexes;
    const dao::IndexCollection oldIndexes = old.Indexes();
    for (int i = 0; i < oldIndexes.Count(); ++i) {
        const dao::Index index = oldIndexes[i];
        QStringList keys;
        for (int k = 0; k < index.Fields().Count(); ++k)
            keys << index.Fields()[k].Name();
        indexes.push_back({index.Name(), keys, index.Primary(), index.Unique()});
    }
    database.TableDefs().Append(fresh);
    QStringList quoted;
    for (const QString& name : order)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    const QString columns = quoted.join(QStringLiteral(", "));
    // The same quoted column list serves both sides, so each value lands in the field of its own
    // name although the positions differ.
    database.Execute(QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %2 FROM \"%3\"").arg(temp, columns, table));
    // The old table goes only after the copy has succeeded, and its name must be free before the
    // new table can take it. The caller holds the transaction around these steps.
    database.TableDefs().Delete(table);
    database.TableDefs()[temp].setName(table);
    database::AppendIndexes(database, table, indexes);
}

// The documented fields of the task table, with the status text of their creation.
struct TaskFieldGroup {
    int statusText;
    QStringList names;
};

// The fields of `present` in the order of `schemaNames`, those the schema does not know last.
QStringList InSchemaOrder(const QStringList& schemaNames, const QStringList& present)
{
    // Schema names A, B, C and present fields C, X, A give A, C, X. The spelling found in the
    // table is kept, since these names are used to read its fields.
    QStringList order;
    for (const QString& name : schemaNames) {
        for (const QString& field : present) {
            if (field.compare(name, Qt::CaseInsensitive) == 0)
                order << field;
        }
    }
    for (const QString& field : present) {
        if (!schemaNames.contains(field, Qt::CaseInsensitive))
            order << field;
    }
    return order;
}

} // namespace

void RepairManagementTables(const dao::Database& database, const std::function<void()>& setNeedToSave)
{
    const database::TableSpec quotation = database::EstimateTableSpec(QStringLiteral("ManagementQuotationTable"));
    const database::TableSpec versions = database::EstimateTableSpec(QStringLiteral("ManagementVersionTable"));
    bool created = false;
    // The return inside leaves only the lambda. When both tables exist `created` stays false, so
    // fields added to an existing table do not by themselves call `setNeedToSave`; an error has
    // the same effect.
    dao::ErrorNumberOf([&] {
        if (TableExists(database, quotation.name)) {
            AppendMissingFields(database, quotation.name, quotation.fields);
            if (TableExists(database, versions.name))
                return;
        }
        WithStatusText(931, [&] {
            if (!TableExists(database, quotation.name))
                database::AppendTable(database, quotation);
            if (!TableExists(database, versions.name))
                database::AppendTable(database, versions);
        });
        created = true;
    });
    if (created && setNeedToSave)
        setNeedToSave();
}

bool RepairTaskTableFields(dao::Database& database, bool& needToSave)
{
    const database::TableSpec schema = database::EstimateTableSpec(kTasks);
    QStringList schemaNames;
    for (const database::FieldSpec& field : schema.fields)
        schemaNames << field.name;

    const std::vector<TaskFieldGroup> groups = {
        {932, {QStringLiteral("WPRIsAnOption")}},
        {934, {QStringLiteral("WPRPVFromMinute")}},
        {933,
         {QStringLiteral("TheTaskOwner"), QStringLiteral("TheAlternateQty1"), QStringLiteral("TheAlternateQty2"),
          QStringLiteral("TheAlternateQty3"), QStringLiteral("TheAlternateQty4"), QStringLiteral("TheAlternateQty5")}},
    };
    QStringList present;
    if (dao::ErrorNumberOf([&] { present = FieldNames(database, kTasks); }) != 0)
        return false; // no task table: nothing this check can mend
    bool added = false;
    for (const TaskFieldGroup& group : groups) {
        QStringList missing;
        for (const QString& name : group.names) {
            if (!present.contains(name, Qt::CaseInsensitive))
                missing << name;
        }
        if (missing.isEmpty())
            continue;
        dao::Error error(0, {});
        const int failed = dao::ErrorNumberOf(
            [&] {
                // Each name in `groups` must also be in the schema of the task table, because
                // SpecOf gives null for an unknown name.
                WithStatusText(group.statusText, [&] {
                    for (const QString& name : missing)
                        AppendSchemaField(database, kTasks, *SpecOf(schema, name));
                });
            },
            &error);
        if (failed != 0) {
            ui::MsgBox(Text(3284) + QLatin1Char('\r') + Text(6669), ui::vbExclamation);
            // From here the caller must not use the database any more, which is what the result
            // true tells it.
            dao::ErrorNumberOf([&] { database.Close(); });
            return true;
        }
        // AppendSchemaField adds at the end of the table, so appending here keeps `present` equal
        // to the real field order.
        present << missing;
        added = true;
    }

    // Added fields go to their place in the current field order, so that the
    // table matches the schema position for position.
    if (const QStringList order = added ? InSchemaOrder(schemaNames, present) : present; order != present) {
        // Reached only when fields were added and the order differs; a table that lacks nothing is
        // not rebuilt.
        dao::Workspace& workspace = startup::G().TheWorkspace;
        workspace.BeginTrans();
        if (dao::ErrorNumberOf([&] { ReorderFields(database, kTasks, order); }) == 0) {
            workspace.CommitTrans();
            // The surplus check below reads `present`, so it takes the new order only once the
            // rebuild is committed. After a rollback the added fields simply stay at the end.
            present = order;
        } else {
            dao::ErrorNumberOf([&] { workspace.Rollback(); });
        }
    }

    // Fields beyond the current ones that the schema does not know are surplus.
    if (present.size() > schemaNames.size()) {
        // The count decides first: with 40 schema names, a table of 40 fields keeps an unknown
        // one, while a table of 41 loses every field whose name is unknown.
        for (const QString& field : present) {
            if (schemaNames.contains(field, Qt::CaseInsensitive))
                continue;
            dao::Error error(0, {});
            if (dao::ErrorNumberOf([&] { database.TableDefs()[kTasks].Fields().Delete(field); }, &error) != 0)
                ui::MsgBox(Text(3432) + QLatin1Char('\r') + error.Description());
            needToSave = true;
        }
    }
    return false;
}

} // namespace estimatefile
