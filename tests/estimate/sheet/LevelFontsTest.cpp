#include "TestSupport.h"

#include "estimate/sheet/LevelFonts.h"
#include "estimate/tasks/EstimateSheet.h"
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

using namespace sheetcommands;

namespace {

TEST(LevelFonts, ReadFromTheSampleCellsAndStoredTreeWidths)
{
    sheet::Workbook book;
    tasks::BuildPstSheetTemplate(book);
    sheet::Sheet& bordereau = book.sheet(2);
    bordereau.modifyFormat(sheet::Range::cell(1, GrandTotalSampleColumn), [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Times New Roman");
        f.font.size = 240;
        f.alignment.horizontal = sheet::HAlign::Center;
    });
    bordereau.setNumber(1, 21, 2500);
    bordereau.setNumber(1, 22, 0); // not stored: the window keeps its width
    bordereau.setNumber(2, 23, 1200);

    LevelStyles styles;
    int task = 1800, bill = 2000, minute = 1500;
    ReadLevelFontsFromSheet(book, styles, {task, bill, minute});

    EXPECT_TRUE(styles.SubTotal.font.bold);
    EXPECT_EQ(styles.SubTotal.alignment.horizontal, sheet::HAlign::Right);
    EXPECT_TRUE(styles.SubTotal.alignment.wrap);
    EXPECT_EQ(styles.SubTotal.alignment.vertical, sheet::VAlign::Center);
    EXPECT_FALSE(styles.SimpleTask.font.bold);
    EXPECT_EQ(styles.GrandTotal.font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(styles.GrandTotal.font.size, 240);
    EXPECT_EQ(styles.GrandTotal.alignment.horizontal, sheet::HAlign::Center);
    EXPECT_EQ(task, 2500);
    EXPECT_EQ(bill, 2000);
    EXPECT_EQ(minute, 1200);
}

TEST(LevelFonts, AWorkbookWithoutBordereauKeepsTheDefaults)
{
    sheet::Workbook empty;
    LevelStyles styles;
    int task = 1800, bill = 2000, minute = 1500;
    ReadLevelFontsFromSheet(empty, styles, {task, bill, minute});
    EXPECT_EQ(styles.GrandTotal.font.name, QStringLiteral("Arial"));
    EXPECT_EQ(styles.GrandTotal.font.size, 160);
    EXPECT_TRUE(styles.GrandTotal.font.bold);
    EXPECT_EQ(styles.GrandTotal.alignment.horizontal, sheet::HAlign::Right);
    EXPECT_EQ(task, 1800);
}

} // namespace
