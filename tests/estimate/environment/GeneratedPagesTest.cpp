// The layout of the generated pages: option columns, list-column sheets and their breakdowns.
#include "EnvironmentFixture.h"

#include "estimate/environment/ListColumnPages.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetMap.h"

namespace environment {
namespace {

using startup::Text;

// The workbook is opened once and rebuilt for each row, so a row also proves that the columns
// shown for the row before it are put away again: sheet 6 goes from 103 to 110, back to 107, to
// 110 and to 107. Column numbers count from 1, so 17 is Q and 31 is AE.
TEST_F(EnvironmentTest, OptionColumnsAreLaidOutOnTheKindAndBreakdownPagesByOptionAndPriceMode)
{
    // One setting of the options with the layout expected from it. The first three fields are
    // inputs, the others results.
    struct Case {
        int third;
        int fourth;
        int mode;
        int heading;    // text of the option heading; 0: no option columns
        int labourLast; // last option column shown on sheet 3
        int supplyLast; // on sheet 4
        int familyLast; // last column shown on sheet 6
    };
    const Case cases[] = {
        {0, 0, OneCoefficient, 0, 0, 0, 103},
        {bits::Disp, 0, OneCoefficient, 0, 0, 0, 110},
        {bits::RefreshOptions, 0, OneCoefficient, 7246, 33, 20, 107},
        {bits::RefreshOptions | bits::Disp, 0, CoefficientPerKind, 7246, 34, 21, 110},
        {0, bits::RefreshHat, Dispatch, 8142, 34, 21, 107},
    };
    Open();
    sheet::Sheet& labour = window.book.sheet(LabourSheet);
    sheet::Sheet& supply = window.book.sheet(SupplySheet);
    sheet::Sheet& family = window.book.sheet(FamilySheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("options %1/%2, mode %3").arg(c.third).arg(c.fourth).arg(c.mode).toStdString());
        window.options.ThirdEnvirWord = c.third;
        window.options.FourthEnvirWord = c.fourth;
        // The mode goes through ECboModeCheck rather than straight into PVMode, and only when it
        // differs from the current one. This must come before the rebuild, which lays the columns
        // out for the mode it finds.
        if (c.mode != window.options.PVMode) {
            ASSERT_TRUE(ECboModeCheck(window, c.mode));
        }
        RebuildEnvironSheets(window, {});
        // Disp alone gives no option columns, although it does widen sheet 6; the heading number 0
        // in the table stands for that answer.
        EXPECT_TRUE(OptionColumnsShown(window.options) == (c.heading != 0));
        // Sheet 4's column Q is always a total laid out like C.
        EXPECT_EQ(supply.text(3, 17), Text(7574));
        EXPECT_FALSE(supply.colHidden(17));
        EXPECT_EQ(supply.format(3, 17).fill, supply.format(3, 3).fill);
        if (c.heading == 0) {
            EXPECT_EQ(labour.colWidth(31), 0);
            EXPECT_EQ(supply.colWidth(18), 0);
            EXPECT_EQ(supply.colWidthChars256(17), supply.colWidthChars256(3));
        } else {
            // The option block starts at column 31 on sheet 3 and at 18 on sheet 4 and has the
            // same number of columns on both: 31 to 33 and 18 to 20 make three, 31 to 34 and 18 to
            // 21 make four.
            for (sheet::Sheet* page : {&labour, &supply}) {
                const int first = page == &labour ? 31 : 18;
                const int last = page == &labour ? c.labourLast : c.supplyLast;
                EXPECT_EQ(page->text(2, first), Text(c.heading));
                EXPECT_TRUE(page->format(2, first).font.bold);
                // The heading's text is in the first column only. Centring across a selection
                // needs the same alignment in the empty cells beside it, so the last column is the
                // one to check.
                EXPECT_EQ(page->format(2, last).fill.foreground, Grey);
                EXPECT_EQ(page->format(2, last).alignment.horizontal, sheet::HAlign::CenterAcross);
                EXPECT_FALSE(page->colHidden(last));
                EXPECT_EQ(page->colWidth(last + 1), 0) << "the column after the last one";
            }
            EXPECT_EQ(labour.colWidthChars256(31), labour.colWidthChars256(3));
            // The block borrows its widths from the main columns: 31 follows 3 and 33 follows 5. A
            // fourth column, 34, follows 11 instead of the next in line.
            EXPECT_EQ(labour.colWidth(c.labourLast), labour.colWidth(c.labourLast == 34 ? 11 : 5));
            EXPECT_EQ(supply.colWidthChars256(18), supply.colWidthChars256(3));
            EXPECT_EQ(family.text(2, 106), Text(c.heading));
            EXPECT_FALSE(family.colHidden(106));
        }
        EXPECT_FALSE(family.colHidden(c.familyLast));
        EXPECT_EQ(family.colWidth(c.familyLast + 1), 0);
        // Column 104 depends on Disp alone. In the third row it is hidden while 106 and 107 are
        // shown, so the last shown column does not tell which ones before it are visible.
        EXPECT_EQ(family.colHidden(104), !(c.third & bits::Disp));
    }
    // Sheet 9 is set in Arial 10, its headings bold.
    const sheet::Sheet& user = window.book.sheet(UserColumnSheet);
    EXPECT_TRUE(user.format(3, 2).font.bold);
    EXPECT_FALSE(user.format(10, 2).font.bold);
    // Font sizes are in twentieths of a point, so 200 is 10 points.
    EXPECT_EQ(user.format(10, 2).font.size, 200);
    EXPECT_EQ(user.format(10, 3).alignment.horizontal, sheet::HAlign::Right);
}

// Opens an estimate that already has three list columns, so that the tests start from sheets laid
// out by the ordinary opening and can then lay one out again by hand with Build.
class ListColumnSheetTest : public EnvironmentTest {
protected:
    // Positions in ViewColumnDefs[0], not sheet columns.
    static constexpr int First = 40, Second = 41, Third = 42;

