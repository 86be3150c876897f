// The review of a scribe file: the blocks the structure pass finds, the block
// commands of the review window, its reviewed workbook and its answers.
#include "ScribeTestSupport.h"

#include "database/Globals.h"
#include "exchange/scribe/DisplayScribe.h"
#include "exchange/scribe/ScribeReview.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace scribetest;
using startup::G;
using startup::Text;

namespace {

// The marks of review rows 2 to the last: "X" in a block, "XM" excluded too.
QStringList Marks(const sheet::Sheet& sheet)
{
    QStringList marks;
    for (int row = 2; row <= sheet.lastRow(); ++row)
        marks << sheet.text(row, scribe::ReviewBlockCol) + sheet.text(row, scribe::ReviewExcludedCol);
    return marks;
}

// The review sheet of `rows` after the opening's layout and structure pass.
void Review(sheet::Workbook& book, const std::vector<ScribeRow>& rows)
{
    FillScribeRows(book.sheet(1), rows);
    scribe::LayOutReviewSheet(book.sheet(1));
    scribe::ConvertLevelCodes(book.sheet(1));
    ASSERT_FALSE(scribe::RunStructurePass(book.sheet(1), false));
}

// Shows the review window on DialogReply and waits for its opening.
void OpenReview(scribe::DisplayScribe& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.F1Book1->isEnabled() || !window.isVisible(); }, 5000));
}

} // namespace

