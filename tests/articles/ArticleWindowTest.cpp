#include "articles/IdleSchedule.h"
#include "articles/ListArtMatrix.h"
#include "articles/ViewSettings.h"
#include "ArticleTestSupport.h"
#include "database/ArticleDatabase.h"
#include "database/DiscountDatabase.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "database/RightsFile.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/zip/Zip.h"
#include "requests/ModifAuto.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/TransferFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using articles::ListArtMatrix;
using namespace articletest;

// The helpers read the sheet as it stands on the screen, so a check sees what the window shows and
// not what the base holds.
class ArticleWindow : public ArticleWindowFixture {
protected:
    // Rows and columns count from 1. Column 1 holds the quantity of the selection, column 2 the
    // description, column 3 the reference and column 4 the family.
    static QString Cell(ListArtMatrix& w, int row, int col) { return w.F1BookART->sheet().text(row, col); }
    // The current row's text in the column of the active sort key. It follows a change of key:
    // with key 1 it reads the reference in column 3.
    static QString CurrentKey(ListArtMatrix& w) { return Cell(w, w.F1BookART->Row(), w.ActiveIndexArticles + 2); }
    // The key goes straight to the sheet. What is typed into the search box is sent to Text1
    // instead, since the two treat keys differently.
    static void Key(ListArtMatrix& w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w.F1BookART, key, modifiers);
    }
};

TEST_F(ArticleWindow, OpensWithTheStoredKeyAndShowsFiftyRowsOfALargeBase)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(500));
    // Stored: sort key 1 (reference), edit mode (never restored), an off-screen position.
    testsupport::WriteFile(startup::G().UserSettingsFolder + QStringLiteral("Catalogue - 03.Sts"),
                           " 1\r\n 30000\r\n 30000\r\n 1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ActiveIndexArticles, articles::KeyReference);
    EXPECT_EQ(w->SharedModeEdit, articles::BrowseMode);
    // Fifty rows are loaded out of 500 records, while the scroll bar further down spans the whole
    // base. Row numbers and record numbers are therefore two different things in this window.
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 50);
    EXPECT_EQ(Cell(*w, 1, 3), "ART00001");
    EXPECT_EQ(Cell(*w, 50, 3), "ART00050");
    EXPECT_EQ(w->VScroll1->maximum(), 500);
    EXPECT_TRUE(w->windowTitle().contains(path));
    EXPECT_EQ(w->ShowInfo[1]->text(), "ART00001");
    EXPECT_EQ(w->MyPathNum, 3);
    EXPECT_TRUE(startup::G().ArticleWindowInUse.at(std::size_t(w->MyID)));

    // Down past row 50 refills around the record and keeps the cursor on the next one.
    w->F1BookART->setRow(50);
    // Row 50 is the last one loaded, so this key press has to fetch other rows. The cursor must
    // come out on the next record, ART00051, whatever row that now has.
    Key(*w, Qt::Key_Down);
    EXPECT_EQ(CurrentKey(*w), "ART00051");
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 50);

    // Closing writes the settings and frees the slot.
    const int slot = w->MyID;
    w->close();
    QCoreApplication::processEvents();
    // The list of slots may have been shortened by the close, so its size is checked before it is
    // indexed. A slot beyond the end counts as free.
    EXPECT_FALSE(startup::G().ArticleWindowInUse.size() > std::size_t(slot) &&
                 startup::G().ArticleWindowInUse[std::size_t(slot)]);
    const articles::ViewSettings kept = articles::ReadViewSettings(
        startup::G().UserSettingsFolder + QStringLiteral("Catalogue - 03.Sts"), 15360, 11520);
    // The sort key survives a round trip through the window and back to the file, while the stored
    // mode 1 comes back as browse mode.
    EXPECT_EQ(kept.sortKey, 1);
    EXPECT_EQ(kept.mode, articles::BrowseMode);
}

TEST_F(ArticleWindow, SearchBoxJumpsToTheFirstKeyBeginningWithTheTypedText)
{
    std::vector<Article> list = NumberedArticles(300);
    // The accented capital tests both sorting and search: the entry must be found under E by a
    // plain "elan", not after the last letter.
    list.push_back({"Élan mural", "ZZ1", "F1", "", "SUP", 1, 0});
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), list));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ActiveIndexArticles, articles::KeyDescription);

    // A letter typed on the sheet goes to the search box, which searches as it changes.
    Key(*w, Qt::Key_P);
    EXPECT_EQ(w->Text1->text(), "P");
    // The P is already in the box, so these keys complete it to "PRISE 0012". The search runs at
    // each change, without Return.
    QTest::keyClicks(w->Text1, "RISE 0012");
    EXPECT_EQ(CurrentKey(*w), "PRISE 00123");

    struct Case {
        const char* typed;
        const char* current;
    };
    // Where several keys begin with the text the first one counts: "tube 0029" fits 00294 and
    // 00299 and must stop at 00294. A text past the end of the list goes to the last record
    // instead of failing.
    const Case cases[] = {
        {"tube 0029", "TUBE 00294"},  // case-blind
        {"  gaine 0", "GAINE 00002"}, // blanks ignored
        {"elan", "Élan mural"},       // accent-blind
        {"ZZZZ", "TUBE 00299"},       // beyond the last key: the last record
        {"", "CABLE 00005"},          // erased: the first record
    };
    for (const Case& c : cases) {
        // Setting the text is enough to start the search. The cases run on one window, and none
        // depends on where the previous one left the cursor.
        w->Text1->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(CurrentKey(*w), QString::fromUtf8(c.current)) << c.typed;
    }
}

