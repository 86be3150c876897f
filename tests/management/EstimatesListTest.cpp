/*
 * Checks the quotation list from its client text and layout file up to the whole dialog. The
 * dialog loads its rows from a timer after it is built, so most tests call Start to run the event
 * loop before they read the sheet with Column. Heading clicks and combo box choices then query the
 * quotations again. The picked file or the word "CANCELED" comes out in startup::G().DialogParam8,
 * and the layout passes from one list to the next through the user settings folder.
 */
#include "ManagementFixture.h"

#include "database/Globals.h"
#include "management/EstimatesList.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "startup/TextFiles.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace management;
using testsupport::Home;
using testsupport::Ui;

TEST(EstimatesListTexts, ClientColumnJoinsTheDetailsThatAreThere)
{
    struct Case {
        QString number, company, contact, address, shown;
    };
    // Long enough to be cut: the shown text is 5 characters up to the bracket, 247 of the company
    // and the closing bracket, 253 in all.
    const QString longCompany(300, 'x');
    // What stands before the first bar is the street and is not shown: "1 rue Haute" alone adds
    // nothing, "rue Haute | Paris " adds Paris. Empty parts leave no dash, and no brackets appear
    // when there are no details.
    for (const Case& c : {
             Case{"", "", "", "", ""},
             Case{"C1", "", "", "", "C1"},
             Case{"C1", " Alpha ", "Monsieur Dupont", "1 rue Haute | 75001 | Paris",
                  "C1 (Alpha - Monsieur Dupont - 75001 Paris)"},
             Case{"C1", "", "", "1 rue Haute", "C1"},
             Case{"C1", "Alpha", "", " |  | ", "C1 (Alpha)"},
             Case{"C1", "", "Dupont", "rue | 75001 | ", "C1 (Dupont - 75001)"},
             Case{"C1", "", "", "rue Haute | Paris ", "C1 (Paris)"},
             Case{"C12", longCompany, "", "", "C12 (" + QString(247, 'x') + ")"},
         })
        EXPECT_EQ(EstimateClientText(c.number, c.company, c.contact, c.address), c.shown) << qPrintable(c.shown);
}

TEST(EstimatesListLayout, TheFileKeepsWidthsFiltersAndOrder)
{
    const QString path = Home() + "FastOpen.INI";
    // Read before the test has written the file, which gives the built-in layout.
    const EstimatesLayout defaults = ReadEstimatesLayout(path);
    EXPECT_EQ(defaults.widths, (std::array<int, 8>{4200, 8200, 4200, 9000, 7000, 7000, 7000, 20000}));
    EXPECT_EQ(defaults.sortColumn, 1);

    // Line 4 out of range, line 5 unreadable (takes line 4's 100, also out of range), sort column 9.
    ASSERT_TRUE(startup::WriteTextLines(
        path, {" 300 ", "5000", "6000", "100", "wide", "7100", "7200", "25000", "Bureau", "", "Anne", "9", "1"}));
    const EstimatesLayout read = ReadEstimatesLayout(path);
    // A width out of range gets a replacement that need not be the built-in one: the fourth
    // becomes 8500, where a missing file gives 9000. The fifth becomes 7000, and 25000 is brought
    // to 20000.
    EXPECT_EQ(read.widths, (std::array<int, 8>{300, 5000, 6000, 8500, 7000, 7100, 7200, 20000}));
    EXPECT_EQ(read.filters.projectKind, "Bureau");
    EXPECT_EQ(read.filters.whoQuotes, "Anne");
    // There are eight columns, so 9 falls back to the first.
    EXPECT_EQ(read.sortColumn, 1);
    EXPECT_FALSE(read.descending);

    EstimatesLayout written = read;
    written.sortColumn = 4;
    written.descending = true;
    ASSERT_TRUE(WriteEstimatesLayout(path, written));
    // Eight widths, three filters, the sort column and the direction make 13 lines, as in the file
    // written by hand above.
    EXPECT_EQ(startup::ReadTextLines(path)->size(), 13);
    const EstimatesLayout again = ReadEstimatesLayout(path);
    EXPECT_EQ(again.widths, written.widths);
    EXPECT_EQ(again.sortColumn, 4);
    EXPECT_TRUE(again.descending);
}

