/*
 * Checks how a client is found by number and what the client list dialog does to the grid and the
 * tables. Each ClientListTest case drives the dialog's widgets, then reads back either the grid or
 * the Client and Quotation tables with SQL. Expected message boxes and file choices are queued on
 * Ui() before the click that brings them up, and the edit dialog is answered by a callback in
 * database::G().RunModal. The dialogs hand over their answers through startup::G(), so the tests
 * look there after a click.
 */
#include "ManagementFixture.h"

#include "database/Globals.h"
#include "management/ClientList.h"
#include "management/ExistingCustomer.h"
#include "management/QuotationData.h"
#include "platform/shell/Processes.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace management;
using testsupport::Home;
using testsupport::Ui;

// A typed number must match as a whole, but case and outer blanks do not count: "C" finds nothing,
// " c2 " finds C2.
TEST_F(ManagementTest, TypedNumbersFillTheFieldsOnlyForAKnownClient)
{
    // The contact starts with a civility in capitals, which must come out as "Monsieur" with
    // "Dupont" alone as the name.
    AddClient("C1", "Alpha", "1 rue Haute | 75001 | Paris", "MONSIEUR Dupont");
    AddClient("C2", "Beta", "Quai sans code", "Dupont Jean");

    ClientFields fields;
    // Filled beforehand, so that the checks can tell a field left alone from one that was emptied.
    fields.Client[7] = "kept postcode";
    fields.Client[8] = "kept town";
    EXPECT_FALSE(LookUpClient(db, "C9"));
    EXPECT_FALSE(LookUpClient(db, "C"));
    const auto beta = LookUpClient(db, " c2 ");
    ASSERT_TRUE(beta);
    FillClientFields(*beta, fields, false);
    EXPECT_EQ(fields.Client[0], "Beta");
    EXPECT_EQ(fields.Client[1], "Quai sans code");
    EXPECT_EQ(fields.Client[7], "kept postcode"); // an address without a bar leaves them
    EXPECT_EQ(fields.Client[8], "kept town");
    // "Dupont Jean" starts with no civility, so it stays whole as the name and the civility gets
    // text 4775.
    EXPECT_EQ(fields.Sex, startup::Text(4775));
    EXPECT_EQ(fields.Client[2], "Dupont Jean");
    // The false passed above keeps the number out of the fields; the call with true below puts C1
    // there.
    EXPECT_TRUE(fields.Client[6].isEmpty());

    // A chosen number takes the last client at or below it, number included.
    const auto chosen = LastClientAtOrBelow(db, "C1Z");
    // "C1Z" sorts after C1 and before C2, so C1 is the answer.
    ASSERT_TRUE(chosen);
    FillClientFields(*chosen, fields, true);
    EXPECT_EQ(fields.Client[6], "C1");
    EXPECT_EQ(fields.Client[8], "Paris");
    EXPECT_EQ(fields.Sex, "Monsieur");
    EXPECT_EQ(fields.Client[2], "Dupont");
}

// Clients whose order by number (B7, C1, C2) differs from their order by company (C2, B7, C1), so
// that a sort on either column shows.
class ClientListTest : public ManagementTest {
protected:
    void SetUp() override
    {
        ManagementTest::SetUp();
        AddClient("C1", "Zeta", "1 rue Haute | 75001 | Paris", "Monsieur Dupont");
        AddClient("C2", "Alpha", "", "");
        AddClient("B7", "Mid", "", "");
        // A client without a number is in the table, but the grid must leave it out.
        AddClient("", "Nameless");
    }
    void TearDown() override
    {
        // The callbacks hold references to local variables of a test, so none may outlive it in
        // this global.
        database::G().RunModal = nullptr;
        ManagementTest::TearDown();
    }
    // Gives the cells in the order shown, so one comparison checks both order and row count. A
    // cell needs an item, as item() is null for one never set.
    static QStringList GridColumn(const ClientList& list, int column)
    {
        QStringList values;
        for (int row = 0; row < list.TDBGrid1->rowCount(); ++row)
            values << list.TDBGrid1->item(row, column)->text();
        return values;
    }
};

