/*
 * Drives the ModifAuto window over small article bases created in the test's home folder and reads
 * the bases back to see what a request changed. A test writes a request into Text2 and clicks
 * Button[5]; the click returns once the run has ended, so labels and prices can be checked at
 * once. The requests are put together from the words of the language table, so they follow its
 * language. SetUp points the shared startup globals at the home folder, and this has to happen
 * before a base or a window is made.
 */
#include "requests/ModifAuto.h"
#include "requests/Pickers.h"

#include "TestSupport.h"
#include "database/ArticleDatabase.h"
#include "database/Globals.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/RegistryServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using startup::Text;

// Trimmed because the callers add their own blanks around a word, and the checks on inserted text
// count those blanks exactly.
QString BaseRequestWord(int text)
{
    return Text(text).trimmed();
}

class ArticleBaseRequestTest : public ::testing::Test {
protected:
    // The dialog values are globals that outlive a test, so they are cleared here to keep one
    // test's answers from reaching the next.
    void SetUp() override
    {
        startup::Globals& g = startup::G();
        g.CurrentDatabaseDirectory = 1;
        g.DatabaseDirectories[1] = testsupport::Home();
        g.DialogValue8 = g.DialogValue9 = g.DialogValue1 = 0;
        g.DialogParam3.clear();
    }

    // A base of three articles priced 10, 20 and 30, from supplier "ACME" but the last.
    static QString MakeBase(const QString& name, bool supplierHeader)
    {
        database::ArticleDatabaseSwitches switches;
        switches.discountHeader = supplierHeader;
        // The function returns a true value on failure, hence EXPECT_FALSE.
        EXPECT_FALSE(database::CreateArticleDatabase(testsupport::Home(), name, switches));
        const QString path = testsupport::Home() + name;
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        // The supplier is stored in lower case while the requests ask for "ACME", so a match also
        // shows that case is ignored. Articles 1 and 2 match, article 3 does not.
        for (int i = 1; i <= 3; ++i)
            db.Execute("INSERT INTO Articles (Description, Supplier, HardPrice) VALUES (?, ?, ?)",
                       {QStringLiteral("Article %1").arg(i), i < 3 ? "acme" : "OTHER", 10.0 * i});
        db.Close();
        return path;
    }
    // Sorted by description, so the list follows the article numbers for the three articles of
    // MakeBase. With ten or more, "Article 10" would come before "Article 2".
    static QList<double> Prices(const QString& path)
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        dao::Recordset r = db.OpenRecordset("SELECT HardPrice FROM Articles ORDER BY Description", {},
                                            dao::dbOpenSnapshot);
        QList<double> prices;
        for (; !r.EOF_(); r.MoveNext())
            prices << r(0).Value().toDouble();
        db.Close();
        return prices;
    }
    // One complete statement whose condition picks the two "acme" articles; the assignment may
    // also be a bare action word such as the deletion.
    static QString Request(const QString& assignment)
    {
        return BaseRequestWord(5979) + ' ' + BaseRequestWord(656) + " = \"ACME\" " + BaseRequestWord(974) + ' ' + assignment + " ;";
    }
};

// The calling window's base is the target; matched records change and are
// signed, a protected supplier base keeps its prices, and a stop keeps every record.
TEST_F(ArticleBaseRequestTest, RunsOnTheCallingWindowsBase)
{
    const QString path = MakeBase("Mine.TRB", false);
    requests::ModifAuto window(nullptr, nullptr, path);
    EXPECT_EQ(window.Text1->text(), "Mine.TRB ; ");
    // Doubles the matched prices: 10 and 20 become 20 and 40, while the 30 of the other supplier
    // stays.
    window.Text2->setPlainText(Request(BaseRequestWord(695) + " = " + BaseRequestWord(695) + " * 2"));
    window.Button[5]->click();
    EXPECT_EQ(Prices(path), (QList<double>{20, 40, 30}));
    EXPECT_EQ(window.Label4[0]->text(), "2");
    EXPECT_EQ(window.Label3->text(), Text(6292));
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    dao::Recordset signedBy = db.OpenRecordset(
        "SELECT COUNT(*) FROM Articles WHERE LastUserInformation IS NOT NULL AND LastUserInformation <> ''", {},
        dao::dbOpenSnapshot);
    // Without a user name there is nothing to sign with, and the query does not count empty
    // signatures, so 0 is expected then.
    EXPECT_EQ(signedBy(0).Value().toInt(), startup::GetWindowsUserName().isEmpty() ? 0 : 2);
    db.Close();
    window.Command1->click();
    // isVisibleTo tells whether the frame would show if the window did. The window is not shown in
    // this test, so isVisible would be false in either case.
    EXPECT_TRUE(window.SSFrame1->isVisibleTo(&window));

    window.Text2->setPlainText(Request(BaseRequestWord(2323)));
    // The run keeps control until it ends, so the stop has to be queued beforehand. The timer
    // fires when the run first handles events, and Command1 acts as the stop button at that
    // moment.
    QTimer::singleShot(0, window.Command1, &QPushButton::click);
    window.Button[5]->click();
    EXPECT_EQ(window.Label3->text(), Text(5043));
    EXPECT_EQ(Prices(path), (QList<double>{20, 40, 30})) << "stopped: nothing deleted";

    // This time Command1 leaves the panel of the stopped run. The same request then goes through
    // to its end and deletes the two matched articles.
    window.Command1->click();
    window.Button[5]->click();
    EXPECT_EQ(Prices(path), (QList<double>{30}));
}

