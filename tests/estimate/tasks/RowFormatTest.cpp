/*
 * Checks the string that describes a task's sheet rows: how it is stored in and read from the
 * WPRDataMemo field, and how it becomes texts and formats on a sheet. The string is a row count,
 * then for each row a text and its format values, then column-1 texts for the rows after the
 * first, all parted by "|~|". Task descriptions, and the minute header made from them, are tested
 * in between. The sheet tests pass the start row by reference and read from it how many rows were
 * written.
 */
#include "estimate/tasks/RowFormat.h"

#include "estimate/tasks/TaskKeys.h"
#include "startup/Globals.h"
#include "TaskFixture.h"

#include <gtest/gtest.h>

namespace tasks {
namespace {

// Holds an estimate with the root as its one task and a recordset placed on that record. records_
// is declared after db_, so it is destroyed before the database it was opened from.
class RowFormatTest : public testing::Test {
protected:
    void SetUp() override
    {
        db_ = dao::DBEngine::DefaultWorkspace().OpenDatabase(
            test::MakeEstimate(QStringLiteral("Format"), {{RootKey, 0, QString()}}));
        records_ = db_.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        records_.MoveFirst();
    }
    // DAO lets a field of an existing record be set only between Edit and Update.
    void store(const QString& text)
    {
        records_.Edit();
        StoreRowFormatString(records_, text);
        records_.Update();
    }
    dao::Database db_;
    dao::Recordset records_;
};

TEST_F(RowFormatTest, StoredInPiecesOf128)
{
    // The stored size is the length rounded up to a multiple of 128, so 129 characters take two
    // pieces, 256. The values are compared trimmed because of the fill.
    const struct {
        int length;
        qint64 stored;
    } cases[] = {{128, 128}, {129, 256}, {1, 128}};
    for (const auto& c : cases) {
        store(QString(c.length, QLatin1Char('x')));
        EXPECT_EQ(records_("WPRDataMemo").FieldSize(), c.stored) << c.length;
        EXPECT_EQ(ReadRowFormatString(records_).trimmed(), QString(c.length, QLatin1Char('x')));
    }
    // A value of spaces alone counts as none, and the default string is read in its place.
    store(QStringLiteral("   "));
    EXPECT_EQ(ReadRowFormatString(records_).trimmed(), DefaultRowFormatString.trimmed());
}

TEST_F(RowFormatTest, OversizedValueIsCompactedWhenRead)
{
    // big is 4 + 200 = 204 characters. The first fill, 128 - 76 = 52, brings it to 256, and 16500
    // more spaces make the value oversized.
    QString big = QStringLiteral("1|~|") + QString(200, QLatin1Char('y'));
    records_.Edit();
    records_("WPRDataMemo")
        .setValue(big + QString(128 - big.size() % 128, QLatin1Char(' ')) + QString(16500, QLatin1Char(' ')));
    records_.Update();
    bool compacted = false;
    EXPECT_EQ(ReadRowFormatString(records_, &compacted), big);
    EXPECT_TRUE(compacted);
    // The read itself rewrote the field: 204 characters now take two pieces of 128.
    EXPECT_EQ(records_("WPRDataMemo").FieldSize(), 256);
}

TEST_F(RowFormatTest, DescriptionIsCleanedCutAndGivesTheMinuteHeader)
{
    records_.Edit();
    records_("WPRLabel").setValue(QStringLiteral("12.3"));
    records_.Update();
    db_.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, 0, 'old')"),
                {RootKey});
    const QString words = QStringLiteral("Peinture acrylique mate sur murs et plafonds des chambres ");
    // Tab and backspace become spaces, and text is cut at 110 characters. words, 58 characters
    // long, is kept with its trailing space; it stands last because the header checked after the
    // loop comes from the last text written.
    const struct {
        QString text;
        QString stored;
    } cases[] = {
        {QStringLiteral("a\tb\bc"), QStringLiteral("a b c")},
        {QString(150, QLatin1Char('x')), QString(110, QLatin1Char('x'))},
        {words, words},
    };
    for (const auto& c : cases) {
        WriteTaskDescription(records_, db_, c.text);
        EXPECT_EQ(records_("WPRThirdLines").Value().toString(), c.stored);
    }
    dao::Recordset header =
        db_.OpenRecordset(QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber = 0"),
                          {RootKey}, dao::dbOpenSnapshot);
    const QString line = header("Description").Value().toString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("12.3 - Peinture"))) << line.toStdString();
    // Room for the label "12.3", the separator " - " and 42 characters of description, so the
    // header is cut shorter than the stored text.
    EXPECT_LE(line.size(), 4 + 3 + 42);
}

