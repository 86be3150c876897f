// The scribe import window: the reviewed workbook becomes a new estimate whose
// coded rows are the tasks and whose rows marked "M" are minute lines.
#include "ScribeTestSupport.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "exchange/scribe/DisplayScribe.h"
#include "exchange/scribe/EvolState.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"

#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace scribetest;
using startup::G;
using startup::Text;

namespace {

// A stored memo without the blanks that fill its last piece.
QString WithoutPadding(QString memo)
{
    while (memo.endsWith(' '))
        memo.chop(1);
    return memo;
}

class ScribeImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        // The review is accepted as the opening leaves it.
        database::G().RunModal = [this](QDialog& dialog) {
            auto& review = dynamic_cast<scribe::DisplayScribe&>(dialog);
            review.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return review.F1Book1->isEnabled() || !review.isVisible(); }, 5000));
            if (review.isVisible())
                review.Command5->click();
            if (afterReview)
                afterReview();
        };
    }
    void TearDown() override { database::G().RunModal = nullptr; }

    std::function<void()> afterReview;

    // Imports `rows` as the scribe file `name`.TRS into `name`.DEV; the answer in DialogReply.
    static QString Import(const QString& name, const std::vector<ScribeRow>& rows)
    {
        G().DialogReply = WriteScribeFile(name + ".TRS", rows);
        const QString target = testsupport::Home() + name + ".DEV";
        testsupport::Ui().expectSaveFile(target);
        scribe::EvolState window;
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
        return target;
    }
    // Runs the window on the reviewed workbook `name`.QSB, reloaded by the review;
    // `refusal`, when given, is the message the build ends with.
    static QString Build(const QString& name, const std::vector<ScribeRow>& rows, const QString& refusal = {})
    {
        G().DialogReply = WriteReviewedWorkbook(name, rows);
        const QString target = testsupport::Home() + name + ".DEV";
        testsupport::Ui().expectBox(Text(6511), ui::vbYes).expectSaveFile(target);
        if (!refusal.isEmpty())
            testsupport::Ui().expectBox(refusal);
        scribe::EvolState window;
        window.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join('\n').toStdString();
        return target;
    }
    // The first column of `sql`'s rows in the estimate at `path`.
    static QStringList Column(const QString& path, const QString& sql)
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        dao::Recordset r = db.OpenRecordset(sql, {}, dao::dbOpenSnapshot);
        QStringList found;
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        r.Close();
        db.Close();
        return found;
    }
    // WPRDataMemo of every task but the root, in key order.
    static QStringList Memos(const QString& path)
    {
        return Column(path, "SELECT WPRDataMemo FROM WordProc WHERE WPRIndex <> '0100000000000000' ORDER BY WPRIndex");
    }
};

} // namespace

// The description text of a task is stored in pieces of 128 characters, the last one padded.
TEST_F(ScribeImport, TheDescriptionIsStoredIn128CharacterPieces)
{
    ASSERT_EQ(G().DialogReply, Import("short", {{"O0", "0", "Devis"}, {"O1", "1", "x"}}));
    const QStringList shortMemo = Memos(G().DialogReply);
    ASSERT_EQ(shortMemo.size(), 1);
    const qsizetype fixed = WithoutPadding(shortMemo.front()).size() - 1; // all but the label
    ASSERT_LT(fixed, 250);

    const QString exact = QString(256 - fixed, 'a');
    const QString over = QString(257 - fixed, 'b');
    ASSERT_EQ(G().DialogReply, Import("long", {{"O0", "0", "Devis"}, {"O1", "1", exact}, {"O1", "2", over}}));
    const QStringList memos = Memos(G().DialogReply);
    ASSERT_EQ(memos.size(), 2);
    EXPECT_EQ(memos[0].size(), 256);
    EXPECT_TRUE(memos[0].endsWith("|~|"));
    EXPECT_EQ(memos[1].size(), 384);
    EXPECT_EQ(memos[1].right(127), QString(127, ' '));
    EXPECT_TRUE(memos[1].left(257).endsWith("|~|"));
}

