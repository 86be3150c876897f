// The scribe import window: the reviewed file becomes a new estimate whose
// tasks carry their descriptions.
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
    // WPRDataMemo of every task but the root, in key order.
    static QStringList Memos(const QString& path)
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        dao::Recordset r = db.OpenRecordset("SELECT WPRDataMemo FROM WordProc WHERE WPRIndex <> '0100000000000000' "
                                            "ORDER BY WPRIndex",
                                            {}, dao::dbOpenSnapshot);
        QStringList memos;
        for (; !r.EOF_(); r.MoveNext())
            memos << r(0).Value().toString();
        r.Close();
        db.Close();
        return memos;
    }
};

} // namespace

// The description text of a task is stored in pieces of 128 characters, the last one padded.
TEST_F(ScribeImport, TheDescriptionIsStoredIn128CharacterPieces)
{
    ASSERT_EQ(G().DialogReply, Import("short", {{"O0", "1", "x"}}));
    const QStringList shortMemo = Memos(G().DialogReply);
    ASSERT_EQ(shortMemo.size(), 1);
    const qsizetype fixed = WithoutPadding(shortMemo.front()).size() - 1; // all but the label
    ASSERT_LT(fixed, 250);

    const QString exact = QString(256 - fixed, 'a');
    const QString over = QString(257 - fixed, 'b');
    ASSERT_EQ(G().DialogReply, Import("long", {{"O0", "1", exact}, {"O0", "2", over}}));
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
    ASSERT_NE(Import("job", {{"O0", "1", "Lot", "", 0}, {"", "r1", "Câble"}, {"", "r2", ""}, {"O0", "2", "Fin"}}),
              "CANCELED");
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

// Headings become tasks under the last heading of a lower level; the tasks
// without sub-tasks get a minute: a header line, then their items.
TEST_F(ScribeImport, HeadingsMakeTheTreeAndItemsTheMinutes)
{
    const QString path = Import("tree", TwoLots);
    ASSERT_EQ(G().DialogReply, path);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    const auto column = [&](const QString& sql) {
        QStringList found;
        dao::Recordset r = db.OpenRecordset(sql, {}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        r.Close();
        return found;
    };
    EXPECT_EQ(column("SELECT WPRIndex || ' ' || WPRPosOnScreen || ' ' || WPRLabel || ' ' || WPRIsAMinute "
                     "FROM WordProc ORDER BY WPRIndex"),
              (QStringList{"0100000000000000 0  0", "0101000000000000 1 1 0", "0101010000000000 2 1.1 -1",
                           "0101020000000000 3  -1", "0102000000000000 4 2 -1"}));
    EXPECT_EQ(column("SELECT TaskIndex || ' ' || LineNumber || ' ' || Reference || ' ' || Description FROM Minute "
                     "ORDER BY TaskIndex, LineNumber"),
              (QStringList{"0101010000000000 0  1.1 - Tableau", "0101010000000000 1 A1 Disjoncteur",
                           "0101010000000000 2 A2 Câble", "0101020000000000 0   - Fin du tableau",
                           "0101020000000000 1  ", "0102000000000000 0  2 - Lot B",
                           "0102000000000000 1 B1 Plafonnier 'LED'"}));
    db.Close();
}

TEST_F(ScribeImport, TheStopButtonEndsTheBuildAsCancelled)
{
    G().DialogReply = WriteScribeFile("stop.TRS", {{"O0", "1", "A"}, {"", "a", "x"}});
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
