/*
 * Gives a test a newly created estimate database and short helpers over its two option tables.
 * SetUp resets shared state, creates the file and enters its path in slot 0. Execute and the
 * option helpers then open the file at path_, run one statement and close it again, so they leave
 * no connection behind when the tested code opens the same file.
 */
#include "EstimateFileFixture.h"

#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimatefile/Globals.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "TestSupport.h"

#include <QDir>

namespace estimatefiletest {

void EstimateFileTest::SetUp()
{
    // Globals outlive a single test in the same process, so they are reset before the lines below
    // fill them.
    database::ResetGlobals();
    estimatefile::ResetGlobals();
    startup::BuildMinuteFieldTable();
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    startup::G().TempFolder = testsupport::Home() + QStringLiteral("Temp/");
    QDir().mkpath(startup::G().TempFolder);
    path_ = testsupport::Home() + QStringLiteral("Estimate.DEV");
    database::CreateEstimateDatabase(path_, true, false, false);
    // A load is given only a slot number, so this entry is how it finds the file.
    startup::G().Estimates.EstimateFileNames[0] = path_;
}

dao::Database EstimateFileTest::Open() const
{
    return dao::DBEngine::OpenDatabase(path_);
}

void EstimateFileTest::Execute(const QString& sql, const QVariantList& parameters) const
{
    dao::Database db = Open();
    db.Execute(sql, parameters);
    db.Close();
}

// Returns the first column of the first match, or an invalid QVariant without a match, which keeps
// a missing record distinct from a stored zero or empty text.
static QVariant Lookup(const dao::Database& db, const QString& sql, const QString& key)
{
    dao::Recordset rows = db.OpenRecordset(sql, {key}, dao::dbOpenSnapshot);
    return rows.EOF_() ? QVariant() : rows(0).Value();
}

QVariant EstimateFileTest::Option(const QString& key) const
{
    dao::Database db = Open();
    const QVariant value =
        Lookup(db, QStringLiteral("SELECT OptionValue FROM OptionsTable WHERE OptionLabel = ?"), key);
    db.Close();
    return value;
}

QVariant EstimateFileTest::TextOption(const QString& key) const
{
    dao::Database db = Open();
    const QVariant value =
        Lookup(db, QStringLiteral("SELECT OptionTextValue FROM OptionsTextTable WHERE OptionTextLabel = ?"), key);
    db.Close();
    return value;
}

// Deleting first leaves one record for the key, whether or not it existed before.
void EstimateFileTest::SetOption(const QString& key, const QVariant& value) const
{
    Execute(QStringLiteral("DELETE FROM OptionsTable WHERE OptionLabel = ?"), {key});
    Execute(QStringLiteral("INSERT INTO OptionsTable (OptionLabel, OptionValue) VALUES (?, ?)"), {key, value});
}

void EstimateFileTest::SetTextOption(const QString& key, const QVariant& value) const
{
    Execute(QStringLiteral("DELETE FROM OptionsTextTable WHERE OptionTextLabel = ?"), {key});
    Execute(QStringLiteral("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES (?, ?)"),
            {key, value});
}

} // namespace estimatefiletest
