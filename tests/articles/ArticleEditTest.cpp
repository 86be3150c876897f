/*
 * Drives the article window with key presses and toolbar clicks as a user would, then checks what
 * reached the base's file and what the window shows afterwards. The tests make a small base in a
 * directory, open it in a window, change it and read it back over separate connections, so a value
 * that only stands in the sheet does not pass. Message boxes and input prompts are answered by
 * queueing the expected text before the step that raises it. Rights are changed by writing a
 * rights file, also while the window is open.
 */
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "database/ArticleDatabase.h"
#include "database/RightsFile.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;
using startup::Text;

// The readers below open the base in a workspace of their own and close it again before they
// return. A connection left open would matter: optimising refuses a base that is open elsewhere.
class ArticleEdit : public ArticleWindowFixture {
protected:
    // Types `text` into a cell as a user does, then Enter, and waits for the row's save.
    static void Type(ListArtMatrix& w, int row, int col, const QString& text)
    {
        // The typed keys go to the current cell, so row and column are set first.
        w.F1BookART->setRow(row);
        w.F1BookART->setCol(col);
        QTest::keyClicks(w.F1BookART, text);
        QTest::keyClick(w.F1BookART, Qt::Key_Return);
        // Waits at most 300 times 10 ms, about three seconds. A save may still be pending on
        // Timer9 while Busy is false, so both are watched.
        for (int i = 0; i < 300 && (w.Busy || w.Timer9->isActive()); ++i)
            QTest::qWait(10);
        EXPECT_FALSE(w.Busy) << "the row was not saved";
    }
    // A field of the article of `reference`, read from the file.
    static QVariant Stored(const QString& path, const QString& reference, const QString& field)
    {
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Reader")).OpenDatabase(path);
        dao::Recordset r =
            base.OpenRecordset(QStringLiteral("SELECT * FROM Articles WHERE Reference = ?"), {reference});
        // An article that is not there gives an invalid QVariant, and so does a field never filled
        // in. A test that must tell the two apart also checks another field or the article count.
        const QVariant value = r.EOF_() ? QVariant() : r(field).Value();
        r.Close();
        base.Close();
        return value;
    }
    static qint64 Count(const QString& path)
    {
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Counter")).OpenDatabase(path);
        dao::Recordset r = base.OpenRecordset(QStringLiteral("SELECT count(*) FROM Articles"), {});
        const qint64 count = r.Fields(0).Value().toLongLong();
        r.Close();
        base.Close();
        return count;
    }
    // Replaces the directory's rights file by one that names a single user, with the same right in
    // all five places. The ASSERT leaves only this helper when the write fails, not the calling
    // test.
    static void SetRight(int directory, const char* right)
    {
        ASSERT_TRUE(database::WriteRightsFile(DirectoryPath(directory) + database::RightsFileName,
                                              {{QStringLiteral("ALICE"), {right, right, right, right, right}}}));
    }
    // Expects the base to enter edit mode without a question, as a plain one does. A function that
    // returns a value cannot use ASSERT, so the window may come back null or in another mode, and
    // callers check the pointer themselves.
    ListArtMatrix* OpenInEditMode(const QString& path, int directory = 3)
    {
        ListArtMatrix* w = Open(path, directory);
        EXPECT_TRUE(w && w->SSActiveToolBars1->clickTool("ID_EditMode"));
        EXPECT_TRUE(w && w->SharedModeEdit == articles::EditMode);
        return w;
    }
    static int TableCount(const QString& path, const QString& table)
    {
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Tables")).OpenDatabase(path);
        // Looking up a table that does not exist raises a DAO error, so error number 0 means the
        // table is there.
        const int found = dao::ErrorNumberOf([&] { base.TableDefs()[table]; }) == 0 ? 1 : 0;
        base.Close();
        return found;
    }
};

