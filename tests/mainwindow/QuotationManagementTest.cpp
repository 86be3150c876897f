#include "EstimateFilesFixture.h"

#include "database/ManagementDatabase.h"
#include "management/GestionForm.h"
#include "management/ManagementBase.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace mainwindowtest;
using testsupport::Ui;

namespace {

class QuotationManagement : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
        base = testsupport::Home() + "office/Devis.TRC";
        QDir().mkpath(testsupport::Home() + "office");
        // First free number, prefix of the year, five digits.
        testsupport::WriteFile(testsupport::Home() + "office/Devis.tr2", "0\r\nQ\\YY\\-\r\n5\r\n1\r\n1\r\n0\r\n");
    }
    void TearDown() override
    {
        dao::DBEngine::SetLockTimeout(5000);
        EstimateFilesTest::TearDown();
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }

    // The management tool clicked; `use` drives the window once its start-up has run.
    void OpenManagement(const std::function<void(management::GestionForm&)>& use)
    {
        database::G().RunModal = [&](QDialog& dialog) {
            if (dialog.objectName() == QLatin1String("ExistingCustomer")) {
                dialog.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(customerButton))->click();
                return;
            }
            auto* form = dynamic_cast<management::GestionForm*>(&dialog);
            ASSERT_NE(form, nullptr);
            form->show();
            QTRY_VERIFY(form->Loaded());
            use(*form);
        };
        ASSERT_TRUE(tools().clickTool("ID_Gestiondesdevis..."));
    }
    static void Type(QLineEdit* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }
    static void TypeClientAndTitle(management::GestionForm& form)
    {
        Type(form.Client[6], "c01");
        Type(form.Client[0], "Durand SA");
        Type(form.Client[2], "Durand");
        Type(form.Devis[0], "Ecole des Tilleuls");
        Type(form.Devis[1], "12500,5");
    }
    QVariant EstimateField(const estimatewindow::Poste& window, const char* field) const
    {
        dao::Recordset r = window.WPRObject.OpenRecordset(
            QStringLiteral("SELECT [%1] FROM ManagementQuotationTable").arg(QLatin1String(field)), {},
            dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
    qint64 Count(const QString& sql) const
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        dao::Recordset r = db.OpenRecordset(sql, {}, dao::dbOpenSnapshot);
        return r(0).Value().toLongLong();
    }
    QString year() const { return QDate::currentDate().toString("yy"); }

    QString base;
    int customerButton = 2; // the answer to the existing-client question: 0 the base's, 1 the typed, 2 cancel
};

