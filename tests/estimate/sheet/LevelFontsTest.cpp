/*
 * Reads the look of each estimate level from sample cells in row 1 of the bordereau, and applies
 * such looks to the rows below. Reading overwrites the LevelStyles and window widths passed in
 * only where the sheet has something stored, so defaults must be in place beforehand. Assigning
 * goes by each row's key in J, its text in B and its distance from the grand total row in M1. It
 * also writes the samples back for a later reading.
 */
#include "TestSupport.h"

#include "estimate/sheet/LevelFonts.h"
#include "estimate/tasks/EstimateSheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sheetcommands;

namespace {

TEST(LevelFonts, ReadFromTheSampleCellsAndStoredTreeWidths)
{
    sheet::Workbook book;
    tasks::BuildPstSheetTemplate(book);
    sheet::Sheet& bordereau = book.sheet(2);
    // Fill pattern 5 is the mark of a sample that has been set up; with it, the font and alignment
    // of this cell are taken over.
    bordereau.modifyFormat(sheet::Range::cell(1, GrandTotalSampleColumn), [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Times New Roman");
        f.font.size = 240;
        f.alignment.horizontal = sheet::HAlign::Center;
        f.fill.pattern = 5;
    });
    // A sample without its mark was never set up: its level keeps the defaults.
    bordereau.modifyFormat(sheet::Range::cell(1, SubTotalSampleColumn), [](sheet::CellFormat& f) {
        f.font.bold = false;
        f.alignment.horizontal = sheet::HAlign::Left;
        f.fill.pattern = 0;
    });
    // The task width is kept in U1 and the bill width in V1, but the minute width is one row
    // lower, in W2.
    bordereau.setNumber(1, 21, 2500);
    bordereau.setNumber(1, 22, 0); // not stored: the window keeps its width
    bordereau.setNumber(2, 23, 1200);

    LevelStyles styles;
    // These start as the current window widths. They are passed by reference, so a width that
    // isn't stored simply keeps its value here.
    int task = 1800, bill = 2000, minute = 1500;
    ReadLevelFontsFromSheet(book, styles, {task, bill, minute});

    // The unmarked sample said not bold and left-aligned; neither value may reach the style.
    EXPECT_TRUE(styles.SubTotal.font.bold);
    EXPECT_EQ(styles.SubTotal.alignment.horizontal, sheet::HAlign::Right);
    EXPECT_TRUE(styles.SubTotal.alignment.wrap);
    EXPECT_EQ(styles.SubTotal.alignment.vertical, sheet::VAlign::Center);
    EXPECT_FALSE(styles.SimpleTask.font.bold);
    EXPECT_EQ(styles.GrandTotal.font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(styles.GrandTotal.font.size, 240);
    EXPECT_EQ(styles.GrandTotal.alignment.horizontal, sheet::HAlign::Center);
    EXPECT_EQ(task, 2500);
    // The stored 0 is ignored, otherwise the window would end up with no width.
    EXPECT_EQ(bill, 2000);
    EXPECT_EQ(minute, 1200);
}

TEST(LevelFonts, AWorkbookWithoutBordereauKeepsTheDefaults)
{
    // There is no second sheet to read, so neither samples nor widths may be looked up.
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

// The name makes it visible which style reached a cell, and the colour shows whether the cell kept
// its own. The other attributes stay at their defaults, so whole fonts can be compared.
sheet::Font NamedFont(const char* name, sheet::Color colour)
{
    sheet::Font font;
    font.name = QLatin1String(name);
    font.size = 180;
    font.color = colour;
    return font;
}

// Blank rows, runs of simple tasks, sub-totals with and without J, and the grand
// total with its free rows: each cell takes its level's look, or keeps its own.
TEST(LevelFonts, AssignGivesEachRowItsLevelsLook)
{
    // Colours have red in the lowest byte, so 0x0000FF is red and 0x00FFFF is yellow.
    constexpr sheet::Color Red = 0x0000FF, Green = 0x00FF00, Forced = 0x00FFFF;
    constexpr int J = 10;
    sheet::Workbook book;
    tasks::BuildPstSheetTemplate(book);
    sheet::Sheet& bill = book.sheet(2);
    // Sub-total rows are recognised by this word in column B: without it, SubWithJ would look like
    // a task and SubWithoutJ like a blank row.
    const QString subTotal = startup::Text(6130);
    ASSERT_FALSE(subTotal.isEmpty());
    // One kind per row, both to build the sheet and to choose the checks afterwards.
    enum Kind { Task, Blank, SubWithJ, SubWithoutJ, Grand, Kept };
    // Row 3 on; the grand total at row 12 with one total row under it and one free row,
    // then the row after them, kept as it is.
    const std::vector<Kind> kinds = {Task,  Task, Task,  Blank, SubWithJ, Task, SubWithoutJ,
                                     Blank, Task, Grand, Grand, Kept,     Task};
    // Must agree with the list above: the first Grand has index 9 and stands on row 9 + 3 = 12.
    // Row 13 takes the same look, row 14 is left alone and row 15 is an ordinary task again.
    constexpr int GrandRow = 12;
    const sheet::Font original = NamedFont("Original", Green);
    for (int i = 0; i < int(kinds.size()); ++i) {
        const int row = i + 3;
        const Kind kind = kinds[size_t(i)];
        if (kind != Blank && kind != SubWithoutJ)
            bill.setText(row, J, QStringLiteral("x"));
        if (kind == SubWithJ || kind == SubWithoutJ)
            bill.setText(row, 2, QStringLiteral("  ") + subTotal + QStringLiteral(" lot"));
        // A..F carry a face of their own, but E of row 4; G..I have no cell.
        for (int col = 1; col <= 6; ++col)
            if (!(row == 4 && col == 5))
                bill.modifyFormat(sheet::Range::cell(row, col), [&](sheet::CellFormat& f) { f.font = original; });
    }
    // Red without the forced fill: the cell must keep its colour and must not turn bold.
    bill.modifyFormat(sheet::Range::cell(3, 3), [&](sheet::CellFormat& f) { f.font.color = Red; });
    // E3 is green and has the forced fill, so it must come out red and bold.
    bill.modifyFormat(sheet::Range::cell(3, 5), [&](sheet::CellFormat& f) { f.fill = {1, Forced, 0xFFFFFF}; });
    bill.modifyFormat(sheet::Range::cell(3, 6), [&](sheet::CellFormat& f) { f.font.color = Red; });
    // I5 had no font of its own; the fill alone is enough to make it red and bold.
    bill.modifyFormat(sheet::Range::cell(5, 9), [&](sheet::CellFormat& f) { f.fill = {1, Forced, 0xFFFFFF}; });
    // The same fill in column D, before the price columns, must have no effect: D8 stays green.
    bill.modifyFormat(sheet::Range::cell(8, 4), [&](sheet::CellFormat& f) { f.fill = {1, Forced, 0xFFFFFF}; });
    bill.setNumber(1, 13, GrandRow);

    // The three fonts are black and the prepared cells green or red, so a colour still found in a
    // price cell afterwards must be the cell's own.
    LevelStyles styles;
    styles.SimpleTask.font = NamedFont("Simple", 0);
    styles.SubTotal.font = NamedFont("Sub", 0);
    styles.SubTotal.alignment.horizontal = sheet::HAlign::Center;
    styles.GrandTotal.font = NamedFont("Grand", 0);
    LevelBands bands;
    bands.MaxiTotalLine = 1;
    bands.FreeBottomLines = 1;
    // The colour has to equal the fill given to the test cells above, as forced cells are
    // recognised by it.
    bands.ForcedCellsColor = Forced;
    X_AssignFontsAndAlignment(book, styles, bands);

    const auto face = [&](int row, int col) { return bill.format(row, col).font.name; };
    for (int i = 0; i < int(kinds.size()); ++i) {
        const int row = i + 3;
        SCOPED_TRACE(row);
        switch (kinds[size_t(i)]) {
        case Task:
            EXPECT_EQ(bill.format(row, 1).font, styles.SimpleTask.font);
            EXPECT_EQ(face(row, 2), QStringLiteral("Original"));
            for (int col = 3; col <= 9; ++col)
                EXPECT_EQ(face(row, col), QStringLiteral("Simple")) << col;
            EXPECT_NE(face(row, J), QStringLiteral("Simple"));
            break;
        case Blank:
            // Only A changes on a blank row; C shows that the remaining cells are not restyled.
            EXPECT_EQ(bill.format(row, 1).font, styles.SimpleTask.font);
            EXPECT_EQ(face(row, 3), QStringLiteral("Original"));
            break;
        case SubWithJ:
        case SubWithoutJ:
            // A blank sub-total row still takes the simple task's font in A.
            EXPECT_EQ(face(row, 1), kinds[size_t(i)] == SubWithJ ? QStringLiteral("Sub") : QStringLiteral("Simple"));
            for (int col = 2; col <= 9; ++col)
                EXPECT_EQ(face(row, col), QStringLiteral("Sub")) << col;
            // A sub-total passes on its alignment as well as its font; centre differs from the
            // default right, so the value must come from the style.
            EXPECT_EQ(bill.format(row, 2).alignment.horizontal, sheet::HAlign::Center);
            break;
        case Grand:
            for (int col = 1; col <= 9; ++col)
                EXPECT_EQ(face(row, col), QStringLiteral("Grand")) << col;
            break;
        case Kept:
            for (int col = 1; col <= 6; ++col)
                EXPECT_EQ(bill.format(row, col).font, original) << col;
            break;
        }
    }
    // Price cells keep their colour, red and bold where forced (from E on only).
    const std::vector<std::tuple<int, int, sheet::Color, bool>> colours = {
        {3, 3, Red, false}, {3, 4, Green, false}, {3, 5, Red, true},   {3, 6, Red, false},
        {5, 9, Red, true},  {8, 4, Green, false}, {8, 5, Green, false}};
    // E8 serves as a plain neighbour of D8: no forced fill, so it keeps its green and stays normal
    // weight.
    for (const auto& [row, col, colour, bold] : colours) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(row).arg(col).toStdString());
        EXPECT_EQ(bill.format(row, col).font.color, colour);
        EXPECT_EQ(bill.format(row, col).font.bold, bold);
    }
    // The samples: the lowest sub-total, the grand total, the first simple task in black.
    EXPECT_EQ(bill.format(1, SubTotalSampleColumn).font, styles.SubTotal.font);
    EXPECT_EQ(bill.format(1, SubTotalSampleColumn).alignment.horizontal, sheet::HAlign::Center);
    EXPECT_EQ(bill.format(1, GrandTotalSampleColumn).font, styles.GrandTotal.font);
    EXPECT_EQ(face(1, SimpleTaskSampleColumn), QStringLiteral("Simple"));
    EXPECT_EQ(bill.format(1, SimpleTaskSampleColumn).font.color, 0u);
    // The same mark the reading test relies on, so the samples written here will be accepted when
    // fonts are read back from the sheet.
    EXPECT_EQ(bill.format(1, SimpleTaskSampleColumn).fill.pattern, 5);
    // The text matches the font size in points: 180 / 20 = 9.
    EXPECT_EQ(bill.text(1, SimpleTaskSampleColumn), QStringLiteral("9"));
}

} // namespace