TEST_F(ArticleWindow, WildcardFiltersGoThroughTheMatcherAsParameters)
{
    std::vector<Article> list = NumberedArticles(100);
    list.push_back({"Boîte \"étanche\"", "CAB-Q", "F1", "", "SUP", 1, 0});
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), list);
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // A filter is typed into the editable list and takes effect with Return, unlike the search
    // box, which acts as its text changes.
    const auto filter = [&](const QString& pattern) {
        w->Combo1->setEditText(pattern);
        QTest::keyClick(w->Combo1->lineEdit(), Qt::Key_Return);
    };
    // The pattern is applied to the field of the active sort key. On the reference "*cab*" finds
    // CAB-Q alone, although twenty descriptions begin with CABLE. The small letters show that case
    // does not matter.
    w->ActiveIndexArticles = articles::KeyReference;
    filter("*cab*");
    EXPECT_EQ(w->ThePattern, "*cab*");
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 1);
    EXPECT_EQ(Cell(*w, 1, 3), "CAB-Q");

    w->ActiveIndexArticles = articles::KeyDescription;
    filter("CAB*");
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 20);
    for (int row = 1; row <= 20; ++row)
        EXPECT_TRUE(Cell(*w, row, 2).startsWith("CABLE")) << row;
    // The scroll bar now spans the filtered records, 20, and no longer the base's 101.
    EXPECT_EQ(w->VScroll1->maximum(), 20);
    // The search box searches within the filter.
    w->Text1->setText("cable 0005");
    EXPECT_EQ(CurrentKey(*w), "CABLE 00050");
    // TUBE articles exist in the base but not in the filter, so the search ends on the last
    // filtered record, CABLE 00100, as it does for a text past the end.
    w->Text1->setText("TUBE");
    EXPECT_EQ(CurrentKey(*w), "CABLE 00100");
    // The exclamation mark excludes the letters that follow it. What remains begins with B and P,
    // and both lists are still sorted by description.
    filter("[!CDGT]*");
    EXPECT_EQ(Cell(*w, 1, 2), QString::fromUtf8("Boîte \"étanche\""));
    EXPECT_EQ(Cell(*w, 2, 2), "PRISE 00003");

    // Pattern text never becomes SQL: a quote and a comment only find nothing.
    testsupport::Ui().expectBox(startup::Text(1145));
    // The filter finds nothing, so after the message the pattern is dropped and the view goes back
    // to its full first fifty rows.
    filter("x\" OR 1=1 --");
    EXPECT_EQ(w->ThePattern, "");
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 50);

    // Showing a row with a double quote leaves the base as it was.
    w->close();
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::Recordset check = base.OpenRecordset("SELECT Description FROM Articles WHERE Reference = ?", {"CAB-Q"});
    EXPECT_EQ(check(0).Value().toString(), QString::fromUtf8("Boîte \"étanche\""));
}

TEST_F(ArticleWindow, CtrlDigitsBuildTheSelectionAndTheInsertToolSendsIt)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(80)));
    ASSERT_TRUE(w);
    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    // Sending needs no selection because the current row serves, so this tool is ready from the
    // start. There is nothing to cancel before a first row is selected.
    EXPECT_TRUE(tools.tool("ID_InsertSelection")->enabled());
    EXPECT_FALSE(tools.tool("ID_CancelSelection")->enabled());

    // The references are noted while the rows are in view, to be compared later with the records
    // in the transfer file.
    const QString second = Cell(*w, 2, 3), fourth = Cell(*w, 4, 3), seventh = Cell(*w, 7, 3);
    w->F1BookART->setRow(2);
    Key(*w, Qt::Key_1, Qt::ControlModifier);
    Key(*w, Qt::Key_2, Qt::ControlModifier);
    Key(*w, Qt::Key_Comma, Qt::ControlModifier);
    // A second comma is ignored: the keys 1 2 , , 5 give 12,5 and not a broken number.
    Key(*w, Qt::Key_Comma, Qt::ControlModifier);
    Key(*w, Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(Cell(*w, 2, 1), "12,5");
    w->F1BookART->setRow(4);
    // Return selects the row with a quantity of 1 when none was typed.
    Key(*w, Qt::Key_Return);
    EXPECT_EQ(Cell(*w, 4, 1), "1");
    w->F1BookART->setRow(2);
    Key(*w, Qt::Key_3, Qt::ControlModifier); // back on the row: replaced, not appended
    EXPECT_EQ(Cell(*w, 2, 1), "3");
    // Two and not three: typing again on row 2 changed its quantity and added no second entry for
    // the article.
    ASSERT_EQ(w->Selection().count(), 2);
    EXPECT_TRUE(tools.tool("ID_CancelSelection")->enabled());

    transfer::MinuteInsertRequest received;
    // Stands for the minute and notes what it is asked. It refers to a local variable, so it may
    // be called during this test at most.
    transfer::G().MinuteInsertArticles = [&](const transfer::MinuteInsertRequest& request) {
        received = request;
        return true;
    };
    // A selection of the minute that cuts a configuration block takes nothing in.
    for (const auto& [tool, block, text] :
         {std::tuple{"ID_InsertSelection", 1, 3343}, std::tuple{"ID_InsertOneOnly", -2, 3473}}) {
        estimate.configurationBlock = block;
        testsupport::Ui().expectBox(startup::Text(text));
        ASSERT_TRUE(tools.clickTool(tool));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        // The label is still empty, so the refusal came before the minute was asked. The selection
        // stays, and the user can try again.
        EXPECT_EQ(received.baseLabel, "") << tool;
        EXPECT_EQ(w->Selection().count(), 2);
    }
    EXPECT_EQ(estimate.lastLinesKept, 0);
    // The value -2, refused above for a replacement, is accepted for an insertion.
    estimate.configurationBlock = -2; // a whole block
    ASSERT_TRUE(tools.clickTool("ID_InsertSelection"));
    // The label joins the directory's two-digit number and the name of the base's file.
    EXPECT_EQ(received.baseLabel, "03 - Catalogue.trb");
    EXPECT_FALSE(received.replaceCurrent);
    EXPECT_EQ(estimate.lastLinesKept, 0); // only a replacing transfer keeps a last line
    // One undo point after three clicks: the two refused attempts took none.
    EXPECT_EQ(estimate.undoPoints, QStringList{startup::Text(3236)});
    const auto sent = transfer::ReadTransferFile(received.file);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 2u);
    EXPECT_EQ(sent->at(0).reference, second);
    EXPECT_EQ(sent->at(0).quantity, 3);
    // The generated articles have their own number as price, so the digits after "ART" give the
    // expected value.
    EXPECT_EQ(sent->at(0).unitPrice, second.mid(3).toDouble());
    EXPECT_EQ(sent->at(1).reference, fourth);
    EXPECT_EQ(sent->at(1).quantity, 1);
    EXPECT_EQ(w->Selection().count(), 0);
    EXPECT_EQ(Cell(*w, 2, 1), "");

    // Without the minute's insertion the file is written, the selection kept, and no undo point taken.
    transfer::G().MinuteInsertArticles = nullptr;
    w->F1BookART->setRow(7);
    Key(*w, Qt::Key_Space);
    ASSERT_TRUE(tools.clickTool("ID_InsertSelection"));
    EXPECT_EQ(transfer::ReadTransferFile(transfer::TransferFilePath())->at(0).reference, seventh);
    EXPECT_EQ(w->Selection().count(), 1);
    // Still the one undo point of the successful insertion.
    EXPECT_EQ(estimate.undoPoints.size(), 1);

    // Replacing: the minute first keeps its last line, then receives a replacing request.
    transfer::G().MinuteInsertArticles = [&](const transfer::MinuteInsertRequest& request) {
        received = request;
        return true;
    };
    // Block 0 is accepted for a replacement, where -2 was refused.
    estimate.configurationBlock = 0;
    ASSERT_TRUE(tools.clickTool("ID_InsertOneOnly"));
    EXPECT_EQ(estimate.lastLinesKept, 1);
    EXPECT_TRUE(received.replaceCurrent);
}