// A new base is chosen and made, the number proposed, client and title typed: Record
// writes the client and the quotation (state 1) and closes the window; the estimate
// keeps its declaration.
TEST_F(QuotationManagement, ANewQuotationIsRecordedIntoANewBase)
{
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    window.NeedToSave = false;
    ASSERT_TRUE(tools().tool("ID_Gestiondesdevis...")->enabled());
    Ui().expectOpenFiles({base}).expectBox(startup::Text(2649), ui::vbYes);
    bool closed = false;
    OpenManagement([&](management::GestionForm& form) {
        EXPECT_EQ(form.Devis[2]->text(), "Q" + year() + "-00001");
        EXPECT_TRUE(form.Devis[2]->isEnabled());
        EXPECT_EQ(form.CurrentGestionState, 0);
        EXPECT_FALSE(window.NeedToSave); // loading marks nothing
        TypeClientAndTitle(form);
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        closed = !form.isVisible() && form.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    ASSERT_TRUE(QFileInfo::exists(base));
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        dao::Recordset q = db.OpenRecordset("SELECT * FROM Quotation", {}, dao::dbOpenSnapshot);
        ASSERT_FALSE(q.EOF_());
        EXPECT_EQ(q("QUO-StoredState").Value().toInt(), 1);
        EXPECT_EQ(q("QUO-QuotationNumber").Value().toString(), "Q" + year() + "-00001");
        EXPECT_EQ(q("QUO-ClientNumber").Value().toString(), "C01"); // typed "c01"
        EXPECT_EQ(q("QUO-Title").Value().toString(), "Ecole des Tilleuls");
        EXPECT_DOUBLE_EQ(q("QUO-EstimatedPrice").Value().toDouble(), 12500.5);
        const double key = q("QUO-VirtualNumber").Value().toDouble();
        EXPECT_GT(key, 40000);
        EXPECT_DOUBLE_EQ(EstimateField(window, "QUO-VirtualNumber").toDouble(), key);
        q.MoveNext();
        EXPECT_TRUE(q.EOF_());
        const std::optional<management::ClientRecord> client = management::LookUpClient(db, "C01");
        ASSERT_TRUE(client);
        EXPECT_EQ(client->company, "Durand SA");
        EXPECT_EQ(client->contact, startup::Text(4775) + " Durand");
    }
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), base);
    EXPECT_EQ(EstimateField(window, "QUO-StoredState").toInt(), 1);
    EXPECT_EQ(EstimateField(window, "QUO-Company").toString(), "Durand SA");
    EXPECT_TRUE(window.NeedToSave);

    // Opened again, the recorded quotation shows from the base with its number fixed; the
    // update button records a changed title into the same quotation.
    OpenManagement([&](management::GestionForm& form) {
        EXPECT_EQ(form.CurrentGestionState, 1);
        EXPECT_EQ(form.Devis[2]->text(), "Q" + year() + "-00001");
        EXPECT_EQ(form.Devis[1]->text(), "12500" + startup::G().DecimalSeparator + "50");
        EXPECT_FALSE(form.Devis[2]->isEnabled());
        EXPECT_FALSE(form.Command1[0]->isEnabled());
        ASSERT_TRUE(form.Command1[1]->isVisible());
        Type(form.Devis[0], "Ecole des Chenes");
        Ui().expectBox(startup::Text(7700));
        QTest::mouseClick(form.Command1[1], Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation WHERE [QUO-Title] = 'Ecole des Chenes' AND [QUO-StoredState] = 1"),
              1);
}

// Another workstation holding the base: text 6711 and nothing written; the number it
// took meanwhile is not given twice.
TEST_F(QuotationManagement, ABusyBaseWritesNothingAndNoNumberIsGivenTwice)
{
    database::CreateManagementDatabase(base);
    startup::G().ManagementDatabaseFile = base;
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    dao::DBEngine::SetLockTimeout(100);
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
    dao::Database otherBase = other.OpenDatabase(base);
    OpenManagement([&](management::GestionForm& form) {
        TypeClientAndTitle(form);
        {
            management::ImmediateTransaction busy(otherBase);
            Ui().expectBox(startup::Text(6711));
            QTest::mouseClick(form.Command1[0], Qt::LeftButton);
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(form.Command1[0]->isEnabled());
        }
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Client"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation"), 0);
        // The other workstation records the proposed number first.
        otherBase.Execute("INSERT INTO Quotation ([QUO-QuotationNumber], [QUO-VirtualNumber]) VALUES (?, 1)",
                          {form.Devis[2]->text()});
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation WHERE [QUO-QuotationNumber] = 'Q" + year() + "-00002'"), 1);
    EXPECT_EQ(EstimateField(window, "QUO-QuotationNumber").toString(), "Q" + year() + "-00002");
    otherBase.Close();
    other.Close();
}

// The default client comes from the base; typed over with other details, it asks which
// to keep: cancel writes nothing, the base's details replace the typed ones.
TEST_F(QuotationManagement, AKnownClientWithOtherDetailsAsksWhichToKeep)
{
    database::CreateManagementDatabase(base);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        management::WriteClient(db, {"C01", "Durand Freres", "2 rue Basse | 69001 | Lyon", "", "", "", ""});
    }
    startup::G().ManagementDatabaseFile = base;
    OpenWindowIn(Database(), "A").Options.CustomerByDefault = "C01";
    OpenManagement([&](management::GestionForm& form) {
        // The estimate's default client is filled in from the base.
        EXPECT_EQ(form.Client[6]->text(), "C01");
        EXPECT_EQ(form.Client[0]->text(), "Durand Freres");
        EXPECT_EQ(form.Client[7]->text(), "69001");
        TypeClientAndTitle(form);
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation"), 0);
        customerButton = 0;
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.Client[0]->text(), "Durand Freres");
        EXPECT_EQ(form.Client[8]->text(), "Lyon");
    });
    dao::Database db = dao::DBEngine::OpenDatabase(base);
    EXPECT_EQ(management::LookUpClient(db, "C01")->company, "Durand Freres");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation WHERE [QUO-ClientNumber] = 'C01'"), 1);
}

// A numbering file cut short is told and closes the window; the estimate stays undeclared,
// as it does when the choice of a base is cancelled.
TEST_F(QuotationManagement, AnUnreadableNumberingFileClosesTheWindow)
{
    database::CreateManagementDatabase(base);
    testsupport::WriteFile(testsupport::Home() + "office/Devis.tr2", "0\r\nQ-\r\n5\r\n");
    startup::G().ManagementDatabaseFile = base;
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    Ui().expectBox(startup::Text(3457));
    OpenManagement([&](management::GestionForm& form) { EXPECT_FALSE(form.isVisible()); });
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation"), 0);

    // Cancelling the choice of a base declares nothing either.
    startup::G().ManagementDatabaseFile.clear();
    Ui().expectOpenFiles({});
    OpenManagement([&](management::GestionForm& form) { EXPECT_FALSE(form.isVisible()); });
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), "");
}

// Leaving before the start-up ran writes nothing into the estimate; a declaration stays.
TEST_F(QuotationManagement, LeavingBeforeTheStartUpKeepsTheEstimateAsItWas)
{
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    window.WPRObject.Execute("DELETE FROM ManagementQuotationTable");
    window.WPRObject.Execute("INSERT INTO ManagementQuotationTable ([QUO-Database], [QUO-Title]) VALUES (?, 'T')",
                             {base});
    window.NeedToSave = false;
    database::G().RunModal = [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); };
    ASSERT_TRUE(tools().clickTool("ID_Gestiondesdevis..."));
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), base);
    EXPECT_EQ(EstimateField(window, "QUO-Title").toString(), "T");
    EXPECT_FALSE(window.NeedToSave);
}

} // namespace