// The description of a task: its label, then those of its rows up to the last one
// with a label; the references of the rows after the first follow.
TEST_F(ScribeImport, TheDescriptionRunsToTheLastLabelOfTheTask)
{
    ASSERT_EQ(Import("job", {{"O0", "0", "Devis"},
                             {"O1", "1", "Lot", "", 0},
                             {"", "r1", "Câble"},
                             {"", "r2", ""},
                             {"O1", "2", "Fin"}}),
              G().DialogReply);
    const QStringList memos = Memos(G().DialogReply);
    ASSERT_EQ(memos.size(), 2);
    const QStringList fields = WithoutPadding(memos[0]).split("|~|");
    EXPECT_EQ(fields.value(0), " 2");
    EXPECT_EQ(fields.value(1), "Lot");
    EXPECT_EQ(fields.value(15), "Câble");
    EXPECT_EQ(fields.value(29), "r1");
    EXPECT_EQ(fields.size(), 31); // the empty text after the last separator
    EXPECT_EQ(WithoutPadding(memos[1]).split("|~|").value(0), " 1");
}

// Without minute rows the coded rows make the tree (the first two the root and
// its first task) and every task without sub-tasks gets its header line and an
// empty line; the item rows only describe their task.
TEST_F(ScribeImport, CodedRowsMakeTheTreeAndLeavesTheirFirstLines)
{
    std::vector<ScribeRow> rows = TwoLots;
    rows.insert(rows.begin(), {"O0", "D", "Devis"});
    const QString path = Import("tree", rows);
    ASSERT_EQ(G().DialogReply, path);
    EXPECT_EQ(Column(path, "SELECT WPRIndex || ' ' || WPRPosOnScreen || ' ' || WPRLabel || ' ' || WPRIsAMinute "
                           "|| ' ' || WPRQuantity FROM WordProc ORDER BY WPRIndex"),
              (QStringList{"0100000000000000 0 D 0 1.0", "0101000000000000 1 1 0 1.0",
                           "0101010000000000 2 1.1 -1 0.0", "0101020000000000 3  -1 0.0",
                           "0102000000000000 4 2 -1 0.0"}));
    EXPECT_EQ(Column(path, "SELECT TaskIndex || ' ' || LineNumber || ' ' || Description FROM Minute "
                           "ORDER BY TaskIndex, LineNumber"),
              (QStringList{"0101010000000000 0 1.1 - Tableau", "0101010000000000 1 ",
                           "0101020000000000 0  - Fin du tableau", "0101020000000000 1 ",
                           "0102000000000000 0 2 - Lot B", "0102000000000000 1 "}));
}

// Rows the build refuses: their message, and the answer CANCELED.
TEST_F(ScribeImport, RefusedRowsEndTheBuildWithTheirMessage)
{
    const struct {
        const char* name;
        std::vector<ScribeRow> rows;
        QString message;
    } cases[] = {
        {"deep", {{"0"}, {"1", "a"}, {"3", "b"}}, Text(6558) + " 3."},
        {"noone", {{"0"}, {"2", "a"}}, Text(6506)},
        {"tworoots", {{"0"}, {"1", "a"}, {"0"}}, Text(2168) + "\r" + Text(1571) + " 3."},
        {"lateroot", {{""}, {"0"}, {"1", "a"}}, Text(4093) + "\r" + Text(1570) + " 2."},
        {"optionroot", {{"0"}, {"1", "a"}, {"O0"}}, Text(6505) + "\r" + Text(1572) + " 3."},
        {"unknown", {{"0"}, {"1", "a"}, {"o9"}}, Text(4050) + " O9 " + Text(776) + " 3."},
        {"pricedoption", {{"0"}, {"1", "a"}, {"O2", "b", "", "", 5}}, Text(6539) + "\r\r" + Text(2528) + " 3."},
        {"deepafteroption",
         {{"0"}, {"1", "a"}, {"O2", "b"}, {"O2", "c"}, {"3", "d"}},
         Text(6538) + "\r\r" + Text(2528) + " 5."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.name, c.rows, c.message);
        EXPECT_EQ(G().DialogReply, "CANCELED");
    }
    // A key level holds at most 254 tasks under one parent.
    std::vector<ScribeRow> crowded = {{"0"}, {"1", "a"}};
    crowded.resize(257, {"2", "b"});
    Build("crowded", crowded, Text(6563) + "\r" + Text(2528) + " 257.");
    EXPECT_EQ(G().DialogReply, "CANCELED");
}

