/*
 * Drives the simple management window of an estimate and checks what it leaves in the estimate's
 * record, its two workbooks and the client database. A RunModal hook stands in for the modal loop:
 * it types and clicks while the command that opened the window is still running. Message boxes
 * must be queued with expectBox before the click that raises them.
 */
#include "EstimateFilesFixture.h"

#include "database/ManagementDatabase.h"
#include "management/ClientBook.h"
#include "management/SimpleManage.h"
#include "platform/sheet/Workbook.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace mainwindowtest;
using testsupport::Ui;

namespace {

// Simple management mode: the management tool shows the simple window on the estimate.
class SimpleManagement : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        QDir().mkpath(testsupport::Home() + "office");
        base = testsupport::Home() + "office/Clients.TRC";
        database::CreateManagementDatabase(base);
        // The flag reads as off, yet the tests below expect the tool to be enabled and to open the
        // simple window while it is set.
        startup::G().ManagementDisabled = true;
        startup::G().ManagementDatabaseFile = base;
    }

    // The tool clicked; `use` drives the window once it has loaded. True when it closed accepted.
    bool OpenSimpleWindow(const std::function<void(management::SimpleManage&)>& use)
    {
        bool accepted = false;
        database::G().RunModal = [&](QDialog& dialog) {
            auto* window = dynamic_cast<management::SimpleManage*>(&dialog);
            ASSERT_NE(window, nullptr);
            window->show();
            QTRY_VERIFY(window->Loaded());
            use(*window);
            // Hidden alone would also fit a cancelled window, so the result must be Accepted too.
            accepted = !window->isVisible() && window->result() == QDialog::Accepted;
        };
        EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Gestiondesdevis..."));
        // The hook refers to locals of this function and must be gone before they are.
        database::G().RunModal = nullptr;
        return accepted;
    }
    static void Type(QLineEdit* box, const QString& text)
    {
        // Clearing first keeps prefilled text out of the result; the key events then pass through
        // the box's own key handling, which setText would skip.
        box->clear();
        QTest::keyClicks(box, text);
    }
    static void Type(QPlainTextEdit* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }
    QVariant EstimateField(const estimatewindow::Poste& window, const char* field) const
    {
        dao::Recordset r = window.WPRObject.OpenRecordset(
            QStringLiteral("SELECT [%1] FROM ManagementQuotationTable").arg(QLatin1String(field)), {},
            dao::dbOpenSnapshot);
        // An estimate without a record gives an invalid QVariant, whose isNull is true, so a null
        // check does not tell a missing record from an empty field.
        return r.EOF_() ? QVariant() : r(0).Value();
    }
    QString Named(estimatewindow::Poste& window, int book, int label) const
    {
        // The defined name is text 7085 followed by the label, with underscores for spaces. What
        // comes back is the definition, so a text value keeps its double quotes.
        QString name = startup::Text(7085) + startup::Text(label);
        name.replace(' ', '_');
        return window.Workbooks[std::size_t(book)]->nameDefinition(name);
    }

    QString base;
};

// Client and header typed and kept: the estimate's record, the client in the client
// database, the names in both workbooks; opened again, the window shows them.
TEST_F(SimpleManagement, TheWindowKeepsClientAndHeaderInTheEstimate)
{
    estimatewindow::Poste& window = OpenWindowIn(Database(), "M");
    // Cleared so that the check after the window passes only if the flag has been set again.
    window.NeedToSave = false;
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Gestiondesdevis...")->enabled());
    const bool accepted = OpenSimpleWindow([&](management::SimpleManage& w) {
        EXPECT_TRUE(w.Client[6]->text().isEmpty());
        // Three keys are kept and upper-cased, while the comma is refused with one beep: "c-1,"
        // becomes "C-1".
        QTest::keyClicks(w.Client[6], "c-1,");
        EXPECT_EQ(w.Client[6]->text(), "C-1");
        EXPECT_EQ(Ui().beeps(), 1);
        // The double quotes typed here are stored as single quotes, in the estimate and in the
        // client database alike.
        Type(w.Client0, "Durand \"et fils\"");
        w.Sex->setCurrentIndex(w.Sex->findText(startup::Text(4549)));
        Type(w.Client[2], "Paul Durand");
        Type(w.Client[1], "1 rue Haute");
        Type(w.Client[7], "75001");
        Type(w.Client[8], "Paris");
        Type(w.Devis2, "Q-12");
        Type(w.Devis0, "Ecole des Tilleuls");
        QTest::mouseClick(w.Command1, Qt::LeftButton);
    });
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_TRUE(window.NeedToSave);
    EXPECT_EQ(EstimateField(window, "QUO-ClientNumber").toString(), "C-1");
    EXPECT_EQ(EstimateField(window, "QUO-Company").toString(), "Durand 'et fils'");
    EXPECT_EQ(EstimateField(window, "QUO-Contact").toString(), startup::Text(4549) + " Paul Durand");
    // Street, postcode and town come from three boxes and are joined with " | ".
    EXPECT_EQ(EstimateField(window, "QUO-Address").toString(), "1 rue Haute | 75001 | Paris");
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), base);
    EXPECT_EQ(EstimateField(window, "QUO-VirtualNumber").toDouble(), 1);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        const std::optional<management::ClientRecord> client = management::LookUpClient(db, "C-1");
        ASSERT_TRUE(client);
        EXPECT_EQ(client->company, "Durand 'et fils'");
    }
    for (const int book : {0, 1}) {
        EXPECT_EQ(Named(window, book, 5085), "\"Q-12\"");
        EXPECT_EQ(Named(window, book, 6715), "\"Paris\"");
    }

    // Opened again: the stored client and header, unchanged, close without a question.
    window.NeedToSave = false;
    EXPECT_TRUE(OpenSimpleWindow([&](management::SimpleManage& w) {
        EXPECT_EQ(w.Client[6]->text(), "C-1");
        EXPECT_EQ(w.Client0->toPlainText(), "Durand 'et fils'");
        // The stored contact is split again: the title goes back to the list and the rest to the
        // name box.
        EXPECT_EQ(w.Sex->currentText(), startup::Text(4549));
        EXPECT_EQ(w.Client[2]->text(), "Paul Durand");
        EXPECT_EQ(w.Client[8]->text(), "Paris");
        EXPECT_EQ(w.Devis0->toPlainText(), "Ecole des Tilleuls");
        QTest::mouseClick(w.Command1, Qt::LeftButton);
    }));
    EXPECT_FALSE(window.NeedToSave);
}