TEST_F(ArticleEdit, TypedCellsAreStoredWithTheirLimitsTheDateAndTheUser)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(5));
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    // Finds the article's row by its reference at the time of the call, so the test does not
    // depend on where a save leaves it. Rows count from 1, which lets 0 mean not shown. The window
    // pointer is captured by reference, so the lambda also serves the window reopened at the end.
    const auto rowOf = [&](const QString& reference) {
        for (int row = 1; row <= w->F1BookART->sheet().rowCount(); ++row)
            if (w->F1BookART->sheet().text(row, 3) == reference)
                return row;
        return 0;
    };
    const QString one = QStringLiteral("ART00001");
    // One second back, so that a stored time cut to whole seconds still does not compare as
    // earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    struct Case {
        int column;
        QString typed;
        const char* field;
        QVariant stored;
    };
    // What is typed is adjusted before it is stored: the comma is the decimal sign, double quotes
    // become single ones, a currency is trimmed and put in capitals. Numbers are held to their
    // limits, so 150 becomes 99.99 and -3 becomes 0. Texts are cut, the description at 254
    // characters and the unit at 10, which takes the last letter off the 11 of "metre carre".
    const Case cases[] = {
        {8, QStringLiteral("12,5"), "HardPrice", 12.5},
        {2, QStringLiteral("Cable \"rouge\""), "Description", QStringLiteral("Cable 'rouge'")},
        {2, QString(300, QLatin1Char('x')), "Description", QString(254, QLatin1Char('x'))},
        {9, QStringLiteral("eur "), "Currencies", QStringLiteral("EUR")},
        {11, QStringLiteral("150"), "PriceOff", 99.99},
        {12, QStringLiteral("-3"), "WorkTime", 0.0},
        {10, QStringLiteral("7"), "SupplyKind", 7},
        {7, QStringLiteral("metre carre"), "Unit", QStringLiteral("metre carr")},
    };
    // The cases run one after another on the same article, so each save must also leave the other
    // fields alone: the price 12.5 of the first case is checked again after the last.
    for (const Case& c : cases) {
        ASSERT_GT(rowOf(one), 0);
        Type(*w, rowOf(one), c.column, c.typed);
        EXPECT_EQ(Stored(path, one, QLatin1String(c.field)), c.stored) << c.column;
    }
    // The row shows what was stored, the number in its format.
    EXPECT_EQ(w->F1BookART->sheet().number(rowOf(one), 8), 12.5);
    EXPECT_EQ(w->F1BookART->sheet().text(rowOf(one), 8), "12,500");
    EXPECT_GE(Stored(path, one, QStringLiteral("AlterDate")).toDateTime(), before);
    // The name is cut to 25 characters before it is trimmed, so a blank left at the cut goes too.
    EXPECT_EQ(Stored(path, one, QStringLiteral("LastUserInformation")).toString(),
              startup::GetWindowsUserName().left(25).trimmed().toUpper());
    // The Delete key empties the cell and saves the row.
    w->F1BookART->setRow(rowOf(QStringLiteral("ART00002")));
    w->F1BookART->setCol(8);
    // The file is read straight after the key, without the wait that Type makes, so the save must
    // be finished when the key press returns.
    QTest::keyClick(w->F1BookART, Qt::Key_Delete);
    EXPECT_EQ(Stored(path, QStringLiteral("ART00002"), QStringLiteral("HardPrice")).toDouble(), 0);

    // Reopened, the window shows the stored values.
    w->close();
    w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    ASSERT_GT(rowOf(one), 0);
    EXPECT_EQ(w->F1BookART->sheet().number(rowOf(one), 8), 12.5);
}

