// The CAD parts lists: the settings file, the rules each line goes through, the
// material file's bytes and the parts-list database's records.
#include "TestSupport.h"

#include "exchange/cad/CadExport.h"
#include "exchange/cad/PartsListWriter.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Home;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Shortens the cases below. The order is quantity, reference, supplier, user field, family; the
// last two are empty unless a filter is tested.
cad::CandidateLine Line(double quantity, const QString& reference, const QString& supplier,
                        const QString& userField = {}, const QString& family = {})
{
    return {quantity, reference, supplier, userField, family};
}

// Writes the text to a file and reads it back through the real reader. The status is checked with
// EXPECT, since ASSERT cannot be used in a function that returns a value.
cad::CadExportSettings ReadSettings(const QByteArray& text)
{
    const QString path = Home() + "TRSchemelect.INI";
    WriteFile(path, text);
    const cad::SettingsReading reading = cad::ReadCadExportSettings(path);
    EXPECT_EQ(reading.status, cad::SettingsStatus::Read);
    return reading.settings;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A quantity that is not zero never
// becomes zero: 0.4 gives 1 and -0.4 gives -1, while 0 stays 0.
TEST(CadExport, QuantitiesAreWholeAndFractionsKeepTheirSign)
{
    const std::pair<double, qint64> cases[] = {{2.5, 2}, {3.5, 4}, {0.4, 1}, {-0.4, -1}, {-2.5, -2},
                                               {0, 0},   {-3, -3}, {7, 7},   {1.6, 2},   {12345678, 12345678}};
    for (const auto& [quantity, whole] : cases)
        EXPECT_EQ(cad::WholeQuantity(quantity), whole) << quantity;
}

TEST(CadExport, SettingsFileSectionsAndFailures)
{
    // Mixes the tolerated irregularities: a section name in mixed case, blanks around values, a
    // rule line without a semicolon, which is skipped, and a second FILTERS section after
    // SETTINGS, which is not read.
    const cad::CadExportSettings settings = ReadSettings("[TargetDir]\r\n"
                                                         "TARGETDIR=/data/cad \r\n"
                                                         "[PREFIXTOAPPEND]\r\n"
                                                         "acme ; ac- \r\n"
                                                         "no rule here\r\n"
                                                         "[FILTERS]\r\n"
                                                         "FAMILY=cables\r\n"
                                                         "[SETTINGS]\r\n"
                                                         "PICKZEROVALUES=yes\r\n"
                                                         "[FILTERS]\r\n"
                                                         "USERFIELD=late\r\n");
    // The trailing blank is dropped and a closing slash added, so a file name can be appended
    // directly.
    EXPECT_EQ(settings.targetFolder, "/data/cad/");
    ASSERT_EQ(settings.prefixRules.size(), 1);
    // Both halves of a rule are trimmed and put in capitals.
    EXPECT_EQ(settings.prefixRules[0], (QPair<QString, QString>("ACME", "AC-")));
    EXPECT_EQ(settings.familyFilter, "CABLES");
    // USERFIELD=late stands in the FILTERS section that follows SETTINGS, so the filter stays
    // empty.
    EXPECT_EQ(settings.userFieldFilter, "");
    EXPECT_EQ(settings.zeroQuantitySwitch, "YES");

    // Settings before filters: no filter is read.
    EXPECT_EQ(ReadSettings("[TARGETDIR]\nTARGETDIR=/x\n[SETTINGS]\n[FILTERS]\nFAMILY=A\n").familyFilter, "");

    const QString path = Home() + "Bad.INI";
    WriteFile(path, "[SOMETHING]\nTARGETDIR=/x\n");
    // An unknown section at the start is a format error. A known section whose folder is blank or
    // absent is a failed reading instead.
    EXPECT_EQ(cad::ReadCadExportSettings(path).status, cad::SettingsStatus::WrongFormat);
    WriteFile(path, "[TARGETDIR]\nTARGETDIR=   \n");
    EXPECT_EQ(cad::ReadCadExportSettings(path).status, cad::SettingsStatus::Failed);
    WriteFile(path, "[TARGETDIR]\n");
    EXPECT_EQ(cad::ReadCadExportSettings(path).status, cad::SettingsStatus::Failed);
    QByteArray many = "[TARGETDIR]\nTARGETDIR=/x\n";
    for (int i = 0; i < 1002; ++i)
        many += "S" + QByteArray::number(i) + ";P\n";
    WriteFile(path, many);
    EXPECT_EQ(cad::ReadCadExportSettings(path).status, cad::SettingsStatus::Failed);
    // A file that does not exist is reported through the status, like the other failures.
    EXPECT_EQ(cad::ReadCadExportSettings(Home() + "Missing.INI").status, cad::SettingsStatus::Failed);
}

TEST(CadExport, LinesThroughFiltersAccentsAndPrefixes)
{
    cad::CadExportSettings settings;
    // Holds the settings by reference, so a change made between two calls applies to the next one.
    // A line that PrepareLine turns down shows as "refused".
    const auto schemelect = [&settings](const cad::CandidateLine& line) {
        const std::optional<cad::ExportedLine> out = cad::PrepareLine(settings, line, cad::CadProgram::Schemelect);
        return out ? cad::MaterialLine(*out) : QString("refused");
    };
    // The quantity takes 11 characters, the reference and the supplier 20 each. Text is put in
    // capitals and loses its accents, but the next case shows that Ç is kept.
    EXPECT_EQ(schemelect(Line(3, "ref-1", "Électricité Müller")),
              "3          REF-1               ELECTRICITE MULLER  ");
    EXPECT_EQ(schemelect(Line(3, "r", "Façade")), "3          R                   FAÇADE              ");
    EXPECT_EQ(schemelect(Line(3, "   ", "A")), "refused");
    EXPECT_EQ(schemelect(Line(0, "R", "A")), "refused");
    // A zero quantity is refused unless this switch is YES; a blank reference is refused in the
    // case before.
    settings.zeroQuantitySwitch = "YES";
    EXPECT_EQ(schemelect(Line(0, "R", "A")).left(11), "0          ");

    settings.prefixRules = {{"ACME", "-"}};
    // A prefix of "-" removes the first character instead of adding text: X123 becomes 123. The
    // field is not padded afterwards, so the supplier follows at once.
    EXPECT_EQ(schemelect(Line(1, "X123", "Acme")), "1          123ACME                ");
    settings.prefixRules = {{"ACME", "AC-"}, {"", "NEVER"}, {"ACME", "Z"}};
    // Only the first rule for the supplier applies; the empty supplier and the second ACME rule
    // add nothing. The prefix goes in front of a reference already padded to 20, which makes the
    // field 3 + 20 = 23 characters wide.
    EXPECT_EQ(schemelect(Line(1, "X123", "Acme")), "1          AC-X123                ACME                ");
    settings.prefixRules = {{"ÉLEC", "P"}};
    // Prefix rules are compared with the supplier after its accents are removed. ELEC does not
    // match ÉLEC, so the reference, which starts at index 11, keeps its X.
    EXPECT_EQ(schemelect(Line(1, "X", "Élec")).mid(11, 1), "X");

    // Filters ignore case and surrounding blanks; the supplier filter sees the line's own text.
    settings.prefixRules.clear();
    settings.familyFilter = "CABLES";
    settings.manufacturerFilter = "ÉLEC";
    EXPECT_NE(schemelect(Line(1, "X", " élec ", "", " cables")), "refused");
    EXPECT_EQ(schemelect(Line(1, "X", "élec", "", "wires")), "refused");
    // The supplier and the family still match, but the line has no user field: one failing filter
    // is enough to refuse it.
    settings.userFieldFilter = "U1";
    EXPECT_EQ(schemelect(Line(1, "X", "élec", "", "cables")), "refused");

    // The second program: a 50-character reference, no blanks, the quantity whole.
    cad::CadExportSettings plain;
    plain.prefixRules = {{"ACME", "P-"}};
    const std::optional<cad::ExportedLine> seeExpert =
        cad::PrepareLine(plain, Line(12345678, QString(60, 'a'), "acmé"), cad::CadProgram::SeeExpert);
    ASSERT_TRUE(seeExpert);
    // The 60 characters are cut to 50 before the prefix is added, so the result has 52. The rule
    // for ACME matches because acmé has lost its accent by then.
    EXPECT_EQ(seeExpert->reference, "P-" + QString(50, 'A'));
    EXPECT_EQ(seeExpert->supplier, "ACME");
    EXPECT_EQ(seeExpert->quantity, 12345678);
}

TEST(CadExport, MaterialFileBytes)
{
    const QString path = Home() + "material";
    // The old content is longer than the new, so any byte left over from it would break the
    // comparison below.
    WriteFile(path, "an older file that is longer than the new one, to be replaced whole");
    cad::MaterialFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    // The writer receives fields already padded to their width and adds only the quantity column
    // and the line end.
    EXPECT_TRUE(writer.Add({-1, QString("R").leftJustified(20), QString("FAÇADE").leftJustified(20)}));
    EXPECT_TRUE(writer.Close());
    const QByteArray bytes = ReadFile(path);
    // Ç is written as the single byte C7, not as UTF-8. The literal is split after it because the
    // A that follows is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(bytes, QByteArray("@QUANTITE  @EQUATION           @MATFOUR\r\n"
                                "-1         R                   FA\xC7"
                                "ADE              \r\n"));
    // The heading line is 11 + 20 + 8 = 39 characters long; its last title is not padded.
    EXPECT_EQ(bytes.indexOf("\r\n"), 39);

    cad::MaterialFileWriter refused;
    EXPECT_FALSE(refused.Open(Home() + "no/such/folder/material"));
    EXPECT_FALSE(refused.error().isEmpty());
}

