/*
 * Writes a DefinerWork with WriteFormulaSet, reads it back with ReadFormulaSet, and damages chosen
 * lines in between. Each test starts by saving the set from sample() and reads into a work from
 * load(), so sample values found there came through the file. Sections A to C, the first 815
 * lines, must be complete and numeric where a number belongs; after them missing or non-numeric
 * lines read as zero or empty, though range checks still apply. A refused read reports an error
 * number and leaves the target work unchanged.
 */
#include "ColumnsFixture.h"
#include "TestSupport.h"

#include "estimate/columns/FormulaSetFile.h"
#include "estimate/columns/ShownColumnList.h"

using namespace columns;

namespace {

class FormulaSetFileTest : public ColumnsFixture {
protected:
    QString path() const { return testsupport::Home() + QStringLiteral("Set.PFM"); }
    DefinerWork sample()
    {
        DefinerWork work = load();
        // Two kind columns, with codes on either side of 100, which the reader refuses as a kind.
        AddKindColumn(work.Kinds, 3);
        AddKindColumn(work.Kinds, 102);
        work.ColumnWork[User1].ShownFieldName = QStringLiteral("Surface");
        work.ColumnWork[User1].ColumnFormula = QStringLiteral("@E2*F2");
        work.ColumnWork[User1].FormulaOnGroups = QStringLiteral("SUM(G2)");
        work.ColumnWork[User1].SumGroupsKind = 3;
        work.ColumnWork[User2].ListBox = true;
        work.ColumnWork[User2].SummarySheet = 37;
        work.ColumnWork[User2].SummaryDataOne = 64;
        work.ColumnWork[User2].AllowEntry = 2;
        work.ColumnWork[Quantity].HideInProgress = true;
        // 149 is the highest substitution column that passes; 150 is refused in the range test.
        work.Substitution = {7, 0, 0, 149};
        work.MinuteExtendColorWork = 0x123456;
        work.MinuteFontSizeWork = 10;
        return work;
    }
    QStringList lines() const { return QString::fromUtf8(testsupport::ReadFile(path())).split(QStringLiteral("\r\n")); }
    // Adds no CR LF of its own at the end. A full list from lines() ends in an empty entry and so
    // is written back unchanged, while a shortened one stops right after its last line.
    void writeLines(const QStringList& lines) const
    {
        testsupport::WriteFile(path(), lines.join(QStringLiteral("\r\n")).toUtf8());
    }
};

TEST_F(FormulaSetFileTest, ASavedSetReadsBackButTheMembersItDoesNotCarry)
{
    const DefinerWork saved = sample();
    FormulaSetError error;
    ASSERT_TRUE(WriteFormulaSet(path(), saved, error)) << error.Description.toStdString();
    const QStringList written = lines();
    ASSERT_EQ(written.size(), 1535 + 1); // the last line ends with CR LF too
    // Numbers are written with a trailing space and, unless negative, a leading one: " 3 " but "-1
    // ". This line is the code of the first kind column added.
    EXPECT_EQ(written[0], QStringLiteral(" 3 "));
    // 250 is the location of a kind column that was just added, and the highest value the reader
    // takes.
    EXPECT_EQ(written[1], QStringLiteral(" 250 "));
    EXPECT_EQ(written[1404], QStringLiteral("-1 ")) << "layout flag";

    DefinerWork read = load();
    // These two values differ from the saved ones on purpose: if they survive the read, the file
    // did not overwrite them.
    read.ColumnWork[3].SummarySheet = 25; // slots 0..35: not in the file
    read.ColumnWork[0].AllowEntry = 2;
    FormulaSetRead outcome;
    ASSERT_TRUE(ReadFormulaSet(path(), read, outcome, error));
    EXPECT_TRUE(outcome.LayoutFlag);
    EXPECT_EQ(read.ColumnWork[3].SummarySheet, 25);
    EXPECT_EQ(read.ColumnWork[0].AllowEntry, 2);
    // With the two members put back, one comparison can cover the rest of the work.
    read.ColumnWork[3].SummarySheet = saved.ColumnWork[3].SummarySheet;
    read.ColumnWork[0].AllowEntry = saved.ColumnWork[0].AllowEntry;
    EXPECT_EQ(read, saved);
}

TEST_F(FormulaSetFileTest, AFileCutAfterSectionCReadsZerosAndAFileCutInsideIsRefused)
{
    FormulaSetError error;
    ASSERT_TRUE(WriteFormulaSet(path(), sample(), error));
    const QStringList whole = lines();
    writeLines(whole.mid(0, 815));
    DefinerWork read = load();
    // A value set beforehand shows that a missing line clears the member instead of leaving it
    // alone.
    read.ColumnWork[User1].FormulaOnGroups = QStringLiteral("X");
    FormulaSetRead outcome;
    ASSERT_TRUE(ReadFormulaSet(path(), read, outcome, error));
    EXPECT_FALSE(outcome.LayoutFlag);
    EXPECT_EQ(read.ColumnWork[User1].ColumnFormula, QStringLiteral("@E2*F2"));
    EXPECT_TRUE(read.ColumnWork[User1].FormulaOnGroups.isEmpty());
    EXPECT_EQ(read.ColumnWork[User2].SummarySheet, 0);
    EXPECT_FALSE(read.ColumnWork[User2].ListBox);
    EXPECT_EQ(read.ColumnWork[User2].AllowEntry, 0);
    EXPECT_EQ(read.Substitution.Quantity, 0);

    const DefinerWork before = load();
    // From an empty file to one that lacks just the last line of section C: 814 lines are refused
    // where 815 are accepted.
    for (int cut : {0, 140, 500, 814}) {
        writeLines(whole.mid(0, cut));
        DefinerWork untouched = before;
        EXPECT_FALSE(ReadFormulaSet(path(), untouched, outcome, error)) << cut;
        EXPECT_EQ(error.Number, 62) << cut;
        EXPECT_EQ(untouched, before) << cut;
    }
}

TEST_F(FormulaSetFileTest, NumbersOutOfRangeOrNotNumbersRefuseTheFile)
{
    FormulaSetError error;
    ASSERT_TRUE(WriteFormulaSet(path(), sample(), error));
    const QStringList whole = lines();
    // Each case replaces one line of a good file, so the error can come from that line alone.
    // Number 6 answers a number outside its range and 13 a text that is no decimal number, which
    // includes hexadecimal.
    const struct {
        int line; // 0-based
        const char* value;
        int number;
    } cases[] = {
        {0, " 100 ", 6},     // kind code 100 is no kind
        {0, " 200 ", 6},     // nor 200
        {1, " 251 ", 6},     // a location past "just added"
        {2, "-1 ", 6},       // a colour
        {3, " 40000 ", 6},   // a width past 16 bits
        {141, " 256 ", 6},   // a position
        {142, " 7 ", 6},     // an alignment
        {0, "abc", 13},      // sections A to C are strict
        {812, " 0x10 ", 13}, // the view colour
        {826, " 19 ", 6},    // the list sheet of a user column
        {1403, " 150 ", 6},  // a substitution column past ET
    };
    const DefinerWork before = load();
    for (const auto& c : cases) {
        QStringList damaged = whole;
        damaged[c.line] = QString::fromUtf8(c.value);
        writeLines(damaged);
        // A fresh copy for each case, so a partly applied read would show in the comparison and
        // could not leak into the next case.
        DefinerWork untouched = before;
        FormulaSetRead outcome;
        EXPECT_FALSE(ReadFormulaSet(path(), untouched, outcome, error)) << c.line;
        EXPECT_EQ(error.Number, c.number) << c.line;
        EXPECT_EQ(untouched, before) << c.line;
    }
    // After section C a line that is no number reads as 0.
    QStringList lenient = whole;
    // This line holds the SummarySheet of User2, which is 37 in the sample, so the 0 checked below
    // comes from the x.
    lenient[835] = QStringLiteral("x");
    writeLines(lenient);
    DefinerWork read = load();
    FormulaSetRead outcome;
    EXPECT_TRUE(ReadFormulaSet(path(), read, outcome, error));
    EXPECT_EQ(read.ColumnWork[User2].SummarySheet, 0);
}

TEST_F(FormulaSetFileTest, TheNomenclatureDropsTheKindColumnsItReads)
{
    FormulaSetError error;
    ASSERT_TRUE(WriteFormulaSet(path(), sample(), error));
    // Loaded as a nomenclature, the work takes no kind columns. The file carries the two from
    // sample(), yet the read succeeds, reports that it dropped them and leaves Kinds at its
    // default.
    DefinerWork read = load(true);
    FormulaSetRead outcome;
    ASSERT_TRUE(ReadFormulaSet(path(), read, outcome, error));
    EXPECT_TRUE(outcome.DroppedKindColumns);
    EXPECT_EQ(read.Kinds, KindColumnWork{});
}

} // namespace