// With the boxes ticked, an article's text document and calculation workbook
// go along as numbered files beside the transfer file (a workbook that is not
// recalculated marked "{NOCALC}"); unticked, nothing does.
TEST_F(ArticleWindow, TheArticlesDocumentsAndWorkbooksGoAlongWithTheBoxesTicked)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(3));
    {
        const QString home = testsupport::Home();
        testsupport::WriteFile(home + QStringLiteral("notice.doc"), QByteArray("the article's document"));
        testsupport::WriteFile(home + QStringLiteral("XLMINFILE.VTS"), QByteArray("the article's workbook"));
        // The workbook is stored inside a zip archive and the document as a plain file. The
        // transfer has to unpack the first and copy the second.
        ASSERT_EQ(zip::AddFile(home + QStringLiteral("sheet.zip"), home + QStringLiteral("XLMINFILE.VTS")), zip::ZipOk);
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        dao::Recordset first = base.OpenRecordset(QStringLiteral("SELECT * FROM Articles WHERE Reference = ?"),
                                                  {NumberedArticles(1).front().reference});
        // The fields can be changed between Edit and Update only. Without the Update the new
        // values would be lost when the recordset closes.
        first.Edit();
        EXPECT_EQ(database::StoreFileInField(first(QStringLiteral("DataTextString")), home + "notice.doc"), "");
        EXPECT_EQ(database::StoreFileInField(first(QStringLiteral("SpreadSheet")), home + "sheet.zip"), "");
        first(QStringLiteral("RealDotHeight")).setValue(-1); // carried along, not evaluated
        first.Update();
        first.Close();
        base.Close();
    }
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    transfer::MinuteInsertRequest received;
    transfer::G().MinuteInsertArticles = [&](const transfer::MinuteInsertRequest& request) {
        received = request;
        return true;
    };
    // Row 1 must show the article that was given the files above, since the checks look at the
    // first record sent.
    const auto sendFirst = [&] {
        w->F1BookART->setRow(1);
        ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_InsertSelection"));
    };
    sendFirst();
    EXPECT_EQ(transfer::ReadTransferFile(received.file)->at(0).documentFile, QString());

    // SSCheck3 is the box for the documents and SSCheck1 the one for the workbooks.
    w->SSCheck3->setChecked(true);
    w->SSCheck1->setChecked(true);
    sendFirst();
    const transfer::TransferArticle sent = transfer::ReadTransferFile(received.file)->at(0);
    // Both kinds share one counter, so the document takes 0001 and the workbook 0002.
    EXPECT_EQ(sent.documentFile, QStringLiteral("TRDumpBlob0001.DOC"));
    EXPECT_EQ(sent.workbookFile, QStringLiteral("{NOCALC}TRDumpBlobSheet0002.VTS"));
    const QString temp = startup::G().TempFolder;
    EXPECT_EQ(testsupport::ReadFile(temp + QStringLiteral("TRDumpBlob0001.DOC")), QByteArray("the article's document"));
    // The "{NOCALC}" mark stands in the record and is not part of the file's name on the disk. The
    // content is the workbook itself, taken out of its archive.
    EXPECT_EQ(testsupport::ReadFile(temp + QStringLiteral("TRDumpBlobSheet0002.VTS")),
              QByteArray("the article's workbook"));
}