// Three quotations that differ in what they have: Q-2 has a known client and an existing file,
// Q-10 no client and a path to a file that is not there, Q-1 a client number absent from the table
// and no path.
class EstimatesListTest : public ManagementTest {
protected:
    void SetUp() override
    {
        ManagementTest::SetUp();
        AddOfficeFields();
        AddListEntry("ProjectKind", 1, "Bureau");
        AddListEntry("ProjectKind", 2, "Atelier");
        AddListEntry("WhoManage", 1, "Marc");
        AddListEntry("WhoQuote", 1, "Anne");
        AddListEntry("WhoQuote", 2, "Paul");
        AddClient("C1", "Alpha", "1 rue Haute | 75001 | Paris", "Monsieur Dupont");
        estimate = Home() + "jobs/Ecole.dvz";
        QDir().mkpath(Home() + "jobs");
        QFile file(estimate);
        // Opening for writing creates the file, and an empty one is enough here.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        AddQuotation(45000.25, "C1", "Q-2", "Ecole", 1, 2, estimate);
        AddQuotation(45001.5, "", "Q-10", "Atelier Nord", 2, 1, Home() + "jobs/Moved.dvz");
        AddQuotation(45002.75, "C9", "Q-1", "Mairie", 1, 1, "");
        startup::G().UserSettingsFolder = Home() + "settings/";
        QDir().mkpath(startup::G().UserSettingsFolder);
        // The blanks are there to check that the list trims the path before opening the base.
        startup::G().ManagementDatabaseFile = " " + path + " ";
    }
    // Hides the fixture's function of the same name, calls it for the basic fields and adds the
    // office fields by key. Keys must differ, or the update would change several rows. The kind
    // and quotes numbers are those given to AddListEntry.
    void AddQuotation(double key, const QString& client, const QString& number, const QString& title, int kind,
                      int quotes, const QString& file)
    {
        ManagementTest::AddQuotation(key, client, number, title);
        db.Execute("UPDATE Quotation SET [QUO-ProjectKindNumber] = ?, [QUO-LastQuoteNumber] = ?, "
                   "[QUO-LastManageNumber] = 1, [FilePath] = ? WHERE [QUO-VirtualNumber] = ?",
                   {kind, quotes, file, key});
    }
    // Waits for at most five seconds. Started() also becomes true when the list gives up after a
    // message, so the tests with an unusable base wait here too.
    static void Start(EstimatesList& list)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.Started(); }, 5000));
    }
    static QStringList Column(const EstimatesList& list, int col)
    {
        QStringList values;
        const sheet::Sheet& s = list.F1Book1->sheet();
        for (int row = 1; row <= s.rowCount(); ++row)
            values << s.text(row, col);
        return values;
    }
    // The signal carries no column, so the selection must be set before it is emitted. The new
    // order is in the sheet on return, unless the list is long.
    static void ClickHeading(EstimatesList& list, int col)
    {
        list.F1Book1->sheet().setSelection(sheet::Range::cols(col, col));
        Q_EMIT list.F1Book1->SelChange();
    }
    QString estimate;
};