// A company without a client number is refused; the same client under another number
// asks before renumbering, and Cancel keeps the window open with the estimate written.
TEST_F(SimpleManagement, ClientNumberChecks)
{
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        // The address holds three empty parts and the contact is blank, so the company is all that
        // links this client to what is typed below.
        db.Execute("INSERT INTO Client ([CLI-Number], [CLI-Company], [CLI-Address], [CLI-ContactName]) "
                   "VALUES ('OLD', 'Martin', ' |  | ', ' ')");
    }
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    bool stayedOpen = false;
    const bool accepted = OpenSimpleWindow([&](management::SimpleManage& w) {
        Type(w.Client0, "Martin");
        Ui().expectBox(startup::Text(4228));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(EstimateField(window, "QUO-Company").isNull());

        Type(w.Client[6], "NEW");
        // The company already exists as OLD, so NEW raises the renumbering question. The estimate
        // has the new number even though the answer is Cancel, so that write does not depend on
        // the reply.
        Ui().expectBox(startup::Text(6496), ui::vbCancel);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        stayedOpen = w.isVisible();
        EXPECT_EQ(EstimateField(window, "QUO-ClientNumber").toString(), "NEW");

        // After Cancel the same click asks again; Yes renumbers the client, so OLD is gone
        // afterwards and NEW carries its company.
        Ui().expectBox(startup::Text(6496), ui::vbYes);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    dao::Database db = dao::DBEngine::OpenDatabase(base);
    EXPECT_FALSE(management::LookUpClient(db, "OLD"));
    ASSERT_TRUE(management::LookUpClient(db, "NEW"));
    EXPECT_EQ(management::LookUpClient(db, "NEW")->company, "Martin");
}

// Without a client database the estimate's record is still written, under "any.trc".
TEST_F(SimpleManagement, WithoutAClientDatabaseTheEstimateKeepsTheRecord)
{
    startup::G().ManagementDatabaseFile.clear();
    estimatewindow::Poste& window = OpenWindowIn(Database(), "E");
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Gestiondesdevis...")->enabled());
    // Queued before the tool is clicked, so the test does not fix whether the box comes on opening
    // or on Command1.
    Ui().expectBox(startup::Text(7080));
    EXPECT_TRUE(OpenSimpleWindow([&](management::SimpleManage& w) {
        QTest::mouseClick(w.Command1, Qt::LeftButton);
    }));
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), "any.trc");
    EXPECT_EQ(EstimateField(window, "QUO-Address").toString(), " |  | ");
}

// A new estimate goes straight into quotation management when management is used; its
// record starts empty.
TEST_F(SimpleManagement, ANewEstimateOpensManagement)
{
    QDir().mkpath(testsupport::Home() + "jobs");
    startup::G().UseManagementDatabase = true;
    Ui().expectSaveFile(testsupport::Home() + "jobs/Nouveau.DEV");
    bool shown = false;
    // OpenSimpleWindow clicks the tool itself, so this test needs its own hook for a window that
    // the new-estimate command opens.
    database::G().RunModal = [&](QDialog& dialog) {
        auto* window = dynamic_cast<management::SimpleManage*>(&dialog);
        ASSERT_NE(window, nullptr);
        window->show();
        QTRY_VERIFY(window->Loaded());
        shown = true;
        EXPECT_TRUE(window->Client[6]->text().isEmpty());
        EXPECT_FALSE(startup::G().OperationRunning);
        window->Command3->click();
    };
    frame->MnuFileItem_Click(1);
    EXPECT_TRUE(shown);
    ASSERT_EQ(OpenCount(), 1);
    EXPECT_TRUE(EstimateField(*CurrentWindow(), "QUO-Database").isNull());

    // Without management in use, a new estimate opens no window.
    startup::G().UseManagementDatabase = false;
    // The hook is still in place, so an unwanted window would set this again.
    shown = false;
    Ui().expectSaveFile(testsupport::Home() + "jobs/Autre.DEV");
    frame->MnuFileItem_Click(1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(OpenCount(), 2);
}

} // namespace