TEST_F(ArticleWindow, InsertToolsAreOfferedInTheMinuteViewOnly)
{
    EstimateStandIn estimate(QStringLiteral("A"));
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(5)));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->SSActiveToolBars1->tool("ID_InsertSelection")->enabled());
    EXPECT_FALSE(w->SSActiveToolBars1->tool("ID_InsertOneOnly")->visible());
    estimate.TheWhereAmIString = QStringLiteral("M");
    w->EnableInsertArticleTools();
    EXPECT_TRUE(w->SSActiveToolBars1->tool("ID_InsertOneOnly")->enabled());
    // The edit-mode tools are disabled in browse mode.
    for (const char* id : {"ID_KillArticle", "ID_Optimize", "ID_AddArticle", "ID_Visibility"})
        EXPECT_FALSE(w->SSActiveToolBars1->tool(id)->enabled()) << id;
}

TEST_F(ArticleWindow, IdleWindowShrinksThenClosesItsBaseAndReopensAtTheSameArticle)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(200));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Timer10->interval(), 60000); // 45 s: one minute
    EXPECT_EQ(w->IdleTicksToAct, 1);
    EXPECT_TRUE(w->Timer10->isActive());
    // Leaves the first record so that the reopened window has a place to find again.
    w->Text1->setText("GAINE 0012");
    const QString article = CurrentKey(*w);
    ASSERT_EQ(article, "GAINE 00122");

    // The timer's handler is called directly instead of waiting a minute. With one tick to act,
    // the first call shrinks the window and the second closes its base.
    w->Timer10_Timer();
    EXPECT_TRUE(w->IsShrunk());
    EXPECT_FALSE(w->Disconnected);
    EXPECT_TRUE(w->SSActiveToolBars1->tool("ID_Ehance")->visible());
    EXPECT_FALSE(w->F1BookART->isEnabled());
    // The sheet is disabled but the toolbar is not, because the way back is a tool on it.
    EXPECT_TRUE(w->SSActiveToolBars1->enabled());

    w->Timer10_Timer();
    EXPECT_TRUE(w->Disconnected);
    EXPECT_TRUE(w->SSActiveToolBars1->tool("ID_Disconnected")->visible());
    // The file is free: another user may open it exclusively.
    {
        // A workspace of its own acts as the other user. The second argument asks for exclusive
        // use, which fails while anybody has the file open, so error 0 proves that the window has
        // let go of it.
        dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
        dao::Database exclusive;
        EXPECT_EQ(dao::ErrorNumberOf([&] { exclusive = other.OpenDatabase(path, true); }), 0);
        other.Close();
    }
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Disconnected"));
    EXPECT_FALSE(w->Disconnected);
    EXPECT_FALSE(w->IsShrunk());
    EXPECT_TRUE(w->F1BookART->isEnabled());
    // The window returns to the record by its key, which works although the rows were loaded anew.
    EXPECT_EQ(CurrentKey(*w), article);

    // Edit mode and a long interval stop the idle timer.
    struct Case {
        int seconds, intervalMs, ticks;
    };
    // The delay is the interval times the ticks: 300 s are 5 ticks of 60000 ms, 30 s a single tick
    // of 30000 ms, and 45 s are rounded up to a minute. 0 gives two minutes, and 900 s mean that
    // the window does not go idle.
    for (const Case& c : {Case{0, 60000, 2}, Case{30, 30000, 1}, Case{45, 60000, 1}, Case{300, 60000, 5},
                          Case{600, 60000, 10}, Case{900, 60000, articles::IdleNever}}) {
        const articles::IdleSchedule s = articles::IdleScheduleFor(c.seconds);
        EXPECT_EQ(s.intervalMs, c.intervalMs) << c.seconds;
        EXPECT_EQ(s.ticksToAct, c.ticks) << c.seconds;
    }
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    // Two ticks would have shrunk the window and closed its base in browse mode. In edit mode they
    // do neither, and the timer is stopped.
    w->Timer10_Timer();
    w->Timer10_Timer();
    EXPECT_FALSE(w->IsShrunk());
    EXPECT_FALSE(w->Timer10->isActive());
}

TEST_F(ArticleWindow, AReadOnlyUserIsRefusedEditsAndTheBaseStaysUnchanged)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(10));
    // The file lists one other user, so the test's own user may read but not write. It has to be
    // there before the window opens.
    ASSERT_TRUE(database::WriteRightsFile(DirectoryPath(3) + database::RightsFileName,
                                          {{QStringLiteral("BOB"), {"RW", "RW", "RW", "RW", "RW"}}}));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->windowTitle().endsWith(startup::Text(498)));
    // Edit mode itself is open to a reader, and the lock tool is enabled too. The refusal comes
    // with the click on the lock, which is the step that leads to writing.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    ASSERT_TRUE(w->SSActiveToolBars1->tool("ID_LockBase")->enabled());
    testsupport::Ui().expectBox(startup::Text(6930));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_LockBase"));
    // The tool must not stay pressed after a refusal, or it would show a lock that does not exist.
    EXPECT_EQ(w->SSActiveToolBars1->tool("ID_LockBase")->state(), 0);
    w->close();
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // 3265 is DAO's "item not found in this collection". The table SettingsTable is absent, so the
    // refused lock left nothing behind in the base.
    EXPECT_EQ(dao::ErrorNumberOf([&] { base.TableDefs()[QStringLiteral("SettingsTable")]; }), 3265);
}