TEST_F(EstimatesListTest, ListsSortsAndFiltersTheQuotations)
{
    EstimatesList list;
    Start(list);
    EXPECT_EQ(list.Label1[0]->text(), startup::Text(7709)); // no NamingTable: the program's names
    // The list starts in the order of column 1, the date, which is the order of the keys.
    EXPECT_EQ(Column(list, 3), (QStringList{"Q-2", "Q-10", "Q-1"}));
    // C9 is not in the Client table, so its number stands alone.
    EXPECT_EQ(Column(list, 2), (QStringList{"C1 (Alpha - Monsieur Dupont - 75001 Paris)", "", "C9"}));
    EXPECT_EQ(Column(list, 5), (QStringList{"Bureau", "Atelier", "Bureau"}));
    EXPECT_EQ(Column(list, 7), (QStringList{"Paul", "Anne", "Anne"}));
    // The key is a date counted in days: 45000 is 15 March 2023 and .25 is a quarter of a day, six
    // o'clock.
    EXPECT_EQ(list.F1Book1->sheet().text(1, 1), "15/03/23 06:00:00");

    ClickHeading(list, 3);
    // Numbers sort as text, so Q-10 comes before Q-2. A second click on the same heading turns the
    // order round.
    EXPECT_EQ(Column(list, 3), (QStringList{"Q-1", "Q-10", "Q-2"}));
    EXPECT_TRUE(list.F1Book1->sheet().colHeading(3).endsWith(" >>\n"));
    ClickHeading(list, 3);
    EXPECT_EQ(Column(list, 3), (QStringList{"Q-2", "Q-10", "Q-1"}));
    EXPECT_TRUE(list.F1Book1->sheet().colHeading(3).endsWith(" <<\n"));
    ClickHeading(list, 4);
    // Another heading keeps the direction in force, here descending.
    EXPECT_EQ(Column(list, 4), (QStringList{"Mairie", "Ecole", "Atelier Nord"}));

    list.Combo3->setCurrentText("Bureau");
    // The filtered rows keep the order by title, descending: Mairie, then Ecole.
    EXPECT_EQ(Column(list, 3), (QStringList{"Q-1", "Q-2"}));
    list.Combo1->setCurrentText("Paul");
    EXPECT_EQ(Column(list, 3), QStringList{"Q-2"});
    list.Combo2->setCurrentIndex(0);
    // Paul is still chosen in Combo1, and the one Atelier quotation, Q-10, is Anne's.
    list.Combo3->setCurrentText("Atelier"); // nobody: one empty row, no message
    EXPECT_EQ(Column(list, 3), QStringList{""});
}

TEST_F(EstimatesListTest, AQuotationRecordedElsewhereWhileTheListShowsComesWithTheNextSort)
{
    EstimatesList list;
    Start(list);
    dao::Database other = dao::DBEngine::CreateWorkspace("other").OpenDatabase(path);
    // Gives no client, kind or file, and the row must be listed all the same.
    other.Execute("INSERT INTO Quotation ([QUO-VirtualNumber], [QUO-QuotationNumber], [QUO-StoredState]) "
                  "VALUES (45003, 'Q-3', 1)");
    other.Close();
    // The sort reads the base again rather than reordering the rows it has, which is how Q-3 gets
    // in.
    ClickHeading(list, 3);
    EXPECT_EQ(Column(list, 3), (QStringList{"Q-1", "Q-10", "Q-2", "Q-3"}));
}

TEST_F(EstimatesListTest, OpensTheFileOfThePickedQuotationAndKeepsItsLayout)
{
    {
        // This list is gone before the next is built, so what the second one shows can only come
        // from the saved layout.
        EstimatesList list;
        Start(list);
        list.F1Book1->sheet().setColWidth(4, 4, 12345);
        ClickHeading(list, 3);
        list.Combo1->setCurrentText("Anne");
        EXPECT_EQ(Column(list, 3), (QStringList{"Q-1", "Q-10"}));

        // Row 1 is Q-1, which has no path; row 2 is Q-10, whose file is missing. Each gets its own
        // message, and neither changes the answer from "CANCELED".
        list.F1Book1->setRow(1);
        Ui().expectBox(startup::Text(7879));
        list.Command1->click();
        list.F1Book1->setRow(2);
        Ui().expectBox(startup::Text(7880));
        list.Command1->click();
        EXPECT_TRUE(Ui().shownBoxes().last().prompt.endsWith(Home() + "jobs/Moved.dvz"));
        EXPECT_EQ(startup::G().DialogParam8, "CANCELED");
        // Lifting the filter brings Q-2 back as row 3, the one whose file exists.
        list.Combo1->setCurrentIndex(0);
        list.F1Book1->setRow(3);
        list.Command1->click();
        EXPECT_EQ(startup::G().DialogParam8, estimate);
    }
    EstimatesList again;
    Start(again);
    EXPECT_EQ(again.F1Book1->sheet().colWidthSetting(4), 12345);
    EXPECT_EQ(again.SortColumn(), 3);
    EXPECT_EQ(again.Combo1->currentIndex(), 0);
    EXPECT_EQ(Column(again, 3), (QStringList{"Q-1", "Q-10", "Q-2"}));
    startup::G().DialogParam8.clear(); // as a search leaves it
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_EQ(startup::G().DialogParam8, "CANCELED");
}