// An older file whose description field is narrower than the text.
TEST(WriteTaskDescriptionTest, TooLongForTheFieldIsShortenedBy10DownTo40)
{
    dao::Database db = dao::DBEngine::DefaultWorkspace().CreateDatabase(testsupport::Home() + QStringLiteral("Old.DEV"),
                                                                        dao::dbLangGeneral);
    const struct {
        const char* table;
        int width;
        QString stored; // after a text of 100 characters
    } cases[] = {
        {"Wide", 75, QString(70, QLatin1Char('d'))}, // 100, 90 and 80 are refused, 70 fit
        {"Narrow", 30, QStringLiteral("kept")},      // nothing of 40 or fewer is tried
    };
    for (const auto& c : cases) {
        dao::TableDef table = db.CreateTableDef(QString::fromLatin1(c.table));
        table.Fields().Append(table.CreateField(QStringLiteral("WPRIndex"), dao::dbText, 16));
        table.Fields().Append(table.CreateField(QStringLiteral("WPRLabel"), dao::dbText, 15));
        table.Fields().Append(table.CreateField(QStringLiteral("WPRThirdLines"), dao::dbText, c.width));
        db.TableDefs().Append(table);
        dao::Recordset task = db.OpenRecordset(QString::fromLatin1(c.table), dao::dbOpenTable);
        task.AddNew();
        task("WPRIndex").setValue(RootKey);
        task("WPRThirdLines").setValue(QStringLiteral("kept"));
        task.Update();
        // After Update the recordset does not stand on the new record by itself, so it is moved
        // there.
        task.MoveFirst();
        WriteTaskDescription(task, db, QString(100, QLatin1Char('d')));
        // No edit may stay open, even for Narrow, where no length is accepted and the old text
        // stays.
        EXPECT_EQ(task.EditMode(), dao::dbEditNone) << c.table;
        EXPECT_EQ(task("WPRThirdLines").Value().toString(), c.stored) << c.table;
    }
}

// A row is fourteen entries: its text, then thirteen values. The checks show what some of them do:
// 4 in the second place aligns right, the sixth and seventh are the font name and its size in
// twentieths of a point, -1 in the eighth or ninth gives bold or italic, and the twelfth is the
// colour.
TEST(ApplyRowFormatTest, RowsTextsFontsAndAlignment)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    // Three rows: the second with &PB&, the third white and bold; column-1 texts of rows 2 and 3.
    const QString group1 =
        QStringLiteral("first|~| 4|~| 0|~| 1|~| 90|~|Times|~| 230|~| 0|~| 0|~| 0|~| 0|~| 255|~| 0|~| 0|~|");
    const QString group2 =
        QStringLiteral("&PB&second  |~| 2|~|-1|~| 3|~| 0|~|Arial|~| 200|~| 0|~|-1|~| 0|~| 0|~| 0|~| 0|~| 0|~|");
    const QString group3 =
        QStringLiteral("third|~| 3|~|-1|~| 2|~| 0|~|Arial|~| 200|~|-1|~| 0|~| 0|~| 0|~| 16777215|~| 0|~| 0|~|");
    int row = 10;
    ApplyRowFormatString(s, row, QStringLiteral(" 3|~|") + group1 + group2 + group3 + QStringLiteral("a2|~|a3|~|"),
                         startup::Text(5139));
    EXPECT_EQ(row, 13);
    EXPECT_EQ(s.text(10, 2), QStringLiteral("first"));
    EXPECT_EQ(s.format(10, 2).alignment.horizontal, sheet::HAlign::Right);
    EXPECT_TRUE(s.format(10, 2).alignment.wrap);         // always wrapped
    EXPECT_EQ(s.format(10, 2).alignment.orientation, 0); // orientation not used
    EXPECT_EQ(s.format(10, 2).font.name, QStringLiteral("Times"));
    EXPECT_EQ(s.format(10, 2).font.size, 240); // 11.5 points rounded to 12
    EXPECT_EQ(s.format(10, 2).font.color, 255u);
    // Neither the &PB& mark nor the trailing spaces are part of the text written.
    EXPECT_EQ(s.text(11, 2), QStringLiteral("second"));
    EXPECT_TRUE(s.format(11, 2).font.italic);
    EXPECT_EQ(s.format(12, 2).font.color, 0u); // white is applied as black
    EXPECT_TRUE(s.format(12, 2).font.bold);
    EXPECT_FALSE(s.format(12, 2).locked);
    EXPECT_EQ(s.text(11, 1), QStringLiteral("a2"));
    EXPECT_EQ(s.text(12, 1), QStringLiteral("a3"));

    row = 20;
    ApplyRowFormatString(s, row, QString(), startup::Text(5139));
    // An empty string still gives one row, in the default size of 200, which is 10 points.
    EXPECT_EQ(row, 21);
    EXPECT_EQ(s.format(20, 2).font.size, 200);
    row = 30;
    ApplyRowFormatString(s, row, QStringLiteral(" 1|~|") + startup::Text(5139) + QStringLiteral("|~|"),
                         startup::Text(5139));
    EXPECT_EQ(s.text(30, 2), QStringLiteral(" ")); // a string holding the option heading counts as the default
}

