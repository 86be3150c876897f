/*
 * Checks the rows placed under a bordereau's grand total: two VAT rows, a number of free rows, or
 * both, as chosen by a ten-character text. One function turns the text into a row count and
 * reports whether that count changed, which asks for a rebuild; another fills, formats and unlocks
 * the rows. The fixture first lays out a sheet with room for the count, then runs the second
 * function on state that refers to the fixture's own members, so its results are read there. The
 * count given to build() must match the text, or the title row below would stand in the wrong
 * place.
 */
#include "estimate/bordereau/VatRows.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace bordereau {
namespace {

using startup::Text;

// The first character turns on the two VAT rows, the third the free rows, and the last two give
// the number of free rows. "1010000003" therefore makes 2 + 3 = 5. The result is true when the new
// count differs from the one passed in.
TEST(VatRowsCheckTest, FreeBottomLinesFromTheText)
{
    struct Case {
        const char* text;
        qint32 before;
        qint32 expected;
        bool reindex;
    };
    const Case cases[] = {
        {"1000000000", 0, 2, true},                             // VAT rows only
        {"0010000005", 0, 5, true},                             // five free rows
        {"1010000003", 5, 5, false},                            // VAT and three free rows: same count
        {"0010000000", 0, 0, false},                            // free rows on with "00"
        {"0000000007", 0, 0, false},                            // a count without the free-row flag
        {"00100000ab", 3, 0, true},                             // a count that does not read as a number
        {"0010000099", 0, 99, true}, {"001000000", 2, 0, true}, // 9 characters: nothing
        {"", 0, 0, false},
    };
    for (const Case& c : cases) {
        // A copy is passed because the function replaces the count with the new one.
        qint32 free = c.before;
        EXPECT_EQ(CheckTVAAndEuro(QString::fromLatin1(c.text), free), c.reindex) << c.text;
        EXPECT_EQ(free, c.expected) << c.text;
    }
}

// The count is carried from call to call, so each answer depends on the one before: 0 stays 0,
// then 2, then back to 0.
TEST(VatRowsCheckTest, TurningTheVatRowsOnAndOffAsksForARebuild)
{
    qint32 free = 0;
    EXPECT_FALSE(CheckTVAAndEuro(QStringLiteral("0000000000"), free));
    EXPECT_TRUE(CheckTVAAndEuro(QStringLiteral("1000000000"), free));
    EXPECT_EQ(free, 2);
    EXPECT_TRUE(CheckTVAAndEuro(QStringLiteral("0000000000"), free));
    EXPECT_EQ(free, 0);
}

// A bordereau whose grand total (1000 excluding VAT) stands in row 5, with the
// title row of the area below it laid out as the rebuild does for `free` rows.
class VatRowsTest : public testing::Test {
protected:
    // Prepares the sheet as a rebuild would have left it. M5 holds Row(), so M1 gives 5, the row
    // of the grand total, and the title lands below the reserved rows: with five of them, in row
    // 11.
    void build(qint32 free)
    {
        freeBottomLines_ = free;
        book_.renameSheet(1, QStringLiteral("Arborescence"));
        book_.insertSheet(2, QStringLiteral("Edition"));
        book_.sheet(1).setNumber(3, 6, 1000);
        book_.sheet(1).setNumber(3, 9, 1000);
        sheet::Sheet& s = bordereau();
        s.setText(5, 2, QStringLiteral("old label"));
        s.setFormula(5, 6, QStringLiteral("Arborescence!F3"));
        s.setFormula(5, 9, QStringLiteral("Arborescence!I3"));
        s.setFormula(5, 13, QStringLiteral("Row()"));
        s.setFormula(1, 13, QStringLiteral("Edition!M5"));
        s.modifyFormat({5, 1, 5, 9}, [](sheet::CellFormat& f) { f.font.bold = true; });
        s.setText(5 + free + 1, 1, Text(5139));
        // Protection gives the locked flags their effect, which unlocked() relies on, and it also
        // requires the rows to be filled on a protected sheet.
        s.setProtected(true);
        // Leaves the other sheet current, so a test can see that filling the rows does not switch
        // sheets.
        book_.setCurrentSheet(1);
        book_.recalcAll();
    }
    void implant(const QString& text, bool justForData = false)
    {
        text_ = text;
        // The text, both counts and the running flag are shared with the state, so changes made
        // during the call are visible in the fixture afterwards. 20 is the VAT rate in percent.
        VatRowsState state{text_, freeBottomLines_, maxiTotalLine_, runningRecall_, 20, QStringLiteral("EUR")};
        ImplanteTVAAndEuro(book_, state, justForData);
        book_.recalc();
    }
    sheet::Sheet& bordereau() { return book_.sheet(2); }
    // One locked cell in columns 1 to 9 is enough for false, so a false result does not mean that
    // the whole row is locked.
    bool unlocked(int row)
    {
        for (int col = 1; col <= 9; ++col)
            if (!bordereau().canEdit(row, col))
                return false;
        return true;
    }