TEST_F(ArticleWindow, ABaseFileThatRefusesWritingOpensReadOnlyAndRefusesTheLock)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(10));
    // Some accounts can write to a file whatever its permissions say. The object reports when
    // permissions cannot be made to count, and the test is then skipped, as it would prove
    // nothing.
    testsupport::PermissionsEnforced enforced;
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    QFile::setPermissions(path, QFile::ReadOwner);
    // The rows are readable as usual. The limit shows up at the lock, with the same message as for
    // a user without the right.
    ListArtMatrix* w = Open(path); // no message: the base opens read-only
    ASSERT_TRUE(w);
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 10);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    testsupport::Ui().expectBox(startup::Text(6930));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_LockBase"));
    EXPECT_EQ(w->SSActiveToolBars1->tool("ID_LockBase")->state(), 0);
    EXPECT_FALSE(w->IsBaseLocked());
    w->close();
    // The write permission is given back after the window is closed, so that the file can be
    // replaced or removed later.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(ArticleWindow, MovesPastTheViewsEdgesRefillOrBeepAtTheEnds)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(60)));
    ASSERT_TRUE(w);
    Key(*w, Qt::Key_Right); // by reference: ART00001 .. ART00060
    ASSERT_EQ(w->ActiveIndexArticles, articles::KeyReference);
    w->Text1->setText(""); // back to the first records
    ASSERT_EQ(Cell(*w, 1, 3), "ART00001");
    w->F1BookART->setRow(1);
    // The beeps are counted from here, since the moves before may have caused some.
    const int beeps = testsupport::Ui().beeps();
    Key(*w, Qt::Key_Up); // row 1 shows the first record
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    w->F1BookART->setRow(50);
    // The view is filled up to the last record: with 50 rows ending at ART00060 it begins at
    // ART00011, and the cursor is on ART00051 in row 41.
    Key(*w, Qt::Key_Down);
    EXPECT_EQ(CurrentKey(*w), "ART00051");
    EXPECT_EQ(Cell(*w, 50, 3), "ART00060"); // the view now ends with the last record
    w->F1BookART->setRow(50);
    Key(*w, Qt::Key_Down);
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 2);
    EXPECT_EQ(CurrentKey(*w), "ART00060");
    // Page Down refills so that the view ends 45 records after its start, then beeps.
    Key(*w, Qt::Key_PageDown);
    EXPECT_EQ(Cell(*w, 1, 3), "ART00015");
    EXPECT_EQ(CurrentKey(*w), "ART00060");
    Key(*w, Qt::Key_PageDown);
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 3);
    EXPECT_EQ(CurrentKey(*w), "ART00060");
    // Up on row 1 refills from 25 records before (the first here); the cursor stays on the record above.
    w->F1BookART->setRow(1);
    // Row 1 holds ART00015. Going back 25 records would pass the beginning, so the view starts at
    // ART00001, and the cursor is on ART00014, the record above the one it left.
    Key(*w, Qt::Key_Up);
    EXPECT_EQ(Cell(*w, 1, 3), "ART00001");
    EXPECT_EQ(CurrentKey(*w), "ART00014");
}

TEST_F(ArticleWindow, AFullRightLocksTheBaseAfterTheQuestion)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(10));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    // Without a rights file the user may write, so a question comes up where a reader is refused.
    // The answer No must leave both the tool and the base as they were.
    testsupport::Ui().expectBox(startup::Text(3402), ui::vbNo);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_LockBase"));
    EXPECT_EQ(w->SSActiveToolBars1->tool("ID_LockBase")->state(), 0);
    EXPECT_FALSE(w->IsBaseLocked());
    testsupport::Ui().expectBox(startup::Text(3402), ui::vbYes);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_LockBase"));
    EXPECT_EQ(w->SSActiveToolBars1->tool("ID_LockBase")->state(), 1);
    EXPECT_TRUE(w->IsBaseLocked());
}

TEST_F(ArticleWindow, ASupplierBaseOfDirectoryNineShowsItsDiscounts)
{
    // The discount base of directory 9 and a discount-coded supplier base.
    database::CreateDiscountDatabase(DirectoryPath(9) + QStringLiteral("remises.rem"));
    {
        dao::Database discounts =
            dao::DBEngine::DefaultWorkspace().OpenDatabase(DirectoryPath(9) + QStringLiteral("remises.rem"));
        discounts.Execute("INSERT INTO Header (code_fab, DatabaseName) VALUES ('ABC', 'TARIF [0105]')");
        // F1 has a discount of 30 and F2 has no line. The two articles below belong to these
        // families and show both outcomes.
        discounts.Execute("INSERT INTO remises (code_fab, fampr, CurrentMonth) VALUES ('ABC', 'F1', 30)");
        discounts.Close();
    }
    const std::vector<Article> list{{"Câble rigide", "C1", "F1", "", "SUP", 100, 0},
                                    {"Gaine", "G1", "F2", "", "SUP", 10, 0}};
    // The result tests false when the base was created.
    ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(9), QStringLiteral("Tarif [0105].trb"),
                                                 {.discountHeader = true}));
    const QString path = DirectoryPath(9) + QStringLiteral("Tarif [0105].trb");
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // The type, the name and the supplier's code in this header are what links the base to the
        // discounts. The code is in small letters here and is still matched with ABC.
        base.Execute("UPDATE Header SET DatabaseType = 'CODE REMISE', DatabaseName = 'TARIF [0105]', "
                     "SupplierCode = 'abc'");
        for (const Article& a : list)
            base.Execute("INSERT INTO Articles (Description, Reference, Familly, Supplier, HardPrice, Currencies) "
                         "VALUES (?, ?, ?, ?, ?, 'EUR')",
                         {a.description, a.reference, a.family, a.supplier, a.price});
        base.Close();
    }
    ListArtMatrix* w = Open(path, 9);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Base().codeRemiseIsExternal);
    EXPECT_EQ(w->Base().codeFab, "ABC");
    EXPECT_TRUE(w->Image1[1]->isVisible()); // supplier base linked to the discounts
    EXPECT_EQ(w->Base().discountCodeDate, "20050101");
    w->F1BookART->setRow(1);
    // The handler is called directly so that the details are filled in at once. In normal use they
    // follow the cursor with a short delay.
    w->F1BookART_SelChange();
    EXPECT_EQ(w->ShowInfo[1]->text(), "C1");
    EXPECT_EQ(w->ShowTotal[1]->text(), "30,000 %");
    // The price of 100 less 30 % gives 70,00, shown with a decimal comma and the article's
    // currency.
    EXPECT_EQ(w->ShowTotal[2]->text(), "70,00 EUR");
    w->F1BookART->setRow(2);
    w->F1BookART_SelChange();
    EXPECT_EQ(w->ShowTotal[1]->text(), startup::Text(1591)); // family without discount
}