    // Three list columns summed on sheets 25, 26 and 27.
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // A reference into the global definitions: the changes made here are what Open and
        // Columns() see.
        auto& defs = startup::G().Estimates.ViewColumnDefs[0];
        const std::array<std::pair<int, const char*>, 3> lists{{{First, "Repère"}, {Second, "Zone"}, {Third, "Lot"}}};
        int sheet = 25;
        for (auto [column, caption] : lists) {
            defs[std::size_t(column)].ShownFieldName = QString::fromUtf8(caption);
            defs[std::size_t(column)].ListBox = true;
            defs[std::size_t(column)].PositionOfField = 1;
            // The sheets are handed out in step with the columns: 40 gets sheet 25, 41 gets 26 and
            // 42 gets 27.
            defs[std::size_t(column)].SummarySheet = qint16(sheet++);
            defs[std::size_t(column)].SummaryDataOne = 1;
        }
        defs[10].ShownFieldName = QStringLiteral("Fournitures");
        // Opening comes last because its rebuild reads the definitions filled in above.
        Open();
    }
    const ListColumnPages::ColumnDefs& Columns() { return startup::G().Estimates.ViewColumnDefs[0]; }
    // Lays a sheet out directly, without a rebuild. The heading is that of the first list column
    // whatever the sheet, and the closing 3 is the number of list columns, which limits the
    // breakdown choices.
    void Build(int sheet, bool forced)
    {
        BuildListColumnSheet(window.book, sheet, Columns()[std::size_t(First)].ShownFieldName,
                             QStringLiteral("Fournitures"), QString(), forced, QString(), Columns(), 3);
    }
};

TEST_F(ListColumnSheetTest, EveryRebuildLaysOutTheListSheetsAndTheKindsOptionGivesThemTheKindsBreakdown)
{
    // The opening's rebuild laid the three sheets out.
    for (int sheet : {25, 26, 27}) {
        EXPECT_EQ(window.book.sheet(sheet).text(3, 2), Text(4441)) << sheet;
        EXPECT_TRUE(window.book.sheet(sheet).colHidden(5)) << "no breakdown yet";
    }
    EXPECT_EQ(window.book.sheet(25).text(3, 3), QStringLiteral("Fournitures"));
    window.book.sheet(25).setText(6, 2, QStringLiteral("Cuisine"));
    // Cleared so that only the rebuild below can have set it again.
    window.NeedEnvirRefresh = false;
    window.options.FourthEnvirWord = bits::KindsBreakdown;
    RebuildEnvironSheets(window, {});
    EXPECT_TRUE(window.NeedEnvirRefresh);
    // Choice 1 is the breakdown by kinds. The rebuild writes it on the three sheets, though only
    // the option word was changed.
    for (int sheet : {25, 26, 27})
        EXPECT_EQ(window.book.sheet(sheet).number(ListDetailRow, 1), 1) << sheet;
    // The breakdown columns follow the new choice at once; the list values stay.
    EXPECT_FALSE(window.book.sheet(25).colHidden(5));
    EXPECT_EQ(window.book.sheet(25).text(3, 5), Text(2954) + QStringLiteral(" 00"));
    EXPECT_EQ(window.book.sheet(25).text(6, 2), QStringLiteral("Cuisine"));
    // A sheet that is current is left alone.
    window.book.sheet(25).setNumber(10, 3, 7);
    // The options are the same as in the rebuild before, so the 7 must survive; laying the sheet
    // out again could lose collected sums.
    RebuildEnvironSheets(window, {});
    EXPECT_EQ(window.book.sheet(25).number(10, 3), 7);
}