// Option groups: the first option gets 1 and quantity 0 as a leaf, the next 3
// and its own quantity; a normal row no deeper than the group ends it.
TEST_F(ScribeImport, OptionRowsFollowTheirGroup)
{
    const QString path = Build("options", {{"0"},
                                           {"1", "a", "", "", 2},
                                           {"O2", "b"},
                                           {"o2", "c", "", "", 3},
                                           {"2", "d", "", "", 4},
                                           {"O1", "e", "", "", 0},
                                           {"1", "f"}});
    ASSERT_EQ(G().DialogReply, path);
    EXPECT_EQ(Column(path, "SELECT WPRIndex || ' ' || WPRIsAnOption || ' ' || WPRQuantity FROM WordProc "
                           "ORDER BY WPRIndex"),
              (QStringList{"0100000000000000 0 1.0", "0101000000000000 0 2.0", "0101010000000000 1 0.0",
                           "0101020000000000 3 3.0", "0101030000000000 0 4.0", "0102000000000000 1 0.0",
                           "0103000000000000 0 0.0"}));
}

// Minute rows: written from the first row of their task that has a code, long
// descriptions cut into several lines, quotes made apostrophes, the font in the free field.
TEST_F(ScribeImport, MinuteRowsBecomeTheLinesOfTheirTask)
{
    const QString blankAt240 = QString(239, 'a') + ' ' + QString(60, 'b');
    const QString noBlank = QString(300, 'c');
    const QString path = Build("Job", {{"0", "D", "Devis"},
                                       {"1", "1", "Lot"},
                                       {"", "skip", "avant", "u", 1, true},
                                       {"2", "R\"1", "Câble \"R2V\"", "m\"", 2.5, true, true},
                                       {"", "R2", blankAt240, "u", 3, true},
                                       {"", "R3", noBlank, "u", 4, true},
                                       {"1", "2", "Sans"},
                                       {"", "x", "y", "u", 1, true}});
    ASSERT_EQ(G().DialogReply, path);
    EXPECT_EQ(Column(path, "SELECT LineNumber || '|' || Reference || '|' || length(Description) || '|' || Unit "
                           "|| '|' || Quantity || '|' || FreeField || '|' || CoeffOnPrice FROM Minute "
                           "WHERE TaskIndex = '0101000000000000' AND LineNumber > 0 ORDER BY LineNumber"),
              (QStringList{"1|R'1|11|m'|2.5|     X    |1.0", "2|R2|239|u|3.0|          |1.0",
                           "3||60||0.0|          |1.0", "4|R3|250|u|4.0|          |1.0",
                           "5||50||0.0|          |1.0"}));
    EXPECT_EQ(Column(path, "SELECT Description FROM Minute WHERE TaskIndex = '0101000000000000' AND LineNumber = 1"),
              QStringList{"Câble 'R2V'"});
    EXPECT_EQ(Column(path, "SELECT LineNumber || '|' || Description FROM Minute "
                           "WHERE TaskIndex = '0102000000000000' ORDER BY LineNumber"),
              (QStringList{"0|2 - Sans", "1|"}));
    EXPECT_EQ(Column(path, "SELECT OptionTextValue FROM OptionsTextTable WHERE OptionTextLabel = 'SCRIBE_FileName'"),
              QStringList{"JobDET.TXT"});
}

TEST_F(ScribeImport, TheStopButtonEndsTheBuildAsCancelled)
{
    G().DialogReply = WriteScribeFile("stop.TRS", {{"O0", "0", "Devis"}, {"O1", "1", "A"}, {"", "a", "x"}});
    testsupport::Ui().expectSaveFile(testsupport::Home() + "stop.DEV");
    scribe::EvolState window;
    // Clicked once the build runs.
    afterReview = [&] { QTimer::singleShot(0, &window, [&] { window.Command1->click(); }); };
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
    EXPECT_EQ(window.Command1->text(), Text(2029));
    EXPECT_FALSE(window.Command1->isEnabled());
    EXPECT_EQ(G().DialogReply, "CANCELED");
}

// Closed before its review, the window answers CANCELED: nothing is opened afterwards.
TEST_F(ScribeImport, TheCloseBoxBeforeTheReviewAnswersCanceled)
{
    G().DialogReply = WriteScribeFile("early.TRS", TwoLots);
    bool reviewed = false;
    database::G().RunModal = [&](QDialog&) { reviewed = true; };
    scribe::EvolState window;
    window.show();
    window.close();
    QTest::qWait(400);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(reviewed);
    EXPECT_EQ(G().DialogReply, "CANCELED");
}
