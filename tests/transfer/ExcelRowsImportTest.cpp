/*
 * Imports chosen rows of a worksheet into the Minute table of an estimate database. The headings
 * in sheet row 1 say which field a column fills, and an address such as "$A$2:$IV$3" says which
 * rows are taken. FakeMinute plays the open minute: it inserts the lines it is handed and records
 * look-ups and failed runs, while the fixture makes the database and reads single fields back.
 * Message boxes have to be announced before the import that shows them.
 */
#include "transfer/ExcelRowsImport.h"

#include "database/EstimateDatabase.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "TestSupport.h"
#include "transfer/CancelProcess.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using startup::Text;

const QString RowsTask = QStringLiteral("0101000000000000");

// An open minute of an estimate database whose lines are opened at the end.
class FakeMinute : public transfer::ExcelRowsMinute {
public:
    explicit FakeMinute(dao::Database db) : db_(std::move(db)) {}
    dao::Database RowsEstimate() override { return db_; }
    int RowsWindowSlot() const override { return -1; }
    QString RowsOpenTask() const override { return RowsTask; }
    int RowsCurrentLine() const override { return 1; }
    int RowsLastLine(const QString&) override { return 0; }
    // Nothing is created here; RowsWriteLines inserts the lines itself, so a test sees just the
    // lines that were handed over for writing.
    void RowsOpenLines(const QString&, int, int) override {}
    // Each line written with its fields alone.
    void RowsWriteLines(const QString& key, int firstLine, const QStringList& fields,
                        const std::vector<QVariantList>& rows) override
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QStringList names{QStringLiteral("TaskIndex"), QStringLiteral("LineNumber")};
            QVariantList values{key, firstLine + int(i)};
            for (qsizetype f = 0; f < rows[i].size(); ++f) {
                // A null value leaves its column out of the INSERT, so the table's own default
                // applies. A row of nulls still makes a line, with its key and number alone.
                if (!rows[i][f].isNull()) {
                    names << fields[f];
                    values << rows[i][f];
                }
            }
            // One mark per value: three values give "?, " twice and a final "?". The key and line
            // number are in the list from the start, so the repeat count is at least 1.
            const QString marks = QStringLiteral("?, ").repeated(values.size() - 1) + QStringLiteral("?");
            db_.Execute(QStringLiteral("INSERT INTO Minute (%1) VALUES (%2)").arg(names.join(", "), marks), values);
        }
    }
    void RowsLookUpLines(const QString& key, int first, int last) override
    {
        lookUps << QStringLiteral("%1:%2-%3").arg(key.left(4)).arg(first).arg(last);
    }
    void RowsOpenTaskMinute(const QString&) override {}
    std::vector<int> RowsSubstitutionSlots() const override { return {0, 0, 0, 0}; }
    void RowsImportEnded(bool failed) override { failedRuns += failed ? 1 : 0; }

    int failedRuns = 0;
    QStringList lookUps; // the written ranges looked up

private:
    dao::Database db_;
};

class ExcelRowsImport : public testing::Test {
protected:
    void SetUp() override
    {
        startup::BuildMinuteFieldTable();
        const QString path = testsupport::Home() + QStringLiteral("Rows.DEV");
        database::CreateEstimateDatabase(path, true, true, false);
        db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    }
    // The column name goes into the SQL text because a parameter can bind values but not names. A
    // missing line gives an invalid QVariant, for which isNull() is true just as for an empty
    // field.
    QVariant field(int line, const char* name) const
    {
        dao::Recordset r = db.OpenRecordset(QStringLiteral("SELECT %1 FROM Minute WHERE TaskIndex = ? AND "
                                                           "LineNumber = ?")
                                                .arg(QLatin1String(name)),
                                            {RowsTask, line}, dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }

    dao::Database db;
};

TEST(RowRanges, WholeRowPartsAreReadUpToTheFirstOtherPart)
{
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> ranges;
    };
    // A part counts when it runs from column A to IV with its dollar signs. B3 ends the reading,
    // so the rows 8 to 8 behind it are lost; "2:4" names no columns, and a range running
    // backwards, 5 to 3, gives nothing.
    const Case cases[] = {
        {"$A$2:$IV$4,$A$8:$IV$8", {{2, 4}, {8, 8}}},
        {"$A$2:$IV$4,B3,$A$8:$IV$8", {{2, 4}}},
        {"2:4", {}},
        {"", {}},
        {"$A$5:$IV$3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::pair<int, int>> found;
        for (const transfer::RowRange& r : transfer::ParseRowRanges(QString::fromLatin1(c.text)))
            found.emplace_back(r.first, r.last);
        EXPECT_EQ(found, c.ranges);
    }
}

// Each number is kept within its field's range: a coefficient of 0 is 1 without a word,
// values out of range are replaced and reported once at the end; -1 stays in FreeDouble2.
TEST_F(ExcelRowsImport, NumbersOutOfTheirRangeAreReplacedAndReportedOnce)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    // Columns 1 to 5 stand for Description, CoeffOnPrice, FreeDouble2, SupplyKind and PriceOff, in
    // that order.
    const int mapping[] = {654, 665, 698, 713, 708};
    for (int c = 0; c < 5; ++c)
        s.setText(1, c + 1, Text(mapping[c]));
    // In the first row the coefficient 0 becomes 1 and the kind 3.6 is rounded to 4. In the
    // second, 7, 120 and 100 are out of range and become 1, 0 and 0: three replacements, yet one
    // box.
    const std::vector<std::vector<double>> rows{{0, -1, 3.6, 12.5}, {7, 5, 120, 100}};
    for (int r = 0; r < 2; ++r) {
        s.setText(r + 2, 1, QStringLiteral("row %1").arg(r + 2));
        for (int c = 0; c < 4; ++c)
            s.setNumber(r + 2, c + 2, rows[std::size_t(r)][std::size_t(c)]);
    }
    s.setText(3, 2, QStringLiteral("7,0")); // a number typed as text reads the same
    FakeMinute minute(db);
    testsupport::Ui().expectBox(Text(1383));