TEST_F(ClientListTest, ListsSortsSearchesAndAnswersTheChosenNumber)
{
    ClientList list(db, true);
    EXPECT_EQ(startup::G().DialogParam1, "0"); // what the close box leaves
    EXPECT_EQ(GridColumn(list, 0), (QStringList{"B7", "C1", "C2"}));

    list.TDBGrid1->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(GridColumn(list, 1), (QStringList{"Alpha", "Mid", "Zeta"}));
    list.TDBGrid1->horizontalHeader()->sectionClicked(4); // telephone: nothing changes
    EXPECT_EQ(list.ClientSearchColumn, 1);

    // The heading click made company the search column, so "ze" finds Zeta, whatever the case.
    QTest::keyClicks(list.Text1, "ze");
    EXPECT_EQ(list.CurrentClient()->number, "C1");
    list.Text1->clear();
    // The quotation mark has to be matched as plain text: a bare "m" would find Mid, but no
    // company starts with "m after a quotation mark.
    QTest::keyClicks(list.Text1, "\"m");
    EXPECT_EQ(list.CurrentClient()->number, "C1"); // no match keeps the row

    list.TDBGrid1->setCurrentCell(0, 0);
    EXPECT_EQ(list.Text1->text(), "Alpha"); // the box follows the row in the search column
    // The letter replaces "Alpha" in the box instead of being added to it.
    QTest::keyClick(list.TDBGrid1, Qt::Key_M); // a letter typed in the grid searches on
    EXPECT_EQ(list.Text1->text(), "m");
    EXPECT_EQ(list.CurrentClient()->number, "B7");
    QTest::keyClick(list.TDBGrid1, Qt::Key_Return);
    EXPECT_EQ(startup::G().DialogParam1, "B7");
    EXPECT_EQ(list.result(), QDialog::Accepted);
}

TEST_F(ClientListTest, EditingRenumbersTheQuotationsAndRefusesATakenNumber)
{
    AddQuotation(45000.5, "C1", "Q1");
    AddQuotation(45001.5, "C2", "Q2");
    ClientList list(db, true);
    list.TDBGrid1->setCurrentCell(1, 0); // C1
    // Stays empty if the edit dialog never comes up, so the check after the click also proves that
    // the callback ran.
    QString shownCivility;
    // Plays the user while the dialog would be open. The cast to a reference throws if some other
    // dialog is shown.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& edit = dynamic_cast<GetNewClient&>(dialog);
        shownCivility = edit.Sex->currentText();
        EXPECT_EQ(edit.Client[8]->text(), "Paris");
        edit.Client[6]->setText("C2");
        Ui().expectBox(startup::Text(7594));
        edit.Command1->click(); // C2 exists: refused, the dialog stays
        EXPECT_EQ(startup::G().DialogReply, "");
        edit.Client[6]->setText(" C5 ");
        edit.Client[0]->setText("Zeta SA");
        edit.Command1->click();
    };
    list.Command5->click();
    EXPECT_EQ(shownCivility, "Monsieur");
    // Q1 follows its client from C1 to C5, stored without the blanks typed around it; Q2 belongs
    // to C2 and stays.
    EXPECT_EQ(Column("SELECT [QUO-ClientNumber] FROM Quotation ORDER BY [QUO-QuotationNumber]"),
              (QStringList{"C5", "C2"}));
    // The dialog shows the town in a box of its own, yet the address is stored joined by bars as
    // before.
    EXPECT_EQ(Column("SELECT [CLI-Number] || '=' || [CLI-Company] || '=' || [CLI-Address] FROM Client "
                     "WHERE [CLI-Number] = 'C5'"),
              QStringList{"C5=Zeta SA=1 rue Haute | 75001 | Paris"});
    EXPECT_EQ(list.CurrentClient()->number, "C5"); // the list shows the edit at once

    // A new client renumbers nothing; an empty number is refused.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& edit = dynamic_cast<GetNewClient&>(dialog);
        EXPECT_TRUE(edit.IsNewClient);
        // The number is still empty at the first click; the dialog stays open and takes C2B at the
        // second.
        Ui().expectBox(startup::Text(4228));
        edit.Command1->click();
        edit.Client[6]->setText("C2B");
        edit.Command1->click();
    };
    list.Command4->click();
    EXPECT_EQ(GridColumn(list, 0), (QStringList{"B7", "C2", "C2B", "C5"}));
    EXPECT_EQ(Column("SELECT [QUO-ClientNumber] FROM Quotation ORDER BY [QUO-QuotationNumber]"),
              (QStringList{"C5", "C2"}));
}