TEST(CadExport, PartsListRecords)
{
    const QString path = Home() + "Parts_list.MDB";
    cad::CreatePartsListTemplate(path);
    {
        // A field the template's owner may add, which takes no text.
        dao::Database database = dao::DBEngine::OpenDatabase(path);
        dao::TableDef table = database.TableDefs()[cad::PartsListTable];
        dao::Field number = table.CreateField("NUMERO", dao::dbLong);
        number.setDefaultValue(7);
        table.Fields().Append(number);
        // Closed before the writer opens the same file, which then already has the extra field.
        database.Close();
    }
    cad::PartsListWriter writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_TRUE(writer.Add({12345678, "P-REF", "ACME"}));
    // An empty supplier must be stored as an empty text and not as null, which the second record
    // confirms.
    EXPECT_TRUE(writer.Add({-1, "X", ""}));
    writer.Close();

    dao::Database database = dao::DBEngine::OpenDatabase(path);
    dao::Recordset records =
        database.OpenRecordset("SELECT * FROM \"_IMPORTATION_0001\"", QVariantList{}, dao::dbOpenSnapshot);
    ASSERT_FALSE(records.EOF_());
    EXPECT_EQ(records(u"$QUANTMAT").Value().toString(), "12345678");
    EXPECT_EQ(records(u"FABRICANT").Value().toString(), "ACME");
    EXPECT_EQ(records(u"$CODE").Value().toString(), "P-REF");
    // The writer does not fill this field, so the record takes the default value 7.
    EXPECT_EQ(records(u"NUMERO").Value().toInt(), 7);
    records.MoveNext();
    EXPECT_EQ(records(u"$QUANTMAT").Value().toString(), "-1");
    EXPECT_FALSE(records(u"FABRICANT").Value().isNull());
    records.MoveNext();
    // Reaching the end after two moves shows that the file holds the two added records and nothing
    // else.
    EXPECT_TRUE(records.EOF_());
    database.Close();

    cad::PartsListWriter missing;
    // A missing database is an error with a message; the writer does not create one.
    EXPECT_FALSE(missing.Open(Home() + "None.MDB"));
    EXPECT_FALSE(missing.error().isEmpty());
}

} // namespace