TEST_F(ArticleEdit, TheUsersRightDecidesWhichColumnsMayBeEdited)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(3));
    // Written before the window opens. With this right the price column is refused but the time
    // column can be edited and saved.
    SetRight(3, "RWEP");
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    // The price is refused; the time is stored.
    w->F1BookART->setRow(1);
    w->F1BookART->setCol(8);
    testsupport::Ui().expectBox(Text(6897));
    EXPECT_FALSE(w->F1BookART->beginEdit());
    Type(*w, 1, 12, QStringLiteral("2,25"));
    EXPECT_EQ(Stored(path, QStringLiteral("ART00001"), QStringLiteral("WorkTime")).toDouble(), 2.25);

    // Down to a reader while the window is open: the next edit is refused and the file kept.
    SetRight(3, "RO");
    // Comparing the whole file byte by byte catches a write to any field, not just to the two
    // columns tried. Starting an edit and pressing Delete must each be refused.
    const QByteArray before = testsupport::ReadFile(path);
    w->F1BookART->setCol(12);
    testsupport::Ui().expectBox(Text(6918));
    EXPECT_FALSE(w->F1BookART->beginEdit());
    w->F1BookART->setCol(13);
    testsupport::Ui().expectBox(Text(6918));
    QTest::keyClick(w->F1BookART, Qt::Key_Delete);
    EXPECT_EQ(testsupport::ReadFile(path), before);
}

TEST_F(ArticleEdit, ASaveTheBaseRefusesIsReportedAndTheRowShowsWhatIsStored)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(3));
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    // Another user holds the base's write lock.
    dao::DBEngine::SetLockTimeout(100);
    // The lock timeout above is short so that the save gives up well within the wait in Type. It
    // belongs to the engine, not to this base, and is therefore set to 5000 again once the lock is
    // released.
    dao::Database other = dao::DBEngine::CreateWorkspace(QStringLiteral("Other")).OpenDatabase(path);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything, so the ROLLBACK
    // leaves the base as it was.
    other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    testsupport::Ui().expectBox(Text(3289));
    Type(*w, 1, 8, QStringLiteral("77"));
    other.Execute(QStringLiteral("ROLLBACK"));
    other.Close();
    dao::DBEngine::SetLockTimeout(5000);
    EXPECT_EQ(Stored(path, QStringLiteral("ART00001"), QStringLiteral("HardPrice")).toDouble(), 1);
    // The sheet must drop the typed 77 and show the stored price 1 again.
    EXPECT_EQ(w->F1BookART->sheet().number(1, 8), 1);
}

TEST_F(ArticleEdit, EditModeIsConfirmedOnceForAVirtualBaseAndAtOnceForAPrivateOne)
{
    database::ArticleDatabaseSwitches virtualBase;
    virtualBase.virtualBase = true;
    // The result tests false when the base was created.
    ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(3), QStringLiteral("Mix.vdb"), virtualBase));
    ListArtMatrix* w = Open(DirectoryPath(3) + QStringLiteral("Mix.vdb"));
    ASSERT_TRUE(w);
    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    testsupport::Ui().expectBox(Text(6973), ui::vbNo);
    ASSERT_TRUE(tools.clickTool("ID_EditMode"));
    EXPECT_EQ(w->SharedModeEdit, articles::BrowseMode);
    // Answering No must also release the tool, or it would look pressed while the window is still
    // in browse mode.
    EXPECT_EQ(tools.tool("ID_EditMode")->state(), 0);
    testsupport::Ui().expectBox(Text(3119), ui::vbYes);
    ASSERT_TRUE(tools.clickTool("ID_EditMode"));
    EXPECT_EQ(w->SharedModeEdit, articles::EditMode);
    ASSERT_TRUE(tools.clickTool("ID_Large"));
    ASSERT_TRUE(tools.clickTool("ID_EditMode")); // no second question
    EXPECT_EQ(w->SharedModeEdit, articles::EditMode);

    // "No question" of a virtual base is kept as its marker table.
    ASSERT_TRUE(tools.tool("ID_NoQuestion")->visible());
    // The two tools exclude each other: a virtual base offers ID_NoQuestion and a plain one
    // ID_ByRef, which the next test checks from the other side.
    EXPECT_FALSE(tools.tool("ID_ByRef")->visible());
    ASSERT_TRUE(tools.clickTool("ID_NoQuestion"));
    EXPECT_TRUE(w->NoQuestion());
    EXPECT_EQ(TableCount(w->ZeFullBaseName, QStringLiteral("VirtualMatch")), 1);
    ASSERT_TRUE(tools.clickTool("ID_NoQuestion"));
    EXPECT_EQ(TableCount(w->ZeFullBaseName, QStringLiteral("VirtualMatch")), 0);

    // No box is queued here, because a plain base goes into edit mode without asking.
    ListArtMatrix* plain = OpenInEditMode(MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(2)));
    ASSERT_TRUE(plain);
}