    sheet::Workbook book_;
    QString text_;
    qint32 freeBottomLines_ = 0;
    qint32 maxiTotalLine_ = 0;
    bool runningRecall_ = false;
};

TEST_F(VatRowsTest, VatRowsHoldTheirLabelsAndFormulasAndFreeRowsAreUnlocked)
{
    build(5); // VAT rows and three free rows
    bool recallDuringWrites = false;
    // Samples the flag at each change signal and keeps the latest sample. Handlers of cell changes
    // can thus tell these writes from a user's typing, and the flag must be down again on return.
    QObject::connect(&book_, &sheet::Workbook::cellsChanged, [&] { recallDuringWrites = runningRecall_; });
    implant(QStringLiteral("1010000003"));

    sheet::Sheet& s = bordereau();
    EXPECT_EQ(maxiTotalLine_, 2);
    EXPECT_TRUE(recallDuringWrites);
    EXPECT_FALSE(runningRecall_);
    EXPECT_EQ(book_.currentSheet(), 1);
    EXPECT_DOUBLE_EQ(s.number(2, 11), 20);
    EXPECT_EQ(s.text(5, 2), Text(4801) + QStringLiteral("EUR)"));
    EXPECT_EQ(s.formula(6, 2), QStringLiteral("\"%1\"&K2&\" %)\"").arg(Text(6218)));
    EXPECT_EQ(s.text(6, 2), Text(6218) + QStringLiteral("20 %)"));
    EXPECT_EQ(s.text(7, 2), Text(4805) + QStringLiteral("EUR)"));
    // The rate is read from K2: 1000 * 20 / 100 = 200 in row 6, and 1000 + 200 = 1200 in row 7.
    EXPECT_EQ(s.formula(6, 6), QStringLiteral("Round(F5*K2/100,2)"));
    EXPECT_EQ(s.formula(7, 9), QStringLiteral("I5+I6"));
    for (int col : {6, 9}) {
        EXPECT_DOUBLE_EQ(s.number(6, col), 200);
        EXPECT_DOUBLE_EQ(s.number(7, col), 1200);
    }
    // The VAT rows take the grand total's format and a frame on every side.
    EXPECT_TRUE(s.format(7, 3).font.bold);
    EXPECT_EQ(s.format(7, 3).borders.left.style, sheet::LineStyle::Thin);
    EXPECT_EQ(s.format(6, 9).borders.bottom.style, sheet::LineStyle::Thin);
    EXPECT_FALSE(unlocked(5));
    EXPECT_FALSE(unlocked(7));
    for (int row = 8; row <= 10; ++row)
        EXPECT_TRUE(unlocked(row)) << row;
    EXPECT_FALSE(unlocked(11));

    // The title row below keeps its own look and must not pick up the bold of the grand total.
    const sheet::CellFormat& title = s.format(11, 5);
    EXPECT_EQ(title.font.size, 320);
    EXPECT_FALSE(title.font.bold);
    EXPECT_EQ(title.alignment.horizontal, sheet::HAlign::CenterAcross);
    EXPECT_EQ(title.alignment.vertical, sheet::VAlign::Center);
    EXPECT_EQ(s.text(11, 1), Text(5139));
}

TEST_F(VatRowsTest, WithoutVatTheFreeRowsFollowTheTotal)
{
    build(5);
    implant(QStringLiteral("0010000005"));
    sheet::Sheet& s = bordereau();
    EXPECT_EQ(maxiTotalLine_, 0);
    EXPECT_EQ(s.text(5, 2), Text(4796) + QStringLiteral("EUR)"));
    EXPECT_EQ(s.format(5, 4).borders.top.style, sheet::LineStyle::Thin);
    EXPECT_TRUE(s.text(6, 2).isEmpty());
    // With no VAT rows, the free rows start right under the total, in row 6 instead of row 8.
    for (int row = 6; row <= 10; ++row)
        EXPECT_TRUE(unlocked(row)) << row;
    EXPECT_EQ(s.format(11, 1).font.size, 320);
}

TEST_F(VatRowsTest, VatTurnedOffWithTheSameRowCountLeavesNoVatRowBehind)
{
    // Two free rows instead of the VAT rows: the count is the same, so no rebuild runs.
    build(2);
    implant(QStringLiteral("1000000000"));
    ASSERT_DOUBLE_EQ(bordereau().number(7, 6), 1200);
    // The check works on a copy, so the fixture's count stays as the first call left it. Its false
    // answer means no rebuild clears the old VAT rows; the second implant() has to remove their
    // contents, formulas and borders itself.
    qint32 free = freeBottomLines_;
    ASSERT_FALSE(CheckTVAAndEuro(QStringLiteral("0010000002"), free));
    implant(QStringLiteral("0010000002"));

    sheet::Sheet& s = bordereau();
    for (int row = 6; row <= 7; ++row) {
        // cellAt() is tested first, so a cell that does not exist counts as empty.
        for (int col = 1; col <= 9; ++col)
            EXPECT_FALSE(s.cellAt(row, col) && (s.hasFormula(row, col) || !s.value(row, col).isEmpty()))
                << row << "," << col;
        EXPECT_TRUE(unlocked(row));
        EXPECT_EQ(s.format(row, 3).borders.left.style, sheet::LineStyle::None);
    }
    EXPECT_EQ(s.text(8, 1), Text(5139));
}

TEST_F(VatRowsTest, JustForDataAndUnusableTextsTouchNoCell)
{
    build(2);
    int changes = 0;
    QObject::connect(&book_, &sheet::Workbook::cellsChanged, [&] { ++changes; });

    // An empty text is replaced by ten zeros, and the replacement reaches the caller's own string.
    implant(QString(), true);
    EXPECT_EQ(text_, QStringLiteral("0000000000"));
    EXPECT_EQ(maxiTotalLine_, 0);
    implant(QStringLiteral("1000000000"), true);
    EXPECT_EQ(maxiTotalLine_, 2);
    EXPECT_EQ(freeBottomLines_, 2);

    // A text of the wrong length resets both counts even in a normal call, and stops before a cell
    // is touched, so the old label remains.
    implant(QStringLiteral("101000000")); // 9 characters
    EXPECT_EQ(maxiTotalLine_, 0);
    EXPECT_EQ(freeBottomLines_, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(bordereau().text(5, 2), QStringLiteral("old label"));
}

} // namespace
} // namespace bordereau