TEST_F(ClientListTest, AClientInUseIsNotDeletedAndAnEmptyListHasNothingToEdit)
{
    AddQuotation(45000.5, "C1", "Q1");
    // Leaves C1 as the one numbered client, so the delete button acts on it without a row being
    // picked.
    db.Execute("DELETE FROM Client WHERE [CLI-Number] IN ('B7', 'C2')");
    ClientList list(db, true);
    Ui().expectBox(startup::Text(9856));
    list.Command3->click();
    EXPECT_EQ(GridColumn(list, 0), QStringList{"C1"});

    db.Execute("DELETE FROM Quotation");
    // With its quotation gone the client may be deleted, but only after a question that names it.
    Ui().expectBox(startup::Text(2648) + " C1 ?", ui::vbYes);
    list.Command3->click();
    EXPECT_EQ(list.TDBGrid1->rowCount(), 0);
    Ui().expectBox(startup::Text(4121) + " " + startup::Text(4916));
    list.Command5->click();

    ClientList readOnly(db, false);
    // A list built with false cannot delete, add, edit or import; export stays available.
    for (QPushButton* button : {readOnly.Command3, readOnly.Command4, readOnly.Command5, readOnly.Command7})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(readOnly.Command8->isEnabled());
}

TEST_F(ClientListTest, ExportedWorkbookIsOpenedAndImportsBack)
{
    // A script takes the place of the desktop opener and logs the path it is given, so the log
    // file shows that the export was opened.
    const QString opener = Home() + "opener.sh";
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ZERADERU_HOME/opened.log\"\n");
    // Closing writes the buffered text to disk, and the script needs its execute permission before
    // the opener can be started.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    shell::SetDesktopOpener(opener);

    ClientList list(db, true);
    list.Command8->click();
    shell::SetDesktopOpener({});
    const QString exported = startup::G().TempFolder + ClientWorkbookFileName;
    sheet::Workbook book;
    book.read(exported);
    const sheet::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.text(1, 1), startup::Text(7303));
    // Row 1 has the headings and the clients follow by number, so C1 is in row 3; its address is
    // split at the bars over columns 3 to 5.
    EXPECT_EQ(s.text(3, 3), "1 rue Haute");
    EXPECT_EQ(s.text(3, 4), "75001");
    EXPECT_EQ(s.text(3, 5), "Paris");
    EXPECT_EQ(s.text(3, 6), "Monsieur Dupont");
    EXPECT_EQ(s.format(1, 1).fill.foreground, 12640511u);
    // The opener is a separate process and may write its log after the click has returned, hence
    // the polling.
    QTRY_VERIFY(QFile::exists(Home() + "opened.log"));

    // Edited outside: a lower-case number updates its client, a new one is added, an empty
    // one is skipped.
    sheet::Workbook edited;
    edited.copyFrom(book);
    sheet::Sheet& e = edited.sheet(1);
    e.setText(3, 1, "c1");
    e.setText(3, 2, "Zeta Group");
    e.setText(5, 1, "d4");
    e.setText(5, 2, "Delta");
    e.setText(6, 2, "No number");
    const QString file = Home() + "clients.xlsx";
    edited.write(file, sheet::FileFormat::Xlsx);

    // Queued in the order they come: the file choice, the question answered with yes, the report.
    Ui().expectOpenFiles({file}).expectBox(startup::Text(7597), ui::vbYes).expectBox(startup::Text(7599));
    list.Command7->click();
    // 1 counts the new client D4; 3 counts B7, C1 and C2, already known, though only C1 was
    // changed.
    EXPECT_TRUE(Ui().shownBoxes().last().prompt.startsWith("1 " + startup::Text(7599) + "\n\n3 "));
    EXPECT_EQ(Column("SELECT [CLI-Number] || '=' || [CLI-Company] FROM Client WHERE [CLI-Number] <> '' "
                     "ORDER BY [CLI-Number]"),
              (QStringList{"B7=Mid", "C1=Zeta Group", "C2=Alpha", "D4=Delta"}));
    EXPECT_EQ(GridColumn(list, 0), (QStringList{"B7", "C1", "C2", "D4"}));

    // Headings of another language: refused, nothing changes.
    e.setText(1, 2, "Company");
    edited.write(file, sheet::FileFormat::Xlsx);
    Ui().expectOpenFiles({file}).expectBox(startup::Text(7595));
    list.Command7->click();
    EXPECT_EQ(GridColumn(list, 0).size(), 4);
}

// The stale reply shows that building the dialog clears the answer of an earlier one. The third
// button's answer is the empty string, the same as no answer yet.
TEST(ExistingCustomerDialog, EachButtonAnswersItsWord)
{
    const QStringList replies{"USEDATABASE", "UPDATEDATABASE", ""};
    for (int i = 0; i < 3; ++i) {
        startup::G().DialogReply = "stale";
        ExistingCustomer dialog;
        EXPECT_EQ(startup::G().DialogReply, "");
        dialog.Command1[size_t(i)]->click();
        EXPECT_EQ(startup::G().DialogReply, replies[i]);
    }
}