TEST_F(ArticleWindow, ViewSettingsFileIsNamedPerBaseAndDirectoryAndHeldOnScreen)
{
    // The base's name is written with a capital, followed by the directory's number in two digits,
    // so bases of the same name in two directories keep separate settings.
    EXPECT_EQ(articles::ViewSettingsPath("/x/catalogue.trb", 3),
              startup::G().UserSettingsFolder + "Catalogue - 03.Sts");
    const QString file = startup::G().UserSettingsFolder + "v.sts";
    struct Case {
        const char* content;
        int key, top, left, mode;
    };
    // The lines are sort key, top, left and mode. In the first case key 7 becomes 0, and 30000 is
    // held 1000 inside the screen: 11520 - 1000 = 10520 and 15360 - 1000 = 14360. Its edit mode 1
    // becomes 0, while mode 2 is kept below. A negative top becomes 0, and text that is no number
    // reads as 0.
    const Case cases[] = {
        {" 7\r\n 30000\r\n 30000\r\n 1\r\n", 0, 10520, 14360, 0},
        {" 4\r\n-5\r\n 200\r\n 2\r\n", 4, 0, 200, 2},
        {"x\r\n", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(file, c.content);
        const articles::ViewSettings s = articles::ReadViewSettings(file, 15360, 11520);
        EXPECT_EQ(s.sortKey, c.key) << c.content;
        EXPECT_EQ(s.top, c.top) << c.content;
        EXPECT_EQ(s.left, c.left) << c.content;
        EXPECT_EQ(s.mode, c.mode) << c.content;
    }
    // A missing file is no error and gives the default mode, which is the case when a base is
    // opened for the first time.
    EXPECT_EQ(articles::ReadViewSettings(file + "missing", 15360, 11520).mode, 0);
}

// A window kept at the screen's bottom right by its settings stands whole on the screen.
TEST_F(ArticleWindow, TheWindowStandsWholeOnTheScreen)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(3));
    // Far beyond the bottom right corner, so the window has to be moved back by its whole size,
    // not just until its corner is visible.
    testsupport::WriteFile(articles::ViewSettingsPath(path, 3), " 0\r\n 30000\r\n 30000\r\n 0\r\n");
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->F1BookART->setRow(1);
    w->F1BookART_SelChange();
    w->show();
    QCoreApplication::processEvents();
    // The available area leaves out the desktop's own bars, and the frame's geometry includes the
    // title bar and borders, so the check covers what the user really sees.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect whole = w->frameGeometry();
    EXPECT_TRUE(area.contains(whole)) << whole.x() << "," << whole.y() << " " << whole.width() << "x" << whole.height();
}

// The tools of the toolbar that do not fit and go to its extension, in order.
QStringList OverflowingTools(const ListArtMatrix& w)
{
    QStringList tools;
    // A tool in the extension still has a visible action, but its button on the bar is hidden.
    // Tools hidden by the window itself have an invisible action and are left out, as are
    // separators.
    for (const QToolBar* bar : w.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->isVisible() && !action->isSeparator())
                if (const QWidget* button = bar->widgetForAction(action); button && !button->isVisible())
                    tools << action->toolTip();
    return tools;
}

// The size the user gives the window stays while the window lays itself out again for
// another sort key, and so do the tools its toolbar's extension holds; a change of mode
// sizes the window for the mode.
TEST_F(ArticleWindow, TheWindowKeepsTheSizeTheUserGaveIt)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(60));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->show();
    QCoreApplication::processEvents();
    // Ten pixels above the minimum width, so the layout accepts the size, and yet narrower than
    // the window opened, so that some tools no longer fit. The height differs as well, to catch a
    // change in either direction.
    const QSize chosen(w->minimumSize().width() + 10, w->size().height() - 40);
    ASSERT_LT(chosen.width(), w->width());
    w->resize(chosen);
    QCoreApplication::processEvents();
    const QStringList overflowing = OverflowingTools(*w);
    EXPECT_FALSE(overflowing.isEmpty()) << "a narrow window puts tools in the extension";
    const int key = w->ActiveIndexArticles;
    // This button goes to another sort key, which makes the window lay itself out again. That is
    // the moment at which the chosen size could be lost.
    w->Command2->click();
    QCoreApplication::processEvents();
    EXPECT_NE(w->ActiveIndexArticles, key);
    EXPECT_EQ(w->size(), chosen);
    EXPECT_EQ(OverflowingTools(*w), overflowing);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Reduced"));
    EXPECT_NE(w->size(), chosen);
}