TEST_F(EstimatesListTest, ABaseWithoutTheOfficeFieldsOrQuotationsClosesTheList)
{
    db.Execute("DELETE FROM Quotation");
    {
        Ui().expectBox(startup::Text(4917));
        EstimatesList list;
        Start(list);
        // Without quotations the answer stays empty, whereas a base without the office fields
        // answers "CANCELED".
        EXPECT_EQ(startup::G().DialogParam8, "");
    }
    const QString bare = Home() + "office/Bare.TRC";
    // A newly created base lacks the fields that SetUp adds with AddOfficeFields.
    database::CreateManagementDatabase(bare);
    startup::G().ManagementDatabaseFile = bare;
    Ui().expectBox(startup::Text(8101));
    EstimatesList list;
    Start(list);
    EXPECT_EQ(startup::G().DialogParam8, "CANCELED");
}

// A long list shows its first rows before reading the others; a new order or a search
// meanwhile never mixes the two queries.
TEST_F(EstimatesListTest, ALongListShowsItsFirstRowsThenTheOthers)
{
    // These keys are above the three of SetUp, so by date Q-2 stays first and L-249 comes last.
    // The zeros in front make text order agree with number order.
    for (int n = 0; n < 250; ++n)
        AddQuotation(46000 + n, "C1", QString("L-%1").arg(n, 3, 10, QChar('0')), "Long", 1, 1, "");
    EstimatesList list;
    // Calling the handler by hand shows the first rows before the event loop can read the others,
    // which Start would let happen.
    list.Timer1->stop();
    list.Timer1_Timer();
    const int all = 253;
    const sheet::Sheet& s = list.F1Book1->sheet();
    ASSERT_GT(s.rowCount(), 0);
    EXPECT_LT(s.rowCount(), all);
    EXPECT_EQ(s.text(1, 3), "Q-2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.rowCount() == all; }, 5000));
    EXPECT_EQ(s.text(all, 3), "L-249");

    // A heading clicked before the others show: one list, in the new order.
    ClickHeading(list, 3);
    // No event is handled between the two clicks, so the first query still has rows to read when
    // the second begins.
    ClickHeading(list, 3); // descending
    // Time for the rest to arrive, and for rows of the dropped query to show up if they were still
    // being read; the count and the duplicate check would catch them.
    QTest::qWait(50);
    QStringList numbers = Column(list, 3);
    EXPECT_EQ(numbers.size(), all);
    // Descending text order puts the Q numbers before the L numbers.
    EXPECT_EQ(numbers.first(), "Q-2");
    EXPECT_EQ(numbers.last(), "L-000");
    // Returns how many entries it removed and changes the list, so it comes after the other
    // checks.
    EXPECT_EQ(numbers.removeDuplicates(), 0);

    // The search reads the whole list.
    int searched = 0;
    list.setSearch([&](sheet::SheetView& view) { searched = view.sheet().rowCount(); });
    // The new order leaves the list with its first rows only, so Command4 has to read the others
    // before it calls the search.
    ClickHeading(list, 4);
    list.Command4->click();
    EXPECT_EQ(searched, all);
}
