/*
 * Loads the table that pairs three-character prefixes with article bases, and reads prefix, value
 * and kind out of a typed text. The fixture points the settings folder and directory 9 into the
 * test home, because the load finds its sources through these globals. A test therefore writes the
 * prefix file or the discount base first, then loads, then compares the shared table as a list of
 * strings. The text reading is tested without the fixture.
 */
#include "transfer/BasePrefixes.h"

#include "database/DiscountDatabase.h"
#include "database/Prefix.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/PrefixLookup.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class BasePrefixes : public testing::Test {
protected:
    void SetUp() override
    {
        transfer::ResetGlobals();
        startup::G().UserSettingsFolder = testsupport::Home() + "settings/";
        // The closing slash matters: MakeDiscountBase appends the file name directly.
        startup::G().DatabaseDirectories[9] = testsupport::Home() + "Bases/09/";
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        QDir().mkpath(startup::G().UserSettingsFolder);
        QDir().mkpath(startup::G().DatabaseDirectories[9]);
    }
    // "prefix=base" of every row, the last (empty) row included.
    static QStringList Table()
    {
        QStringList rows;
        for (const transfer::BasePrefixRow& row : transfer::G().BasePrefixTable)
            rows << row.prefix + "=" + row.base;
        return rows;
    }
    void MakeDiscountBase(const QStringList& codes)
    {
        const QString path = startup::G().DatabaseDirectories[9] + "remises.rem";
        database::CreateDiscountDatabase(path);
        dao::Database discounts = dao::DBEngine::OpenDatabase(path);
        // The counter gives the rows distinct code_fab values, 0, 1, 2, in the order of the codes.
        int n = 0;
        for (const QString& code : codes)
            discounts.Execute("INSERT INTO Header (SupplierCode, SupplierName, code_fab) VALUES (?, ?, ?)",
                              {code, " Name " + code + " ", QString::number(n++)});
        discounts.Close();
    }
};

TEST_F(BasePrefixes, ThePrefixFileGivesOneRowPerThreeCharacterPrefix)
{
    // The digit after the prefix is dropped and decides on the name: with 1 or 5 the file name
    // stays as written, with 2 or 3 a [0101] stamp goes in before the extension, so "ABC 209 -
    // SUPPLIER.TRB" becomes "09 - SUPPLIER [0101].TRB". The XY line gives no row, its prefix
    // having two characters.
    testsupport::WriteFile(database::DatePrefixFilePath(), "RXT 109 - CABLES.TRB\r\n"
                                                           "XY  109 - OTHER.TRB\r\n"
                                                           "ABC 209 - SUPPLIER.TRB\r\n"
                                                           "DEF 310 - STEEL.TRB\r\n"
                                                           "GRP 501 - GROUPS.TRG\r\n");
    MakeDiscountBase({"ZZZ"}); // not read while the file is there
    transfer::LoadBasePrefixes();
    EXPECT_EQ(Table(), (QStringList{"RXT=09 - CABLES.TRB", "ABC=09 - SUPPLIER [0101].TRB", "DEF=10 - STEEL [0101].TRB",
                                    "GRP=01 - GROUPS.TRG", "="}));

    // An empty file: only the empty row.
    testsupport::WriteFile(database::DatePrefixFilePath(), "");
    transfer::LoadBasePrefixes();
    EXPECT_EQ(Table(), QStringList{"="});
}

TEST_F(BasePrefixes, WithoutThePrefixFileTheDiscountBaseSupplierCodesStandIn)
{
    transfer::LoadBasePrefixes();
    EXPECT_EQ(Table(), QStringList{"="}) << "no file, no discount base";

    // Of these codes "rxt" alone gives a row, in capitals; those starting with ? or @ and the
    // empty one are passed over.
    MakeDiscountBase({"rxt", "?XT", "@XT", ""});
    transfer::LoadBasePrefixes();
    EXPECT_EQ(Table(), (QStringList{"RXT=09 - Name rxt [0101].TRB", "="}));
}

// What a line's text asks for: prefix, value, label or reference, filter; the estimate's
// single base stands for texts without a prefix of their own; an import run reads only
// what stands before the look-up marker.
TEST(PrefixSearch, TheTextGivesPrefixValueAndKind)
{
    const QString marker = startup::Text(8175);
    struct Case {
        QString text;
        QString defaultPrefix;
        bool importRun;
        QString expected; // prefix|value|L or R|F when a filter
    };
    // A blank right after the prefix, or at the start when the default prefix applies, asks for a
    // label; otherwise the value is a reference. A * or ? in the value makes it a filter. "RX" is
    // filled up to "RX!" and has no value, and an import text without the marker keeps its prefix
    // but loses its value.
    const Case cases[] = {
        {"RXT4711", "", false, "RXT|4711|R|"},
        {" rxt cable 3g1,5 ", "", false, "RXT|CABLE 3G1,5|L|"},
        {"RXT CAB*", "", false, "RXT|CAB*|L|F"},
        {"RXT47?1", "", false, "RXT|47?1|R|F"},
        {"RX", "", false, "RX!||R|"},
        {"4711", "DEF", false, "DEF|4711|R|"},
        {" cable", "DEF", false, "DEF|CABLE|L|"},
        {"ABC CABLE", "DEF", false, "ABC|CABLE|L|"},
        {"RXT4711 " + marker + " suite", "", true, "RXT|4711|R|"},
        {"RXT4711", "", true, "RXT||R|"},
    };
    for (const Case& c : cases) {
        const transfer::PrefixSearch s = transfer::ReadPrefixSearch(c.text, c.defaultPrefix, c.importRun);
        EXPECT_EQ(s.Prefix + "|" + s.Value + "|" + (s.ByLabel ? "L" : "R") + "|" + (s.Filter ? "F" : ""), c.expected)
            << c.text.toStdString();
    }
}

} // namespace