TEST_F(ArticleEdit, ByReferenceFollowsTheToolInAPlainBase)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(2));
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    ASSERT_TRUE(tools.tool("ID_ByRef")->visible());
    EXPECT_FALSE(tools.tool("ID_NoQuestion")->visible());
    // Each click shows a box, and the setting is kept in the file as the presence of the
    // MatchReference table: the first click creates it, the second removes it.
    testsupport::Ui().expectBox(Text(7758));
    ASSERT_TRUE(tools.clickTool("ID_ByRef"));
    EXPECT_EQ(TableCount(path, QStringLiteral("MatchReference")), 1);
    testsupport::Ui().expectBox(Text(7759));
    ASSERT_TRUE(tools.clickTool("ID_ByRef"));
    EXPECT_EQ(TableCount(path, QStringLiteral("MatchReference")), 0);
}

TEST_F(ArticleEdit, NewArticlesGetTheirDefaultsAndDeletedOnesGoAfterTheQuestion)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(8));
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    ASSERT_TRUE(tools.tool("ID_AddArticle")->enabled());
    ASSERT_TRUE(tools.clickTool("ID_AddArticle"));
    EXPECT_EQ(Count(path), 9);
    // The same text serves as reference and description of a new article, so it can be found by it
    // until the reference is typed over.
    const QString key = Text(5071);
    EXPECT_EQ(Stored(path, key, QStringLiteral("Currencies")).toString(), "EUR");
    EXPECT_EQ(Stored(path, key, QStringLiteral("Description")).toString(), key);
    EXPECT_TRUE(Stored(path, key, QStringLiteral("BaseDate")).isValid());
    // Adding alone leaves the user field empty, although the other defaults are filled in.
    EXPECT_FALSE(Stored(path, key, QStringLiteral("LastUserInformation")).isValid());
    // The cursor stands on it, ready to be typed over.
    EXPECT_EQ(w->F1BookART->sheet().text(w->F1BookART->Row(), 3), key);
    Type(*w, w->F1BookART->Row(), 3, QStringLiteral("NEUF1"));
    // The article is now found under its new reference, while its description keeps the default
    // text.
    EXPECT_EQ(Stored(path, QStringLiteral("NEUF1"), QStringLiteral("Description")).toString(), key);

    // Nothing selected: a warning. With a selection, adding asks first; No changes nothing.
    testsupport::Ui().expectBox(Text(5937));
    ASSERT_TRUE(tools.clickTool("ID_KillArticle"));
    const sheet::Sheet& sheet = w->F1BookART->sheet();
    // The references are noted before the deletion, since the row numbers stand for other articles
    // afterwards.
    std::vector<QString> picked;
    for (int row : {2, 3, 4}) {
        w->ToggleRowSelection(row);
        picked.push_back(sheet.text(row, 3));
    }
    testsupport::Ui().expectBox(Text(4176), ui::vbNo);
    ASSERT_TRUE(tools.clickTool("ID_AddArticle"));
    EXPECT_EQ(Count(path), 9);
    EXPECT_EQ(w->Selection().count(), 3);

    // Deleting the three, the current one among them: the view starts again at the first record.
    w->F1BookART->setRow(3);
    // The question names the number of selected articles. The base started with 8 and got one
    // more, so deleting 3 leaves 6.
    testsupport::Ui().expectBox(Text(2640) + QStringLiteral(" 3 ") + Text(1060), ui::vbYes);
    ASSERT_TRUE(tools.clickTool("ID_KillArticle"));
    EXPECT_EQ(Count(path), 6);
    for (const QString& reference : picked)
        EXPECT_FALSE(Stored(path, reference, QStringLiteral("Description")).isValid()) << qPrintable(reference);
    EXPECT_EQ(w->Selection().count(), 0);
    EXPECT_EQ(w->F1BookART->Row(), 1);
    EXPECT_EQ(sheet.rowCount(), 6);
}

