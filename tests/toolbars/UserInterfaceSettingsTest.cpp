// TRV.INI: hidden-tool list, toolbar options, default fonts, the reset rewrite.
#include "toolbars/UserInterfaceSettings.h"

#include "startup/Globals.h"
#include "toolbars/RecentFileTools.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace toolbars;

namespace {

// Points the user settings folder at the test's home. The functions under test take no path and
// find TRV.INI through that global, while path() names the same file for the test that compares
// its raw bytes.
class UserInterfaceSettings : public testing::Test {
protected:
    void SetUp() override { startup::G().UserSettingsFolder = testsupport::Home(); }
    QString path() const { return testsupport::Home() + "TRV.INI"; }
};

} // namespace

TEST_F(UserInterfaceSettings, HiddenToolListEndsAtItsMarkAndShorterListsLeaveOldKeys)
{
    WriteHiddenToolsList({"ID_A", "ID_B", "ID_C", "ID_D", "ID_E"});
    EXPECT_EQ(ReadHiddenToolsList(), (QStringList{"ID_A", "ID_B", "ID_C", "ID_D", "ID_E"}));
    // The shorter list writes items 1 and 2 and an empty item 3 as the end mark. Items 4 and 5
    // keep ID_D and ID_E from the first list, but reading stops at the empty item and does not
    // return them.
    WriteHiddenToolsList({"ID_X", "ID_Y"});
    EXPECT_EQ(ReadHiddenToolsList(), (QStringList{"ID_X", "ID_Y"}));
    EXPECT_EQ(ReadUserInterfaceValue("NoVisibleMenu", "NoVisibleItem3"), "");
    EXPECT_EQ(ReadUserInterfaceValue("NoVisibleMenu", "NoVisibleItem4"), "ID_D");
    EXPECT_EQ(ReadUserInterfaceValue("NoVisibleMenu", "NoVisibleItem5"), "ID_E");
}

TEST_F(UserInterfaceSettings, BooleanTexts)
{
    // Case is ignored, and a whole number is true unless it is 0, so -1 and 2 are true. Texts such
    // as yes, 1x or the empty one give no value instead of false, which lets a caller tell a bad
    // entry from an option that is off.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"True", true}, {"false", false},      {"TRUE", true},     {"0", false},        {"-1", true},
        {"2", true},    {"yes", std::nullopt}, {"", std::nullopt}, {"1x", std::nullopt}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseBooleanText(text), expected) << text;
}

TEST_F(UserInterfaceSettings, ToolbarOptionsRoundTripAndBadValuesAreNotApplied)
{
    toolbar::ToolBarModel model;
    model.setLargeIcons(true);
    model.setShowToolTips(false);
    model.setMenuAnimation(3);
    model.setPersonalizedMenus(2);
    WriteToolbarOptions(model);
    EXPECT_EQ(ReadUserInterfaceValue("PersonalizedMenu", "LargeIcons"), "True");
    EXPECT_EQ(ReadUserInterfaceValue("PersonalizedMenu", "PersonalizedMenus"), "2");
    ToolbarOptions options = ReadToolbarOptions();
    EXPECT_EQ(options.largeIcons, true);
    EXPECT_EQ(options.showToolTips, false);
    EXPECT_EQ(options.showShortcutsInToolTips, false);
    EXPECT_EQ(options.menuAnimations, 3);

    WriteUserInterfaceValue("PersonalizedMenu", "LargeIcons", "yes");
    WriteUserInterfaceValue("PersonalizedMenu", "MenuAnimations", "");
    options = ReadToolbarOptions();
    EXPECT_FALSE(options.largeIcons.has_value());
    EXPECT_FALSE(options.menuAnimations.has_value());
}