TEST_F(ArticleWindow, ReducedAndEditModesShowTheirColumnsAndAreKept)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(60));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    // A reference to the window's sheet and not a copy, so the checks below see the columns as
    // each change of mode leaves them.
    const sheet::Sheet& sheet = w->F1BookART->sheet();
    ASSERT_TRUE(tools.clickTool("ID_Reduced"));
    EXPECT_EQ(w->SharedModeEdit, articles::ReducedMode);
    // The tool of the current mode is shown pressed and cannot be clicked again.
    EXPECT_FALSE(tools.tool("ID_Reduced")->enabled());
    EXPECT_EQ(tools.tool("ID_Reduced")->state(), 1);
    // Reduced mode leaves the description in column 2 and hides the other columns.
    for (int col = 1; col <= 7; ++col)
        EXPECT_EQ(sheet.colHidden(col), col != 2) << col;
    EXPECT_TRUE(w->windowTitle() == "Catalogue.trb");

    // Edit mode: every column of a plain base, locked cells, the quantities hidden.
    ASSERT_TRUE(tools.clickTool("ID_EditMode"));
    EXPECT_TRUE(sheet.colHidden(1));
    for (int col = 2; col <= 13; ++col)
        EXPECT_FALSE(sheet.colHidden(col)) << col;
    EXPECT_TRUE(sheet.colHidden(14));        // no forced price in a plain base
    EXPECT_EQ(sheet.text(1, 3), "ART00005"); // the same rows
    // Column 8 holds the price, which for a generated article is its own number: ART00005 costs 5.
    EXPECT_EQ(sheet.number(1, 8), 5);
    EXPECT_EQ(sheet.format(1, 8).numberFormat, "0.000");
    EXPECT_TRUE(sheet.canEdit(1, 8)); // typed cells are saved

    // Closed in reduced mode, the window opens in it again; edit mode is never restored.
    ASSERT_TRUE(tools.clickTool("ID_Reduced"));
    w->close();
    // The mode comes from the settings file written by the close. The window left edit mode before
    // it was closed, so reduced mode is what was kept.
    ListArtMatrix* again = Open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->SharedModeEdit, articles::ReducedMode);
}

TEST_F(ArticleWindow, LanguageListOffersTheNamedLanguagesAndShowsTheChosenDescription)
{
    const auto makeExtended = [](const QString& name, bool namedLanguages) {
        EXPECT_FALSE(database::CreateArticleDatabase(DirectoryPath(3), name, {.extended = true}));
        const QString path = DirectoryPath(3) + name;
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        if (namedLanguages) {
            // Positions 88 and 90 name the first and the third language. The second, between them,
            // keeps its default name and so is not offered, which leaves a gap in the list.
            base.Execute("UPDATE XtendedFields SET FieldName = 'English' WHERE FieldPosition = 88");
            base.Execute("UPDATE XtendedFields SET FieldName = 'Deutsch' WHERE FieldPosition = 90");
        }
        base.Execute("INSERT INTO Articles (Description, Reference, Extend255Text01, Extend255Text03) "
                     "VALUES ('Coffret', 'COF', 'Box', 'Kasten')");
        base.Close();
        return path;
    };
    const QString path = makeExtended(QStringLiteral("Etendue.trb"), true);
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    toolbar::Tool* lang = w->SSActiveToolBars1->tool("ID_Lang");
    EXPECT_TRUE(lang->visible());
    // The first entry stands for the article's ordinary description. The others carry the
    // language's own number, so after 01 comes 03.
    EXPECT_EQ(lang->items(), QStringList({startup::Text(7796), "01 - English", "03 - Deutsch"}));
    EXPECT_EQ(Cell(*w, 1, 2), "Coffret");
    EXPECT_TRUE(w->Label3->isVisible());

    // Language 3 although language 2 has no entry; kept for the next opening.
    ASSERT_TRUE(w->SSActiveToolBars1->chooseComboEntry("ID_Lang", 2));
    EXPECT_EQ(w->DescriptionLanguage, 3);
    EXPECT_EQ(Cell(*w, 1, 2), "Kasten");
    w->close();
    w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DescriptionLanguage, 3);
    EXPECT_EQ(w->SSActiveToolBars1->tool("ID_Lang")->listIndex(), 2);
    EXPECT_EQ(Cell(*w, 1, 2), "Kasten");
    w->close();

    // Languages still named by default: no list.
    w = Open(makeExtended(QStringLiteral("Anonyme.trb"), false));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->SSActiveToolBars1->tool("ID_Lang")->visible());
    EXPECT_EQ(w->DescriptionLanguage, 0);
}

TEST_F(ArticleWindow, TransferBoxesKeepModeAndKindPictureFollowTheBaseKindAndTheSettingsFile)
{
    struct Case {
        const char* file;
        database::ArticleDatabaseSwitches switches;
        bool boxes, keepMode;
        int picture;
    };
    // Three kinds of base with their outcome: transfer boxes for an ordinary base, the keep-mode
    // list for a virtual one, neither for a price book. Each kind lights a picture of its own.
    const Case cases[] = {
        {"Catalogue.trb", {}, true, false, 0},
        {"Tarif.trb", {.priceBook = true}, false, false, 4},
        {"Virtuel.vdb", {.virtualBase = true}, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(3), c.file, c.switches));
        const QString path = DirectoryPath(3) + c.file;
        // Stored: keep mode 5 and both boxes checked.
        const QString settings = articles::ViewSettingsPath(path, 3);
        // The same settings are given to the three bases, so any difference comes from the kind of
        // base. The 5 is the keep mode and the two -1 stand for ticked boxes.
        testsupport::WriteFile(settings, " 0\r\n 0\r\n 0\r\n 0\r\n0\r\n5\r\n-1\r\n-1\r\n0\r\n");
        ListArtMatrix* w = Open(path);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->SSCheck3->isVisible(), c.boxes);
        // Where the boxes are hidden, the stored tick is not taken over, so a hidden box cannot
        // affect a transfer.
        EXPECT_EQ(w->SSCheck1->isChecked(), c.boxes);
        EXPECT_EQ(w->Combo2->isVisible(), c.keepMode);
        EXPECT_EQ(w->Command3->isVisible(), c.keepMode);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(w->Image1[std::size_t(i)]->isVisible(), i == c.picture) << i;
        EXPECT_FALSE(w->Label3->isVisible());
        if (c.keepMode) {
            EXPECT_EQ(w->Combo2->currentIndex(), 5);
            QTest::mouseClick(w->Command3, Qt::LeftButton);
            // Two clicks lead from entry 5 to entry 7, the last, and the next click starts over at
            // 0.
            QTest::mouseClick(w->Command3, Qt::LeftButton);
            EXPECT_EQ(w->Combo2->currentIndex(), 7);
            QTest::mouseClick(w->Command3, Qt::LeftButton);
            EXPECT_EQ(w->Combo2->currentIndex(), 0);
        } else if (c.boxes) {
            // One box is cleared and the other left ticked, so that the two settings cannot be
            // mixed up unnoticed when they are read back.
            w->SSCheck3->setChecked(false);
        }
        w->close();
        const articles::ViewSettings kept = articles::ReadViewSettings(settings, 15360, 11520);
        // A base without the keep-mode list writes the stored 5 back unchanged, while the virtual
        // base writes the 0 reached by clicking.
        EXPECT_EQ(kept.virtualMode, c.keepMode ? 0 : 5);
        EXPECT_FALSE(kept.withDocuments);
        EXPECT_EQ(kept.withWorkbooks, c.boxes);
    }
}