// The same sheet is laid out for each choice in turn. The last row follows a full breakdown, so it
// also checks that the 200 extra columns are removed.
TEST_F(ListColumnSheetTest, ABreakdownLaysOutItsColumnsByKindsOrByTheValuesOfAnotherList)
{
    sheet::Sheet& page = window.book.sheet(25);
    struct Case {
        int choice;
        QString e3, cz3, da3, gv3; // headings
        int lastCol;
        int daWidth;
    };
    const Case cases[] = {
        {1, Text(2954) + QStringLiteral(" 00"), Text(2954) + QStringLiteral(" 99"), Text(7357) + QStringLiteral(" 00"),
         Text(7357) + QStringLiteral(" 99"), 204, 3000},
        // The second other list column of sheet 25 is column 42, "Lot".
        {3, QStringLiteral("Lot 00"), QStringLiteral("Lot 99"), QStringLiteral("Lot 100"), QStringLiteral("Lot 199"),
         204, 3500},
        // Beyond the number of list columns: no breakdown, the choice kept.
        {5, QString(), QString(), QString(), QString(), 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // The choice is not an argument of the build: it is read from this cell of the sheet
        // itself, so it has to be written first.
        page.setNumber(ListDetailRow, 1, c.choice);
        Build(25, true);
        EXPECT_EQ(page.number(ListDetailRow, 1), c.choice);
        // Four fixed columns are followed by two blocks of 100, E to CZ (5 to 104) and DA to GV
        // (105 to 204). Kinds number each block from 00 to 99, while the values of a list run on
        // from 00 to 199.
        EXPECT_EQ(page.colCount(), c.lastCol);
        EXPECT_EQ(page.text(3, 5), c.e3);
        EXPECT_EQ(page.text(3, 104), c.cz3);
        EXPECT_EQ(page.text(3, 105), c.da3);
        EXPECT_EQ(page.text(3, 204), c.gv3);
        EXPECT_EQ(page.colHidden(105), c.lastCol == 4);
        if (c.lastCol == 4)
            continue;
        // Widths are in 1/256 of a character; the tolerance of 20 is less than a tenth of a
        // character.
        EXPECT_NEAR(page.colWidthChars256(5), 3500, 20);
        EXPECT_NEAR(page.colWidthChars256(105), c.daWidth, 20);
        // Rows 4 to 503 are the 500 value rows of a list sheet.
        EXPECT_EQ(page.formula(ListTotalsRow, 5), QStringLiteral("SUM(E4:E503)"));
        EXPECT_EQ(page.formula(ListTotalsRow, 204), QStringLiteral("SUM(GV4:GV503)"));
        EXPECT_EQ(page.format(10, 50).font.size, 160);
        EXPECT_TRUE(page.format(10, 50).locked);
        EXPECT_EQ(page.format(10, 50).numberFormat, QStringLiteral("#,##0.00"));
        EXPECT_EQ(page.format(10, 50).fill.foreground, White);
        EXPECT_EQ(page.format(3, 50).fill, page.format(3, 4).fill) << "headed like D3";
        EXPECT_EQ(page.format(3, 4).fill.foreground, LightOrange);
    }
    // The position in this list is the choice number: 0 is the first text, 1 the kinds, 2 sheet 26
    // and 3 sheet 27. Sheet 25 does not offer itself.
    EXPECT_EQ(BreakdownChoices(window.book, Columns(), 25),
              (QStringList{Text(8296), Text(8297),
                           Text(8298) + QLatin1Char(' ') + window.book.sheet(26).name() + QStringLiteral(" [") +
                               Text(7059) + QLatin1Char(']'),
                           Text(8298) + QLatin1Char(' ') + window.book.sheet(27).name() + QStringLiteral(" [") +
                               Text(7059) + QLatin1Char(']')}));
    EXPECT_EQ(ListColumnOfSheet(Columns(), 26), Second);
    // No definition names sheet 28, and 0 is the answer for that.
    EXPECT_EQ(ListColumnOfSheet(Columns(), 28), 0);
}

} // namespace
} // namespace environment