TEST_F(ArticleEdit, TheSupplierCodeIsStoredForAWriterAndRefusedToAReader)
{
    database::ArticleDatabaseSwitches withHeader;
    withHeader.discountHeader = true;
    ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(3), QStringLiteral("Fourn.trb"), withHeader));
    const QString path = DirectoryPath(3) + QStringLiteral("Fourn.trb");
    // Reads the code from the first record of the Header table over a connection of its own, so it
    // shows what is in the file and not what the window holds.
    const auto code = [&] {
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Code")).OpenDatabase(path);
        dao::Recordset header = base.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.MoveFirst();
        const QString value = header(QStringLiteral("SupplierCode")).Value().toString();
        header.Close();
        base.Close();
        return value;
    };
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    struct Case {
        const char* answer;
        const char* stored;
        int beeps;
    };
    // The order matters, as the last two cases expect the code stored by the first. "ab " is put
    // in capitals and its blank ends as "@", "xyz" is refused with a beep, and an empty answer
    // changes nothing without a beep.
    const Case cases[] = {{"ab ", "AB@", 0}, {"xyz", "AB@", 1}, {"", "AB@", 0}};
    for (const Case& c : cases) {
        // The beep counter runs on through the test, so only the difference belongs to the case.
        const int beeps = testsupport::Ui().beeps();
        testsupport::Ui().expectInput(Text(7258), QString::fromLatin1(c.answer));
        w->AskSupplierCode();
        EXPECT_EQ(code(), c.stored) << c.answer;
        EXPECT_EQ(testsupport::Ui().beeps() - beeps, c.beeps) << c.answer;
    }
    // The window stays open, so the right must be read again at the next request. The reader gets
    // a box instead of the input prompt.
    SetRight(3, "RO");
    testsupport::Ui().expectBox(Text(6930));
    w->AskSupplierCode();
    EXPECT_EQ(code(), "AB@");
}

TEST_F(ArticleEdit, OptimiseRemovesTrueDuplicatesAndLeavesADatedCopy)
{
    // An unusual negative price that must come through the compaction unchanged, to the last
    // digit.
    const double sentinel = -88888888.8888;
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"),
                                         {{"TUBE", "T1", "F", "U", "S", 2, 0},
                                          {"TUBE", "T1", "F", "U", "S", 2, 0},
                                          {"TUBE", "T1", "F", "U", "S", 2, 0},
                                          {"TUBE", "T1", "F", "U", "S", 3, 0}, // another price: kept
                                          {"TUBE", "T1", "F", "U", "X", 2, 0}, // four keys equal: kept
                                          {"VIS", "V1", "F", "U", "S", sentinel, 0}});
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    // The default answer keeps the dated copy.
    testsupport::Ui().expectBox(Text(3740) + QStringLiteral(" 2 ") + Text(1053));
    // Of the three equal TUBE articles one stays, so the box reports 2 removed and 6 articles
    // become 4.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Optimize"));
    EXPECT_EQ(Count(path), 4);
    EXPECT_EQ(Stored(path, QStringLiteral("V1"), QStringLiteral("HardPrice")).toDouble(), sentinel);
    const QStringList copies =
        QDir(DirectoryPath(3))
            .entryList({Text(984) + QStringLiteral(" Perso.trb ") + Text(1197) + QStringLiteral("*")});
    // The copy is taken before the duplicates go, so it still holds all 6 articles.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(Count(DirectoryPath(3) + copies.front()), 6);
    EXPECT_FALSE(QFile::exists(DirectoryPath(3) + QStringLiteral("Last compacted.trb")));
    // The window shows the compacted base.
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 4);
    EXPECT_EQ(w->SharedModeEdit, articles::EditMode);

    // No drops the copy.
    QFile::remove(DirectoryPath(3) + copies.front());
    // The first copy was deleted by hand, so a file found by the listing could only come from this
    // second run, which has no duplicates left to remove.
    testsupport::Ui().expectBox(Text(2110), ui::vbNo);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Optimize"));
    EXPECT_EQ(QDir(DirectoryPath(3)).entryList({Text(984) + QStringLiteral("*")}).size(), 0);
    EXPECT_EQ(Count(path), 4);
}