TEST_F(UserInterfaceSettings, DefaultFontsAndNewTaskLabels)
{
    // The fields are name, size, bold, italic, underline, alignment and color. Spaces around a
    // field and the case of the boolean words do not matter.
    WriteUserInterfaceValue("Police", "Police2", " Arial ; 12 ; true ; False ;TRUE; 2 ; 255");
    // Only two fields are given: the flags left out read as false and the numbers as 0.
    WriteUserInterfaceValue("Police", "Police4", "Courier New;9");
    const DefaultFont two = ReadDefaultFont(2);
    EXPECT_EQ(two.name, "Arial");
    EXPECT_EQ(two.size, 12);
    EXPECT_TRUE(two.bold);
    EXPECT_FALSE(two.italic);
    EXPECT_TRUE(two.underline);
    EXPECT_EQ(two.alignment, 2);
    EXPECT_EQ(two.color, 255);
    const DefaultFont three = ReadDefaultFont(3);
    EXPECT_EQ(three.name, "");
    EXPECT_EQ(three.size, 0);
    const DefaultFont four = ReadDefaultFont(4);
    EXPECT_EQ(four.name, "Courier New");
    EXPECT_EQ(four.size, 9);
    EXPECT_FALSE(four.bold);
    EXPECT_EQ(four.color, 0);

    // With no NewTask key in the file the labels fall back to A and .1.
    EXPECT_EQ(ReadNewTaskLabels().task, "A");
    EXPECT_EQ(ReadNewTaskLabels().subTask, ".1");
    WriteUserInterfaceValue("NewTask", "TextTask", "Lot");
    EXPECT_EQ(ReadNewTaskLabels().task, "Lot");
}

TEST_F(UserInterfaceSettings, ResetDropsOnlyTheHiddenToolLines)
{
    EXPECT_FALSE(RemoveHiddenToolsFromSettings()); // no file
    const QByteArray before = "[Virazevu]\r\nRecentFile1=/d/a.dvz\r\n[novisiblemenu]\r\nNOVISIBLEITEM1=ID_Save\r\n"
                              "noVisibleItem2=ID_Open\r\n  NoVisibleItem3=ID_Cut\r\n[PersonalizedMenu]\r\n"
                              "LargeIcons=True\r\n";
    testsupport::WriteFile(path(), before);
    EXPECT_TRUE(RemoveHiddenToolsFromSettings());
    // The section header and its first two items go whatever their case; the item that starts with
    // two spaces stays, and so do the other sections and the line ends.
    EXPECT_EQ(testsupport::ReadFile(path()), "[Virazevu]\r\nRecentFile1=/d/a.dvz\r\n  NoVisibleItem3=ID_Cut\r\n"
                                             "[PersonalizedMenu]\r\nLargeIcons=True\r\n");
    EXPECT_EQ(testsupport::ReadFile(testsupport::Home() + "Temp.Ini"), before);
}

TEST_F(UserInterfaceSettings, FileNameInAnotherCaseIsTheSameFile)
{
    testsupport::WriteFile(testsupport::Home() + "trv.ini", "[Virazevu]\nRecentFile2=/d/b.dvz\n");
    // The number in the key gives the place in the list: RecentFile2 lands at index 1, and the
    // three unset entries are empty strings, so the list still has four.
    EXPECT_EQ(ReadRecentFiles(), (QStringList{"", "/d/b.dvz", "", ""}));
}

// Only the four recent-file tools themselves are known as such, by their exact id.
TEST(RecentFileToolIds, ExactIdsOnly)
{
    for (const char* id : {"ID_RecentFile1", "ID_RecentFile4"})
        EXPECT_TRUE(IsRecentFileTool(QString::fromLatin1(id))) << id;
    // These are near misses: the numbers on either side of 1 to 4, a valid id with one more
    // character after it, no number, another case, another prefix.
    for (const char* id : {"ID_RecentFile0", "ID_RecentFile5", "ID_RecentFile10", "ID_RecentFile", "id_recentfile1",
                           "ID_RecentFile1 ", "XD_RecentFile1", ""})
        EXPECT_FALSE(IsRecentFileTool(QString::fromLatin1(id))) << id;
}