    // False means the run went through; a refused range returns true.
    EXPECT_FALSE(transfer::InsertExcelRowsIntoMinute(QStringLiteral("$A$2:$IV$3"), s, minute));

    // An empty list of pending boxes shows that the announced box came up; the count after it
    // shows that it did not come up again.
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join("; ").toStdString();
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), 1);
    EXPECT_EQ(field(1, "Description").toString(), QStringLiteral("row 2"));
    EXPECT_EQ(field(1, "CoeffOnPrice").toDouble(), 1);
    EXPECT_EQ(field(1, "FreeDouble2").toDouble(), -1);
    EXPECT_EQ(field(1, "SupplyKind").toDouble(), 4);
    EXPECT_EQ(field(1, "PriceOff").toDouble(), 12.5);
    EXPECT_EQ(field(2, "CoeffOnPrice").toDouble(), 1);
    EXPECT_EQ(field(2, "FreeDouble2").toDouble(), 5);
    EXPECT_EQ(field(2, "SupplyKind").toDouble(), 0);
    EXPECT_EQ(field(2, "PriceOff").toDouble(), 0);
    EXPECT_EQ(minute.lookUps, QStringList{"0101:1-2"});
    EXPECT_EQ(minute.failedRuns, 0);
}

// The stop button ends the run at the next look at it; the lines opened for the rows not
// taken stay empty, and the run counts as done, not failed.
TEST_F(ExcelRowsImport, TheStopButtonEndsTheRunBetweenRows)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    s.setText(1, 1, Text(654));
    for (int row = 2; row <= 201; ++row)
        s.setText(row, 1, QStringLiteral("row %1").arg(row));
    FakeMinute minute(db);
    // The import blocks until it ends, so the click is queued beforehand and runs when the import
    // lets events through. The import makes its own panel, which is why it has to be looked for
    // among the top-level windows.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* panel = dynamic_cast<transfer::CancelProcess*>(w); panel && panel->isVisible())
                panel->Command1->click();
    });

    EXPECT_FALSE(transfer::InsertExcelRowsIntoMinute(QStringLiteral("$A$2:$IV$201"), s, minute));

    // The comparison yields 1 or 0, so its sum counts the lines with a description; SUM skips
    // nulls, which the lines of untaken rows may hold.
    dao::Recordset r = db.OpenRecordset(QStringLiteral("SELECT COUNT(*), SUM(Description <> '') FROM Minute "
                                                       "WHERE TaskIndex = ? AND LineNumber > 0"),
                                        {RowsTask}, dao::dbOpenSnapshot);
    EXPECT_EQ(r(0).Value().toInt(), 200);
    const int written = r(1).Value().toInt();
    // How many rows are done before the click arrives depends on timing, so only the bounds are
    // checked.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 200);
    // Line n comes from sheet row n + 1, so this text in the last counted line shows that the
    // filled lines run from 1 without a gap.
    EXPECT_EQ(field(written, "Description").toString(), QStringLiteral("row %1").arg(written + 1));
    // The lines written are looked up once, the cancel still pending for the look-up.
    EXPECT_EQ(minute.lookUps, QStringList{QStringLiteral("0101:1-%1").arg(written)});
    EXPECT_TRUE(startup::G().DialogParam14.isEmpty());
    EXPECT_EQ(minute.failedRuns, 0);
}

TEST_F(ExcelRowsImport, NoUsableRangeIsRefusedWithoutALine)
{
    sheet::Workbook book;
    FakeMinute minute(db);
    testsupport::Ui().expectBox(Text(5271));

    EXPECT_TRUE(transfer::InsertExcelRowsIntoMinute(QStringLiteral("B2:C3"), book.sheet(1), minute));
    EXPECT_TRUE(transfer::InsertExcelRowsIntoMinute(QString(), book.sheet(1), minute));

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(field(1, "Description").isNull());
}

} // namespace
