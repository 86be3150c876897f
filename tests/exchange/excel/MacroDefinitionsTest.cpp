// The macro settings files as other programs and older versions read them: CR LF lines,
// numbers " n ", ten records of fifteen lines.
#include "exchange/excel/MacroDefinitions.h"

#include "startup/Globals.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Points the user settings folder at the test home, so the files are written and read there and
// can be compared byte by byte.
class MacroDefinitionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        startup::G().UserSettingsFolder = testsupport::Home() + "settings/";
        QDir().mkpath(startup::G().UserSettingsFolder);
    }
    static QString Settings(const char* name) { return startup::G().UserSettingsFolder + name; }
};

TEST_F(MacroDefinitionsTest, TheFirstDefinitionMakesTenRecordsAndLaterOnesKeepTheOthers)
{
    // Slot 3 lies in the middle of the ten records, and its path holds an accent, a blank and a
    // comma, which must come back as part of one line.
    excel::MacroDefinition d;
    d.slot = 3;
    d.name = "Chiffrage";
    d.dataFile = "/dossier/données 1,5.xlsx";
    d.macroWorkbook = "/dossier/macro.xlsm";
    d.workingCopy = "/dossier/copie.xlsm";
    d.NomTakeEnvirIntoAccount = true;
    d.openInExcel = false;
    d.view = "N";
    d.TheKeyOne = 12;
    // A negative number takes its sign in place of the leading blank: "-1 " against " 12 ".
    d.TheKeyTwo = -1;
    d.DisplayWhatInNoms = 4;
    d.NomGroupTheRows = 2;
    ASSERT_TRUE(excel::WriteMacroDefinition(d));

    const QByteArray file = testsupport::ReadFile(Settings("TRXLMacrMain.INI"));
    const QList<QByteArray> lines = file.split('\n');
    // Splitting after the last LF leaves one empty piece, hence 151 for 150 lines.
    ASSERT_EQ(lines.size(), 151); // 150 lines, each ended by CR LF
    for (qsizetype i = 0; i < 150; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    // A default record, and the defined one as written.
    EXPECT_EQ(file.left(file.indexOf("------------------")),
              QByteArray("0\r\n\r\n\r\n\r\n\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"));
    EXPECT_EQ(lines.mid(45, 15),
              QList<QByteArray>({"3\r", "Chiffrage\r", "/dossier/données 1,5.xlsx\r", "/dossier/macro.xlsm\r",
                                 "/dossier/copie.xlsm\r", "\r", "-1 \r", " 0 \r", " 0 \r", "N\r", " 12 \r", "-1 \r",
                                 " 4 \r", " 2 \r", "------------------\r"}));

    // Slot 0 defined afterwards: slot 3 stays as it was.
    excel::MacroDefinition first;
    first.slot = 0;
    first.dataFile = "/a.xlsx";
    first.openInExcel = true;
    ASSERT_TRUE(excel::WriteMacroDefinition(first));
    // Read back through the file, so this also covers the parsing of numbers and flags.
    const auto kept = excel::ReadMacroDefinition(3);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->dataFile, d.dataFile);
    EXPECT_EQ(kept->view, "N");
    EXPECT_TRUE(kept->NomTakeEnvirIntoAccount);
    EXPECT_FALSE(kept->openInExcel);
    EXPECT_EQ(kept->TheKeyTwo, -1);
    EXPECT_EQ(kept->NomGroupTheRows, 2);
    EXPECT_EQ(excel::ReadMacroDefinition(0)->dataFile, "/a.xlsx");
    // Slot 9 was not defined by the test, yet it has a value because the first write created all
    // ten records.
    EXPECT_TRUE(excel::ReadMacroDefinition(9)->openInExcel); // a default record
}

TEST_F(MacroDefinitionsTest, AMissingOrShortFileDefinesNoSlot)
{
    EXPECT_FALSE(excel::ReadMacroDefinition(0).has_value());
    // Three lines do not make up even the first record, so slot 0 must count as undefined rather
    // than be half filled.
    testsupport::WriteFile(Settings("TRXLMacrMain.INI"), "0\r\nNom\r\n/d.xlsx\r\n");
    EXPECT_FALSE(excel::ReadMacroDefinition(0).has_value());
    EXPECT_FALSE(excel::ReadMacroToolbarFile().has_value());
}

TEST_F(MacroDefinitionsTest, TheToolbarFileHoldsTheMaskAndTheTenNames)
{
    excel::MacroToolbarFile file;
    file.mask = 10;
    file.names[1] = " Métré ";
    ASSERT_TRUE(excel::WriteMacroToolbarFile(file));
    // Eleven lines are expected: the mask, then the ten names with an empty line for each unused
    // one. The name at index 1 is thus on the third line, without its outer blanks.
    EXPECT_EQ(testsupport::ReadFile(Settings("TRXLMacrMain2.INI")),
              QByteArray(" 10 \r\n\r\nMétré\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
    const auto read = excel::ReadMacroToolbarFile();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->mask, 10);
    EXPECT_EQ(read->names[1], "Métré");
}

} // namespace