// Statements that bring a record back to its values as read leave it unwritten and unsigned.
TEST_F(ArticleBaseRequestTest, ARecordBroughtBackAsReadIsNotWritten)
{
    const QString path = MakeBase("Back.TRB", false);
    requests::ModifAuto window(nullptr, nullptr, path);
    const QString price = BaseRequestWord(695);
    // The second statement works on the result of the first: 10 becomes 20 and then 10 again, so
    // the record ends equal to what was read.
    window.Text2->setPlainText(Request(price + " = " + price + " * 2") + '\n' +
                               Request(price + " = " + price + " / 2"));
    window.Button[5]->click();
    EXPECT_EQ(Prices(path), (QList<double>{10, 20, 30}));
    // Both counters show 2 although nothing is written, so they cannot be taken as a number of
    // changed records.
    EXPECT_EQ(window.Label4[0]->text(), "2");
    EXPECT_EQ(window.Label4[1]->text(), "2");
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    // Stricter than a test for non-empty text: even an empty signature written to a record would
    // be counted.
    dao::Recordset signedBy = db.OpenRecordset("SELECT COUNT(*) FROM Articles WHERE LastUserInformation IS NOT NULL",
                                               {}, dao::dbOpenSnapshot);
    EXPECT_EQ(signedBy(0).Value().toInt(), 0);
    db.Close();
}

// A run over a large base draws its counters a few times a second, not at
// each refresh of them (every 15 records).
TEST_F(ArticleBaseRequestTest, ALongRunDrawsItsProgressAFewTimes)
{
    const QString path = MakeBase("Large.TRB", false);
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    // One transaction around the 29,997 inserts spares a commit for each row. With the three
    // articles of MakeBase the base holds 30,000 records, and 30,000 / 15 gives the 2,000
    // refreshes named below.
    workspace.BeginTrans();
    for (int i = 4; i <= 30000; ++i)
        db.Execute("INSERT INTO Articles (Description, Supplier, HardPrice) VALUES (?, ?, ?)",
                   {QStringLiteral("Article %1").arg(i), "OTHER", 1.0});
    workspace.CommitTrans();
    db.Close();
    requests::ModifAuto window(nullptr, nullptr, path);
    // A hidden widget gets no paint events, so without this the counter would stay at 0.
    window.show();
    const testsupport::PaintCounter drawn(window.Label5);
    const QString price = BaseRequestWord(695);
    window.Text2->setPlainText(Request(price + " = " + price + " * 2"));
    window.Button[5]->click();
    EXPECT_EQ(window.Label4[0]->text(), "2");
    // The lower bound guards against a run that shows no progress, which would pass the upper
    // bound.
    EXPECT_GT(drawn.count, 0);
    EXPECT_LT(drawn.count, 100) << "2,000 refreshes of the counters";
}

TEST_F(ArticleBaseRequestTest, ASupplierBaseKeepsItsPrices)
{
    // What sets this base apart from the others is its bracketed name and the supplier header
    // switched on; a request that assigns the price is refused for it.
    const QString path = MakeBase("[ACME1].TRB", true);
    requests::ModifAuto window(nullptr, nullptr, path);
    window.Text2->setPlainText(Request(BaseRequestWord(695) + " = 1"));
    testsupport::Ui().expectBox(Text(6926) + ' ' + path.toUpper() + ' ' + Text(1326));
    window.Button[5]->click();
    EXPECT_EQ(Prices(path), (QList<double>{10, 20, 30}));
    EXPECT_TRUE(window.SSFrame1->isVisibleTo(&window)) << "refused: the run panel never showed";

    // The same window and base accept an assignment to another field, so the refusal concerns the
    // price and not the base as a whole.
    window.Text2->setPlainText(Request(BaseRequestWord(715) + " = \"m\""));
    window.Button[5]->click();
    EXPECT_EQ(window.Label4[0]->text(), "2") << "other fields may change";
}

