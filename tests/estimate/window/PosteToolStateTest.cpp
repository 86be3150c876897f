// What the tool tables read of the estimate window: its options, its sheets
// and the lock of its current environment sheet.
#include "PosteFixture.h"

#include "platform/sheet/SheetView.h"
#include "platform/sheet/Workbook.h"

namespace estimatewindow::test {

using PosteToolStateTest = PosteFixture;

TEST_F(PosteToolStateTest, ALockedEnvironmentSheetDisablesTheFormatToolsOfViewE)
{
    Poste& w = open(SmallTree);
    sheet::Workbook& environment = w.F1Book1(1)->workbook();
    if (environment.sheetCount() < 4)
        environment.insertSheets(environment.sheetCount() + 1, 4 - environment.sheetCount());
    environment.setCurrentSheet(3);
    w.Options.EnvironIsLocked = true;
    w.SharedLockEnvironString = "  X"; // sheet 3 locked, the string short
    w.TheWhereAmIString = QStringLiteral("E");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(w.IsThatSheetLocked());
    EXPECT_EQ(w.SharedLockEnvironString.size(), 67);
    for (const char* id : {"ID_Bold", "ID_Font", "ID_Inserer", "ID_Iteration", "ID_Bordure"})
        EXPECT_FALSE(tool(id).enabled()) << id;
    EXPECT_TRUE(tool("ID_OPTCalcs").enabled());

    // Moving to another sheet of the locked workbook sets them at once.
    environment.setCurrentSheet(2);
    EXPECT_TRUE(tool("ID_Bold").enabled());
    environment.setCurrentSheet(3);
    EXPECT_FALSE(tool("ID_Bold").enabled());
    // Outside view E a sheet change leaves the tools to the view's table.
    w.TheWhereAmIString = QStringLiteral("B");
    toolbars::UpdateMenusForCurrentView(0);
    environment.setCurrentSheet(2);
    environment.setCurrentSheet(3);
    EXPECT_TRUE(tool("ID_Bold").enabled());

    // The workbook unlocked: the tools come back.
    w.TheWhereAmIString = QStringLiteral("E");
    w.Options.EnvironIsLocked = false;
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(w.IsThatSheetLocked());
    EXPECT_TRUE(tool("ID_Bold").enabled());
}

TEST_F(PosteToolStateTest, TheTablesReadTheWindowsOptionsAndNomenclatureCorrectionsComeBack)
{
    Poste& w = open(SmallTree);
    w.Options.ThisEstimateIsASituation = true;
    w.Options.FourthEnvirWord = 0x1000;
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_TRUE(tool("ID_Situation").visible());
    EXPECT_TRUE(tool("ID_Hat").visible());
    EXPECT_FALSE(tool("ID_SAVE_AS").enabled());

    w.Options.FourthEnvirWord = 0;
    w.Options.NomTakeEnvirIntoAccount = true;
    w.Options.TheKeyOne = 80;
    w.Options.NomRowMode = true;
    w.Options.NomGroupTheRows = 2;
    w.TheWhereAmIString = QStringLiteral("N");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_EQ(w.Options.TheKeyOne, 0);
    EXPECT_FALSE(w.Options.NomTakeEnvirIntoAccount);
    EXPECT_EQ(w.Options.NomGroupTheRows, 0);
    EXPECT_FALSE(tool("ID_GroupedStatus").enabled());
}

} // namespace estimatewindow::test