TEST_F(ArticleEdit, OptimiseOfABaseOpenElsewhereChangesNothing)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(4));
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    // An open connection is enough for the refusal; it holds no transaction. The run must stop
    // before it makes a copy, and the window goes on showing its four rows.
    dao::Database other = dao::DBEngine::CreateWorkspace(QStringLiteral("Other")).OpenDatabase(path);
    testsupport::Ui().expectBox(Text(3363));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Optimize"));
    other.Close();
    EXPECT_EQ(QDir(DirectoryPath(3)).entryList({Text(984) + QStringLiteral("*")}).size(), 0);
    EXPECT_EQ(Count(path), 4);
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 4);
}

TEST_F(ArticleEdit, ScreenshotOfEditMode)
{
    ListArtMatrix* w = OpenInEditMode(MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(30)));
    ASSERT_TRUE(w);
    Type(*w, 2, 8, QStringLiteral("12,5"));
    // The picture is saved only when the environment variable names a folder; otherwise the test
    // just checks the number format.
    if (const QString shot = qEnvironmentVariable("ZERADERU_SCREENSHOTS"); !shot.isEmpty())
        w->grab().save(shot + QStringLiteral("/article-edit-mode.png"));
    EXPECT_EQ(w->F1BookART->sheet().text(2, 8), "12,500");
}

TEST_F(ArticleEdit, InReducedModeThePanelShowsTheQuantityTypedForTheCurrentRow)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(10)));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Reduced"));
    // Searches the panel again on each call, as it need not exist before a quantity is typed. The
    // checks use isVisibleTo, which asks about the panel within the sheet and not whether the
    // window itself is on screen.
    const auto panel = [&] { return w->F1BookART->findChild<QLabel*>(QStringLiteral("SSPanel1")); };
    w->F1BookART->setRow(3);
    // Digits typed with Ctrl build up the quantity one key at a time. They also select the row,
    // which is why the selection holds one entry with the text "12,5".
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_Comma, Qt::Key_5})
        QTest::keyClick(w->F1BookART, key, Qt::ControlModifier);
    ASSERT_TRUE(panel());
    EXPECT_TRUE(panel()->isVisibleTo(w->F1BookART));
    EXPECT_EQ(panel()->text(), "12,5");
    ASSERT_EQ(w->Selection().count(), 1);
    EXPECT_EQ(w->Selection().entry(0).quantity, "12,5");
    // Another row without a quantity hides it; back on the row, it shows again.
    QTest::keyClick(w->F1BookART, Qt::Key_Down);
    EXPECT_FALSE(panel()->isVisibleTo(w->F1BookART));
    QTest::keyClick(w->F1BookART, Qt::Key_Up);
    EXPECT_EQ(panel()->text(), "12,5");
    // Browse mode shows the quantity column instead.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Large"));
    EXPECT_FALSE(panel()->isVisibleTo(w->F1BookART));
}

} // namespace