// Moving through a pick list inserts nothing; Enter inserts the highlighted word
// with its blanks and gives the request text back its buttons.
TEST_F(ArticleBaseRequestTest, PickListsInsertTheChosenWordOnly)
{
    requests::ModifAuto window(nullptr, nullptr, MakeBase("Mine.TRB", false));
    // The window must be on screen here, since isVisible on the lists is false as long as their
    // window is hidden.
    window.show();
    window.Text2->clear();
    window.Button[2]->click();
    ASSERT_TRUE(window.FieldsList->isVisible());
    // Running is blocked while a pick list is open; choosing a word must enable the button again.
    EXPECT_FALSE(window.Button[5]->isEnabled());
    QTest::keyClick(window.FieldsList, Qt::Key_Down);
    EXPECT_TRUE(window.Text2->toPlainText().isEmpty());
    QTest::keyClick(window.FieldsList, Qt::Key_Return);
    EXPECT_EQ(window.Text2->toPlainText(), ' ' + BaseRequestWord(704) + ' ');
    EXPECT_FALSE(window.FieldsList->isVisible());
    EXPECT_TRUE(window.Button[5]->isEnabled());

    window.Button[1]->click();
    // Escape closes the list and must leave the text as it was.
    QTest::keyClick(window.ConditionsList, Qt::Key_Escape);
    EXPECT_FALSE(window.ConditionsList->isVisible());
    EXPECT_EQ(window.Text2->toPlainText(), ' ' + BaseRequestWord(704) + ' ');
    window.Opers[4]->click();
    // The two blanks are expected: one ends the inserted field word, the other begins the operator
    // " = ".
    EXPECT_EQ(window.Text2->toPlainText(), ' ' + BaseRequestWord(704) + "  = ");
}

// Clicking a date field explains how a date is written; other fields, and a date
// field taken with Enter, insert the word alone.
TEST_F(ArticleBaseRequestTest, ADateFieldClickedTellsHowDatesAreWritten)
{
    requests::ModifAuto window(nullptr, nullptr, MakeBase("Mine.TRB", false));
    window.show();
    // Opens the fields list and clicks one entry as a user would. An ASSERT that fails in here
    // leaves this lambda only, and the test goes on after the call.
    const auto click = [&](int caption) {
        window.Text2->clear();
        window.Button[2]->click();
        const QList<QListWidgetItem*> found =
            window.FieldsList->findItems(' ' + BaseRequestWord(caption) + ' ', Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // An entry scrolled out of sight has a rectangle outside the viewport, and a click there
        // would miss it. The click goes to the viewport because that is the widget that receives
        // the mouse in an item view.
        window.FieldsList->scrollToItem(found.front());
        QTest::mouseClick(window.FieldsList->viewport(), Qt::LeftButton, {},
                          window.FieldsList->visualItemRect(found.front()).center());
        EXPECT_EQ(window.Text2->toPlainText(), ' ' + BaseRequestWord(caption) + ' ');
        EXPECT_FALSE(window.FieldsList->isVisible());
    };
    testsupport::Ui().expectBox(Text(5993) + '\n' + Text(5394) + "\n\n" + Text(1448));
    click(650);
    ASSERT_FALSE(testsupport::Ui().shownBoxes().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownBoxes().back().title, Text(1100));
    EXPECT_TRUE(BaseRequestWord(650).contains(Text(5490)) && BaseRequestWord(649).contains(Text(5490)));
    // Taken after the date note, so the later checks show that neither the price field nor Enter
    // adds a box.
    const qsizetype boxes = testsupport::Ui().shownBoxes().size();
    click(695);
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), boxes) << "a price field needs no note";

    window.Text2->clear();
    window.Button[2]->click();
    // Highlights the date field without the mouse, so that Enter is what inserts it.
    window.FieldsList->setCurrentItem(
        window.FieldsList->findItems(' ' + BaseRequestWord(649) + ' ', Qt::MatchExactly).front());
    QTest::keyClick(window.FieldsList, Qt::Key_Return);
    EXPECT_EQ(window.Text2->toPlainText(), ' ' + BaseRequestWord(649) + ' ');
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), boxes) << "Enter inserts without the note";
}

// The base picker answers the chosen bases in list order, whatever the order of
// the clicks; the run goes over each of them.
TEST_F(ArticleBaseRequestTest, TheBasePickerTargetsSeveralBases)
{
    const QString first = MakeBase("Alpha.TRB", false);
    const QString second = MakeBase("Beta.TRB", false);
    requests::ModifAuto window(nullptr, nullptr, first);
    // Plays the user inside the modal picker. The second base is selected before the first, to
    // show that the order of the clicks does not reach the result.
    database::G().RunModal = [](QDialog& dialog) {
        auto* picker = dynamic_cast<requests::GetMultiBases*>(&dialog);
        ASSERT_TRUE(picker);
        ASSERT_EQ(picker->List1->count(), 2);
        picker->List1->item(1)->setSelected(true);
        picker->List1->item(0)->setSelected(true);
        picker->Command1->click();
    };
    window.Button[0]->click();
    // The hook fits the picker alone and is removed before the run, where another dialog would
    // fail its cast.
    database::G().RunModal = nullptr;
    EXPECT_EQ(window.Text1->text(), "Alpha.TRB ; Beta.TRB ; ");
    window.Text2->setPlainText(Request(BaseRequestWord(695) + " = 7"));
    window.Button[5]->click();
    // Both bases must show the change, and in each the article of the other supplier keeps its 30.
    EXPECT_EQ(Prices(first), (QList<double>{7, 7, 30}));
    EXPECT_EQ(Prices(second), (QList<double>{7, 7, 30}));
}

} // namespace