TEST(ScribeReview, StructurePassFindsTheBlocksOfTheLevels)
{
    const struct {
        const char* name;
        std::vector<ScribeRow> rows;
        QStringList marks;
    } cases[] = {
        {"a deeper block closed by its own row", TwoLots, {"", "X", "X", "X", "X", "", ""}},
        {"O0 codes only", {{"O0", "1", "A"}, {"", "a", "x"}, {"O0", "2", "B"}, {"", "b", "y"}}, {"", "", "", ""}},
        {"two headings of one level in a row",
         {{"O0", "1", "A"}, {"O1", "1.1", "B"}, {"O1", "1.2", "C"}, {"", "c", "z"}, {"O0", "", "end"}},
         {"", "X", "X", "X", "X"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheet::Workbook book;
        Review(book, c.rows);
        EXPECT_EQ(Marks(book.sheet(1)), c.marks);
        // Excluding everything marks the same rows, all left out.
        ASSERT_FALSE(scribe::RunStructurePass(book.sheet(1), true));
        QStringList excluded = c.marks;
        for (QString& mark : excluded)
            if (!mark.isEmpty())
                mark += "M";
        EXPECT_EQ(Marks(book.sheet(1)), excluded);
    }
}

TEST(ScribeReview, TwoHeadingsOfOneLevelStayOneBlock)
{
    sheet::Workbook book;
    Review(book, {{"O0", "1", "A"}, {"O1", "1.1", "B"}, {"O1", "1.2", "C"}, {"", "c", "z"}, {"O0", "", "end"}});
    sheet::Sheet& sheet = book.sheet(1);
    ASSERT_TRUE(scribe::MarkBlock(sheet, 3, true));
    EXPECT_EQ(Marks(sheet), (QStringList{"", "XM", "XM", "X", "X"}));
    EXPECT_EQ(sheet.format(4, 3).fill.foreground, scribe::ExcludedFill);
    ASSERT_TRUE(scribe::MarkBlock(sheet, 4, false));
    EXPECT_EQ(Marks(sheet), (QStringList{"", "X", "X", "X", "X"}));
    EXPECT_EQ(sheet.format(4, 3).fill.foreground, scribe::IncludableFill);
    EXPECT_FALSE(scribe::MarkBlock(sheet, 2, true)); // a lot's own row lies in no block
}

// Only "O" and one digit is a level; any other code is a heading of level 0, left as it is.
TEST(ScribeReview, OnlyAnUpperCaseOAndOneDigitIsConverted)
{
    sheet::Workbook book;
    Review(book, {{"O1", "1", "A"}, {"O12", "1.1", "B"}, {"", "b", "x"}, {"o1", "1.2", "C"}, {"OX", "1.3", "D"}});
    const sheet::Sheet& sheet = book.sheet(1);
    EXPECT_TRUE(sheet.value(2, 1).isNumber());
    EXPECT_EQ(sheet.number(2, 1), 1);
    for (const auto& [row, code] : {std::pair{3, "O12"}, {5, "o1"}, {6, "OX"}}) {
        EXPECT_TRUE(sheet.value(row, 1).isText());
        EXPECT_EQ(sheet.text(row, 1), code);
        EXPECT_EQ(scribe::ReviewRowLevel(sheet, row), 0);
    }
    EXPECT_EQ(Marks(sheet), (QStringList{"", "X", "X", "X", "X"}));
}

TEST(ScribeReview, TheLayoutShowsTheFileBesideTheLevelColumns)
{
    sheet::Workbook book;
    Review(book, TwoLots);
    const sheet::Sheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.text(1, 1), Text(4955));
    EXPECT_EQ(sheet.text(1, 11), Text(4899));
    EXPECT_EQ(sheet.text(3, 11), "1.1");
    EXPECT_EQ(sheet.text(4, 12), "Disjoncteur");
    EXPECT_EQ(sheet.number(5, 14), 10.5);
    EXPECT_EQ(sheet.colCount(), scribe::ReviewShownCols);
    EXPECT_TRUE(sheet.colHidden(1));
    EXPECT_TRUE(sheet.isProtected());
    EXPECT_FALSE(sheet.canEdit(4, 12));
}

// A block excluded and saved; the saved review reopened shows the same marks and
// warns no more; the close box answers CANCELED.
TEST(ScribeReview, TheReviewedWorkbookKeepsItsMarks)
{
    G().DialogReply = WriteScribeFile("job.TRS", TwoLots);
    const QString reviewed = testsupport::Home() + "job.QSB";
    {
        scribe::DisplayScribe window;
        OpenReview(window);
        sheet::Sheet& sheet = window.F1Book1->sheet();
        sheet.setSelection(sheet::Range::cell(4, 12));
        testsupport::Ui().expectBox(Text(1113));
        window.Command3->click();
        EXPECT_EQ(Marks(sheet), (QStringList{"", "XM", "XM", "XM", "XM", "", ""}));
        window.Command5->click();
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_TRUE(QFileInfo::exists(reviewed));
    EXPECT_EQ(G().DialogReply, reviewed);
    EXPECT_EQ(G().DialogParam6, "");

    G().DialogReply = testsupport::Home() + "job.TRS";
    testsupport::Ui().expectBox(Text(6511), ui::vbYes);
    scribe::DisplayScribe window;
    OpenReview(window);
    sheet::Sheet& sheet = window.F1Book1->sheet();
    EXPECT_EQ(Marks(sheet), (QStringList{"", "XM", "XM", "XM", "XM", "", ""}));
    EXPECT_EQ(sheet.format(4, 4).fill.foreground, scribe::ExcludedFill);
    EXPECT_EQ(G().DialogReply, reviewed);
    sheet.setSelection(sheet::Range::cell(8, 12));
    testsupport::Ui().expectBox(Text(3465)); // and no warning 1113 before it
    window.Command3->click();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(G().DialogReply, "CANCELED");
    EXPECT_EQ(G().DialogParam6, "CANCELED");
}

// A file the engine cannot read closes the review as cancelled, with a message in the user's language.
TEST(ScribeReview, AnUnreadableFileIsReportedAndCancelsTheReview)
{
    const QString path = testsupport::Home() + "broken.TRS";
    testsupport::WriteFile(path, "not a workbook\tat all\r\n");
    G().DialogReply = path;
    testsupport::Ui().expectBox(Text(2608));
    scribe::DisplayScribe window;
    OpenReview(window);
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(testsupport::Ui().shownBoxes().size(), 1);
    EXPECT_FALSE(testsupport::Ui().shownBoxes().front().prompt.contains("workbook"));
    EXPECT_EQ(G().DialogReply, "CANCELED");
    EXPECT_EQ(G().DialogParam6, "CANCELED");
}

// A reviewed workbook that cannot be written leaves the review open, to try again or cancel.
TEST(ScribeReview, AReviewThatCannotBeSavedStaysOpen)
{
    G().DialogReply = WriteScribeFile("job.TRS", TwoLots);
    const QString reviewed = testsupport::Home() + "job.QSB";
    ASSERT_TRUE(QDir().mkpath(reviewed + "/taken")); // a folder in the way
    scribe::DisplayScribe window;
    OpenReview(window);
    testsupport::Ui().expectBox(Text(3488) + " " + reviewed);
    window.Command5->click();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(G().DialogParam6, "CANCELED");

    window.Command6->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(G().DialogReply, "CANCELED");
}