// A string holding the option heading in any case counts as the default; an empty heading never matches.
TEST(ApplyRowFormatTest, OptionHeadingCountsInAnyCase)
{
    const QString heading = startup::Text(5139);
    ASSERT_FALSE(heading.isEmpty());
    struct Case {
        QString text;
        QString heading;
        bool counts;
    };
    // The heading counts inside a longer text, but not with its last character cut off. The last
    // case needs a rule of its own, because any string contains the empty string and an empty
    // heading would otherwise match them all.
    const Case cases[] = {
        {heading, heading, true},
        {heading.toLower(), heading, true},
        {heading.toUpper(), heading, true},
        {QStringLiteral("before ") + heading.toLower() + QStringLiteral(" after"), heading, true},
        {heading.left(heading.size() - 1), heading, false},
        {QStringLiteral("own text"), heading, false},
        {QStringLiteral("own text"), QString(), false},
    };
    for (const Case& c : cases) {
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        int row = 5;
        ApplyRowFormatString(s, row, OneRowFormatString(c.text), c.heading);
        EXPECT_EQ(s.text(5, 2), c.counts ? QStringLiteral(" ") : c.text) << c.text.toStdString();
    }
}

// A stored count is never trusted: the rows written are at most those whose
// text the string holds, whatever the count says.
TEST(ApplyRowFormatTest, CountBeyondTheFieldsIsBoundedByThem)
{
    const QString group = QStringLiteral("%1|~| 2|~|-1|~| 3|~| 0|~|Arial|~| 200|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~|");
    struct Case {
        QString stored;
        int rows;
        QString lastText;
    };
    // A row counts as soon as its text is there: "cut" has one value after it and "x" not even a
    // separator, yet both are written. 2147483647 is the largest int, so adding it to row 5 would
    // overflow.
    const Case cases[] = {
        {QStringLiteral("500|~|only|~|"), 1, QStringLiteral("only")},
        {QStringLiteral(" 3|~|") + group.arg(QStringLiteral("a")) + group.arg(QStringLiteral("b")), 2,
         QStringLiteral("b")},
        {QStringLiteral(" 2|~|") + group.arg(QStringLiteral("a")) + QStringLiteral("cut|~| 2"), 2,
         QStringLiteral("cut")},
        {QStringLiteral("2147483647|~|x"), 1, QStringLiteral("x")},
        {QStringLiteral("2147483647"), 0, QString()},
        {QStringLiteral("-4|~|x|~|"), 0, QString()},
    };
    for (const Case& c : cases) {
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        int row = 5;
        ApplyRowFormatString(s, row, c.stored, startup::Text(5139));
        EXPECT_EQ(row, 5 + c.rows) << c.stored.toStdString();
        EXPECT_LE(s.lastRow(), 5 + c.rows) << c.stored.toStdString();
        if (c.rows > 0) {
            EXPECT_EQ(s.text(5 + c.rows - 1, 2), c.lastText) << c.stored.toStdString();
        }
    }
}

