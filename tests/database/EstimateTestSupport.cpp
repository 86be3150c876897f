/*
 * Prepares the program-wide settings before each test and gives tests short ways to read a column
 * or to read and change one numeric option. The option helpers take a path and open and close the
 * database themselves, while ColumnValues works on one already open.
 */
#include "EstimateTestSupport.h"

#include "database/Globals.h"
#include "startup/Globals.h"
#include "TestSupport.h"

namespace estimatetest {

void EstimateFilesTest::SetUp()
{
    // Resetting first keeps the assignments below in force.
    database::ResetGlobals();
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    startup::G().UserSettingsFolder = testsupport::Home();
    startup::G().TempFolder = testsupport::Home() + QStringLiteral("Temp/");
}

QString PathOf(const QString& fileName)
{
    return testsupport::Home() + fileName;
}

QVariantList ColumnValues(const dao::Database& database, const QString& table, const QString& field)
{
    QVariantList values;
    // With rowid order, columns read by separate calls match by position.
    dao::Recordset rows = database.OpenRecordset(
        QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(field, table), {}, dao::dbOpenSnapshot);
    for (; !rows.EOF_(); rows.MoveNext())
        values << rows(0).Value();
    return values;
}

QVariant OptionValue(const QString& path, const QString& label)
{
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    dao::Recordset rows =
        db.OpenRecordset(QStringLiteral("SELECT OptionValue FROM OptionsTable WHERE OptionLabel = ?"), {label});
    // Copied out before the database closes.
    const QVariant value = rows.EOF_() ? QVariant() : rows(0).Value();
    db.Close();
    return value;
}

void SetOptionValue(const QString& path, const QString& label, const QVariant& value)
{
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    // Deleting first serves replacement, insertion and removal alike.
    db.Execute(QStringLiteral("DELETE FROM OptionsTable WHERE OptionLabel = ?"), {label});
    if (value.isValid())
        db.Execute(QStringLiteral("INSERT INTO OptionsTable (OptionLabel, OptionValue) VALUES (?, ?)"), {label, value});
    db.Close();
}

} // namespace estimatetest