TEST_F(ArticleWindow, ScrollBarFollowsTheRowAndItsThumbTipLeadsToTheRecordReached)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(500)));
    ASSERT_TRUE(w);
    w->show();
    // Record 50 of 500: the bar stands near a tenth of its range, the rows stay.
    for (int i = 1; i < 50; ++i)
        Key(*w, Qt::Key_Down);
    // The bar's position is approximate, so three records either way are allowed. Row 1 must still
    // be the first record: moving within the loaded rows does not fetch others.
    EXPECT_NEAR(w->VScroll1->value(), 50, 3);
    EXPECT_EQ(Cell(*w, 1, 2), "CABLE 00005");
    EXPECT_EQ(w->F1BookART->Row(), 50);

    // Dragging the thumb to the end shows the last key in the tip only.
    w->VScroll1->setSliderDown(true);
    w->VScroll1->setSliderPosition(500);
    EXPECT_TRUE(w->Text4->isVisible());
    EXPECT_EQ(w->Text4->text(), "TUBE 00499");
    EXPECT_EQ(Cell(*w, 1, 2), "CABLE 00005");
    // Let go: the rows around it, the current row on that record.
    w->VScroll1->setSliderDown(false);
    EXPECT_FALSE(w->Text4->isVisible());
    EXPECT_EQ(CurrentKey(*w), "TUBE 00499");
    // The details of the article follow the cursor after a delay, so the check waits for up to two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->ShowInfo[0]->text() == "TUBE 00499"; }, 2000));
}

TEST_F(ArticleWindow, RefreshAfterOutsideAdditionsKeepsTheCurrentArticleInPlace)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(60));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->show();
    w->F1BookART->setRow(10);
    const QString current = CurrentKey(*w);
    // The distance of the current row from the top of the visible part. The refresh must keep it,
    // or the article would jump under the user's eyes.
    const int fromTop = w->F1BookART->Row() - w->F1BookART->TopRow();
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // Added over a second connection while the window is open. The description sorts before
        // CABLE 00005 and would take row 1 if the view simply started again at the first record.
        base.Execute("INSERT INTO Articles (Description, Reference) VALUES ('CABLE 00001A', 'NEW1')");
        base.Close();
    }
    w->RefreshTheScreen(true);
    // The loaded rows still begin with the same record. The new article lies above them and does
    // not push the others down.
    EXPECT_EQ(Cell(*w, 1, 2), "CABLE 00005");
    EXPECT_EQ(Cell(*w, 2, 2), "CABLE 00010");
    EXPECT_EQ(CurrentKey(*w), current);
    EXPECT_EQ(w->F1BookART->Row() - w->F1BookART->TopRow(), fromTop);
    EXPECT_EQ(w->ShowInfo[0]->text(), current);
}

TEST_F(ArticleWindow, ScreenshotOnAGeneratedBase)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(120)));
    ASSERT_TRUE(w);
    w->F1BookART->setRow(3);
    // Row 3 is selected with a quantity of 2 before the cursor moves on to row 5, so the window
    // shows a selected row and a different current one.
    Key(*w, Qt::Key_2, Qt::ControlModifier);
    w->F1BookART->setRow(5);
    w->F1BookART_SelChange();
    QCoreApplication::processEvents();
}

// The request tool runs the request window on the window's own base, which
// shows the rewritten articles once it is back.
TEST_F(ArticleWindow, TheRequestToolRewritesTheWindowsBase)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(10));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    int shown = 0;
    // Takes the place of the modal loop: the dialog is handed over and worked from here, so no
    // event loop waits for a user. A failed ASSERT leaves this lambda alone, and shown then stays
    // 0, which the check after the click reports.
    database::G().RunModal = [&](QDialog& dialog) {
        auto* requests = dynamic_cast<requests::ModifAuto*>(&dialog);
        ASSERT_TRUE(requests);
        ++shown;
        EXPECT_EQ(requests->Text1->text(), QStringLiteral("Catalogue.trb ; "));
        // The words of a request come from the program's text table, so the test builds its
        // request from the same entries instead of spelling them out.
        const auto word = [](int text) { return startup::Text(text).trimmed(); };
        // The condition "> -1" is met by the ten generated articles, so the request is expected to
        // give them all the unit kg.
        requests->Text2->setPlainText(word(5979) + " " + word(695) + " > -1 " + word(974) + " " + word(715) +
                                      " = \"kg\" ;");
        requests->Button[5]->click();
        requests->Command1->click();
        requests->Button[8]->click();
    };
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Request"));
    // The handler refers to local variables of this test and is taken away before they go out of
    // scope.
    database::G().RunModal = nullptr;
    EXPECT_EQ(shown, 1);
    w->close();
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::Recordset units =
        base.OpenRecordset("SELECT COUNT(*) FROM Articles WHERE Unit = 'kg'", {}, dao::dbOpenSnapshot);
    // Ten out of ten, counted in the file itself after the window has closed, so the change was
    // stored and not just shown.
    EXPECT_EQ(units(0).Value().toInt(), 10);
}

} // namespace