// One writer over many tasks' rows writes what each string gives alone: a row with
// the values of the row before, over another format (a value that does not convert
// keeps that format's), or cut short, is read for itself.
TEST(ApplyRowFormatTest, OneWriterForManyRowsWritesWhatEachStringGivesAlone)
{
    // The size "x" is not a number, so the size already on the cell has to stay.
    const QString values = QStringLiteral("|~| 4|~| 0|~| 1|~| 0|~|Times|~| x|~|-1|~| 0|~| 0|~| 0|~| 255|~| 0|~| 0|~|");
    const QString italic = QStringLiteral("|~| 2|~|-1|~| 3|~| 0|~||~| 240|~| 0|~|-1|~| 0|~| 0|~| 0|~| 0|~| 0|~|");
    struct Case {
        QString stored;
        int startSize; // the font size on column B before the row is written
    };
    // b repeats the values of a, and c does so over another font size, so a format carried over
    // from the row before would be wrong for c. values.left(20) ends after the fourth value,
    // before the font name.
    const Case cases[] = {
        {QStringLiteral(" 1|~|a") + values, 200},
        {QStringLiteral(" 1|~|b") + values, 200},
        {QStringLiteral(" 1|~|c") + values, 300}, // the size kept is this row's
        {QStringLiteral(" 2|~|d") + values + QStringLiteral("e") + values + QStringLiteral("f|~|"), 200},
        {QStringLiteral(" 2|~|g") + italic + QStringLiteral("h") + values.left(20), 300},
        {QStringLiteral(" 1|~|i") + italic, 200},
        {QStringLiteral(" 1|~|j") + values, 300},
    };
    sheet::Workbook many;
    RowFormatWriter writer(startup::Text(5139));
    int row = 3;
    for (const Case& c : cases) {
        // A new book per case, written by a single call, gives the expected cells. Both books get
        // the start size at the same row, the first of the case.
        sheet::Workbook alone;
        for (sheet::Workbook* book : {&many, &alone})
            book->sheet(1).modifyFormat(sheet::Range::cell(row, 2),
                                        [&](sheet::CellFormat& f) { f.font.size = c.startSize; });
        int aloneRow = row;
        ApplyRowFormatString(alone.sheet(1), aloneRow, c.stored, startup::Text(5139));
        const int first = row;
        writer.apply(many.sheet(1), row, c.stored);
        ASSERT_EQ(row, aloneRow) << c.stored.toStdString();
        for (int r = first; r < row; ++r)
            for (int col = 1; col <= 2; ++col) {
                EXPECT_EQ(many.sheet(1).text(r, col), alone.sheet(1).text(r, col)) << c.stored.toStdString();
                EXPECT_TRUE(many.sheet(1).format(r, col) == alone.sheet(1).format(r, col))
                    << c.stored.toStdString() << " row " << r << " column " << col;
            }
    }
    // The comparisons would also pass if both ways were wrong alike, so two cells are checked by
    // value: row 5 is c and row 6 is d.
    EXPECT_EQ(many.sheet(1).format(5, 2).font.size, 300);
    EXPECT_TRUE(many.sheet(1).format(6, 2).font.bold);
}

// Column A of each row is unlocked as a cell of its own, even where the column is
// unlocked already: a row's fitted height counts the fonts of its cells.
TEST(ApplyRowFormatTest, EveryRowHasItsOwnUnlockedCellInColumnA)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    s.modifyFormat(sheet::Range::cols(1, 1), [](sheet::CellFormat& f) { f.locked = false; });
    const QString group = QStringLiteral("%1|~| 2|~|-1|~| 3|~| 0|~|Arial|~| 120|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~|");
    int row = 5;
    RowFormatWriter writer(startup::Text(5139));
    writer.apply(s, row, QStringLiteral(" 2|~|") + group.arg(QStringLiteral("a")) + group.arg(QStringLiteral("b")));
    // The column format alone would make the lock check pass, so it is the cell's presence that
    // shows the row was written in column A.
    for (int r = 5; r <= 6; ++r) {
        EXPECT_NE(s.cellAt(r, 1), nullptr) << r;
        EXPECT_FALSE(s.format(r, 1).locked) << r;
    }
}

} // namespace
} // namespace tasks
