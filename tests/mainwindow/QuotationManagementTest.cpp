#include "QuotationManagementFixture.h"

#include "../management/FullOfficeBase.h"

#include "database/ManagementDatabase.h"
#include "management/GestionForm.h"
#include "management/ManagementBase.h"
#include "management/NotFoundDialogs.h"
#include "management/QuotationsList.h"
#include "platform/printing/Printing.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "printing/GestionListing.h"
#include "printing/PrintGestion.h"
#include "startup/TextFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>

using namespace mainwindowtest;
using testsupport::Ui;

namespace {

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

    // Opened again on its versions, the recorded quotation shows from the base with its number
    // fixed; the update button records a changed title into the same quotation.
    OpenManagement([&](management::GestionForm& form) {
        EXPECT_EQ(form.CurrentGestionState, 1);
        EXPECT_EQ(form.SSTab1->currentIndex(), 1);
        form.SSTab1->setCurrentIndex(0);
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

// A firm's first quotation on a fresh home, with the shipped settings and the sample
// estimate: the base the program makes proposes the default number and keeps versions and
// results; the quotation takes the estimate's total when it is recorded and at each save;
// the window fits the screen; a contact left without a name keeps no civility as its name.
TEST_F(QuotationManagement, AFirstQuotationOnAFreshHomeIsNumberedPricedVersionedAndClosed)
{
    QFile::remove(testsupport::Home() + "office/Devis.tr2");
    QFile::remove(startup::G().UserSettingsFolder + "TRWINV6.INI");
    startup::InstallDefaultSettingsFile();
    startup::LoadMainSettings();
    PrepareTools();
    estimatewindow::Poste& window = OpenWindowIn(Archive("Exemple"), "A");
    const auto total = [&] { return window.EstimateBook().sheet(1).number(3, 9); };
    const auto amount = [&] { return BaseRow("SELECT [QUO-LastAmount] FROM Quotation").value(0).toDouble(); };
    const QString first = "D" + year() + "-0001";
    const auto shot = [](QWidget& shown, const char* step) {
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            shown.grab().save(QStringLiteral("/tmp/FirstQuotation-%1.png").arg(QLatin1String(step)));
    };
    Ui().expectOpenFiles({base}).expectBox(startup::Text(2649), ui::vbYes);
    OpenManagement([&](management::GestionForm& form) {
        shot(form, "1-proposed");
        EXPECT_EQ(form.Devis[2]->text(), first);
        EXPECT_TRUE(form.Devis[2]->isEnabled());
        const QRect screen = form.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(form.frameGeometry()))
            << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " at "
            << form.frameGeometry().x() << "," << form.frameGeometry().y();
        Type(form.Client[6], "c01");
        Type(form.Client[0], "Durand SA");
        form.Sex->setCurrentText(startup::Text(4549));
        Type(form.Devis[0], "Maison Durand");
        shot(form, "2-typed");
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(BaseRow("SELECT [QUO-QuotationNumber], [QUO-StoredState] FROM Quotation"), (QVariantList{first, 1}));
    EXPECT_EQ(BaseRow("SELECT [CLI-ContactName] FROM Client"), QVariantList{startup::Text(4549)});
    ASSERT_GT(total(), 100);
    EXPECT_NEAR(amount(), total(), 0.005);

    // A quantity changed and the prices recalculated: the save gives the quotation the new total.
    const double before = total();
    TypeInTaskSheet(window, TaskSheetRow(window, "0102010000000000"), 4, "7");
    ASSERT_TRUE(tools().clickTool("ID_SommePV"));
    ASSERT_NE(total(), before);
    EXPECT_NEAR(amount(), before, 0.005);
    static_cast<startup::EstimateWindowBase&>(window).SetNeedToSave();
    ASSERT_TRUE(tools().clickTool("ID_Save"));
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_NEAR(amount(), total(), 0.005);
    shot(window, "3-saved");

    // Opened again: the versions tab, the estimate's price proposed; a version, then the result.
    OpenManagement([&](management::GestionForm& form) {
        shot(form, "4-versions");
        EXPECT_EQ(form.Sex->currentText(), startup::Text(4549));
        EXPECT_TRUE(form.Client[2]->text().isEmpty());
        ASSERT_TRUE(form.SSTab1->isTabVisible(1));
        ASSERT_TRUE(form.SSTab1->isTabVisible(2));
        EXPECT_EQ(form.SSTab1->currentIndex(), 1);
        EXPECT_FALSE(form.PrixVente->text().isEmpty());
        RecordConfirmed(form);
        EXPECT_EQ(form.CurrentGestionState, 2);
        shot(form, "5-version-recorded");
        form.SSTab1->setCurrentIndex(2);
        QTest::mouseClick(form.Option1[1], Qt::LeftButton);
        RecordConfirmed(form);
        EXPECT_EQ(form.CurrentGestionState, 9999);
        shot(form, "6-result-recorded");
        form.SSTab1->setCurrentIndex(0);
        shot(form, "7-client");
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM VersionTable WHERE [VS-VersionNumber] IN (1, 9999)"), 2);
    EXPECT_EQ(BaseRow("SELECT [QUO-StoredState], [QUO-LastResult] FROM Quotation"), (QVariantList{9999, 1}));

    // The next quotation of the base is proposed the next number.
    OpenWindowIn(Database(), "A");
    Ui().expectOpenFiles({base}).expectBox(startup::Text(2649), ui::vbYes);
    OpenManagement([&](management::GestionForm& form) { EXPECT_EQ(form.Devis[2]->text(), "D" + year() + "-0002"); });
}

// Another workstation holding the base: text 6711 and nothing written; the number it
// took meanwhile is not given twice.
TEST_F(QuotationManagement, ABusyBaseWritesNothingAndNoNumberIsGivenTwice)
{
    CreateBase();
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

// A recorded quotation gets versions A and B from tab 1, each shown again by the version
// buttons; "won" with an empty price takes the last version's price, and once the result
// is recorded a further record is refused.
TEST_F(QuotationManagement, VersionsAreRecordedAndSteppedThroughThenTheResultClosesTheQuotation)
{
    CreateBase();
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    RecordNewQuotation();
    const QVariant key = EstimateField(window, "QUO-VirtualNumber");
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_EQ(form.CurrentGestionState, 1);
        EXPECT_EQ(form.SSTab1->currentIndex(), 1);
        EXPECT_EQ(form.Label5->text(), "A");
        EXPECT_TRUE(form.PrixVente->isEnabled());
        EXPECT_FALSE(form.Option1[1]->isEnabled()); // no result before a version
        Type(form.PrixVente, "1000,5");
        Type(form.Variante[0], "-");
        Type(form.VarText[0], "Sans \"option\"");
        Type(form.Chrono, "12");
        RecordConfirmed(form);
        // Stepped back to the version just recorded, shown from the base and read-only.
        EXPECT_EQ(form.CurrentGestionState, 2);
        EXPECT_EQ(form.Label5->text(), "A");
        EXPECT_EQ(form.PrixVente->text(), "1000" + startup::G().DecimalSeparator + "50");
        EXPECT_EQ(form.Chrono->text(), "12");
        EXPECT_FALSE(form.PrixVente->isEnabled());
        EXPECT_FALSE(form.Command1[0]->isEnabled());

        QTest::mouseClick(form.Command8, Qt::LeftButton);
        EXPECT_EQ(form.Label5->text(), "B");
        EXPECT_TRUE(form.PrixVente->isEnabled());
        EXPECT_TRUE(form.PrixVente->text().isEmpty());
        EXPECT_EQ(form.Chrono->text(), "13");
        Type(form.PrixVente, "2000");
        RecordConfirmed(form);
        EXPECT_EQ(form.CurrentGestionState, 3);
        EXPECT_EQ(form.Label5->text(), "B");

        QTest::mouseClick(form.Command7, Qt::LeftButton);
        EXPECT_EQ(form.Label5->text(), "A");
        EXPECT_EQ(form.VarText[0]->text(), "Sans 'option'");
        const int beeps = Ui().beeps();
        QTest::mouseClick(form.Command7, Qt::LeftButton);
        EXPECT_EQ(Ui().beeps(), beeps + 1);
        EXPECT_EQ(form.Label5->text(), "A");
        EXPECT_FALSE(form.Command7->isEnabled());
        QTest::mouseClick(form.Command8, Qt::LeftButton);
        EXPECT_EQ(form.PrixVente->text(), Price("2000"));
        QTest::mouseClick(form.Command8, Qt::LeftButton);
        EXPECT_EQ(form.Label5->text(), "C");
        Ui().expectBox(startup::Text(1178) + " C");
        QTest::mouseClick(form.Command8, Qt::LeftButton);
        EXPECT_EQ(form.Label5->text(), "C");

        form.SSTab1->setCurrentIndex(2);
        EXPECT_TRUE(form.Command1[0]->isEnabled());
        QTest::mouseClick(form.Option1[1], Qt::LeftButton);
        EXPECT_EQ(form.WinPrice->text(), Price("2000"));
        EXPECT_EQ(form.AttribDate->text(), QDate::currentDate().toString("dd.MM.yyyy"));
        RecordConfirmed(form);
        EXPECT_EQ(form.CurrentGestionState, 9999);
        EXPECT_FALSE(form.Option1[1]->isEnabled());
        ASSERT_TRUE(form.Command1[0]->isEnabled());
        Ui().expectBox(startup::Text(4263));
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    const QString ofKey = " FROM VersionTable WHERE [VS-VirtualNumber] = " + QString::number(key.toDouble(), 'g', 17);
    EXPECT_EQ(
        BaseRow("SELECT [VS-StdPrice], [VS-PriceVs1], [VS-QualityNumber]" + ofKey + " AND [VS-VersionNumber] = 1"),
        (QVariantList{1000.5, 0.0, 12}));
    EXPECT_EQ(BaseRow("SELECT [VS-StdPrice], [VS-QualityNumber]" + ofKey + " AND [VS-VersionNumber] = 2"),
              (QVariantList{2000.0, 13}));
    EXPECT_EQ(BaseRow("SELECT [VS-Result], [VS-StdPrice]" + ofKey + " AND [VS-VersionNumber] = 9999"),
              (QVariantList{1, 2000.0}));
    EXPECT_EQ(Count("SELECT COUNT(*)" + ofKey), 3);
    EXPECT_EQ(BaseRow("SELECT [QUO-StoredState], [QUO-LastResult], [QUO-LastAmount] FROM Quotation"),
              (QVariantList{9999, 1, 2000.0}));
    EXPECT_EQ(EstimateField(window, "QUO-StoredState").toInt(), 9999);

    // Opened again the closed quotation shows its result and its last version, read-only;
    // looking and printing change nothing in the estimate.
    window.NeedToSave = false;
    OpenManagement([&](management::GestionForm& form) {
        EXPECT_EQ(form.SSTab1->currentIndex(), 2);
        EXPECT_TRUE(form.Option1[1]->isChecked());
        EXPECT_EQ(form.WinPrice->text(), Price("2000"));
        EXPECT_FALSE(form.Command1[0]->isEnabled());
        form.SSTab1->setCurrentIndex(1);
        EXPECT_EQ(form.Label5->text(), "B");
        EXPECT_EQ(form.PrixVente->text(), Price("2000"));
        EXPECT_FALSE(form.PrixVente->isEnabled());
        EXPECT_FALSE(form.Command1[0]->isEnabled());
        // The printout steps through the versions with the window's own buttons.
        printing::G().OutputPdf = testsupport::Home() + "record.pdf";
        QTest::mouseClick(form.Command1[3], Qt::LeftButton);
        printing::G().OutputPdf.clear();
        EXPECT_TRUE(form.Command1[3]->isEnabled());
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_GT(QFileInfo(testsupport::Home() + "record.pdf").size(), 0);
    EXPECT_FALSE(window.NeedToSave);
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
}

// A version needs its price; the change of a recorded quotation declined writes nothing;
// the other outcome needs neither price nor date.
TEST_F(QuotationManagement, AVersionOrResultStopsBeforeWritingWhenRefused)
{
    CreateBase();
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    RecordNewQuotation();
    OpenManagement([&](management::GestionForm& form) {
        form.PrixVente->clear();
        Ui().expectBox(startup::Text(4251));
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        Type(form.PrixVente, "12,5");
        Ui().expectBox(startup::Text(1128), ui::vbNo);
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        EXPECT_EQ(form.CurrentGestionState, 1);
        EXPECT_TRUE(form.Command1[0]->isEnabled());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM VersionTable"), 0);
        RecordConfirmed(form);
        form.SSTab1->setCurrentIndex(2);
        Ui().expectBox(startup::Text(4088));
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        QTest::mouseClick(form.Option1[2], Qt::LeftButton);
        form.WinPrice->clear();
        RecordConfirmed(form);
        EXPECT_EQ(form.CurrentGestionState, 9999);
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(BaseRow("SELECT [VS-Result], [VS-StdPrice] FROM VersionTable WHERE [VS-VersionNumber] = 9999"),
              (QVariantList{2, 0.0}));
    EXPECT_EQ(BaseRow("SELECT [QUO-StoredState], [QUO-LastResult], [QUO-LastAmount] FROM Quotation"),
              (QVariantList{9999, 2, 0.0}));
    EXPECT_EQ(EstimateField(window, "QUO-StoredState").toInt(), 9999);
}

// From the window: a person who quotes added to the base's list and selected; another
// quotation copied into the fields, its client taken on request.
TEST_F(QuotationManagement, AListValueIsAddedAndAQuotationCopiedFromTheWindow)
{
    CreateBase();
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        management::WriteClient(db, {"C07", "Martin SARL", "1 place Haute | 38000 | Grenoble", "", "", "", ""});
        db.Execute("INSERT INTO Quotation ([QUO-VirtualNumber], [QUO-ClientNumber], [QUO-QuotationNumber], "
                   "[QUO-Title], [QUO-EstimatedPrice], [QUO-StoredState]) "
                   "VALUES (45000.5, 'C07', 'Q-7', 'Gymnase', 0, 2)");
        // The base names the project kinds its own way; an empty name keeps the estimate's.
        db.Execute("CREATE TABLE NamingTable (NameOne TEXT)");
        for (const char* name : {"", "", "Nature des travaux", "", "", "Natures des travaux"})
            db.Execute("INSERT INTO NamingTable (NameOne) VALUES (?)", {QString(name)});
    }
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    window.Options.Tab1Singular = "Chiffreur";
    window.Options.Tab3Singular = "Type de chantier";
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_TRUE(form.Command4->isEnabled());
        Ui().expectInput("Nature des travaux", "  Extension  ");
        QTest::mouseClick(form.Command4, Qt::LeftButton);
        EXPECT_EQ(form.ProjectKind->currentText(), "Extension");
        Ui().expectInput("Nature des travaux", "EXTENSION").expectBox(startup::Text(2714));
        QTest::mouseClick(form.Command4, Qt::LeftButton);

        form.Devis[1]->setText("99");
        Ui().expectBox(startup::Text(7311), ui::vbYes);
        QTest::mouseClick(form.Command3, Qt::LeftButton);
        EXPECT_EQ(form.Devis[0]->text(), "Gymnase");
        EXPECT_EQ(form.Devis[2]->text(), "Q-7");
        EXPECT_TRUE(form.Devis[1]->text().isEmpty());
        EXPECT_EQ(form.Client[6]->text(), "C07");
        EXPECT_EQ(form.Client[0]->text(), "Martin SARL");
        EXPECT_EQ(form.Client[8]->text(), "Grenoble");
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ProjectKindTable WHERE [ProjectKindString] = 'Extension'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ProjectKindTable"), 1);
    EXPECT_EQ(window.Options.Tab3Singular, "Nature des travaux");
    EXPECT_EQ(window.Options.Tab3Plural, "Natures des travaux");
    EXPECT_EQ(window.Options.Tab1Singular, "Chiffreur");
}

// An office base defining one user value: the list tab shows it, a value typed "12,5" in
// it goes into the quotation's user field when the update button is clicked there.
TEST_F(QuotationManagement, AUserValueTypedInTheListIsRecordedIntoTheQuotation)
{
    managementtest::CreateFullOfficeBase(base);
    startup::G().ManagementDatabaseFile = base;
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        db.Execute("UPDATE ColNames SET HeadName = '', ColPosition = 0");
        db.Execute("UPDATE ColNames SET HeadName = 'Surface (m2)', ColPosition = 1 WHERE rowid = 1");
        db.Execute("UPDATE ColNames SET HeadName = 'Toiture', VarSeries = 'Tuile;Ardoise', ColPosition = 2 "
                   "WHERE rowid = 51");
    }
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    // A value typed before the quotation's first record goes with it.
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_TRUE(form.SSTab1->isTabVisible(3));
        TypeClientAndTitle(form);
        form.SSTab1->setCurrentIndex(3);
        form.F1Book1->setRow(2);
        form.F1Book1->setCol(4);
        QTest::keyClicks(form.F1Book1, "7");
        QTest::keyClick(form.F1Book1, Qt::Key_Return);
        form.SSTab1->setCurrentIndex(0);
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
    });
    EXPECT_EQ(BaseRow("SELECT Value1, [QUO-StoredState] FROM Quotation"), (QVariantList{7.0, 1}));
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_TRUE(form.SSTab1->isTabVisible(3));
        form.SSTab1->setCurrentIndex(3);
        EXPECT_FALSE(form.Command1[0]->isVisible());
        ASSERT_TRUE(form.Command1[1]->isVisible());
        const sheet::Sheet& data = form.F1Book1->workbook().sheet(1);
        EXPECT_EQ(data.text(2, 3), "Surface (m2)");
        form.F1Book1->setRow(2);
        form.F1Book1->setCol(4);
        QTest::keyClicks(form.F1Book1, "12" + startup::G().DecimalSeparator + "5");
        QTest::keyClick(form.F1Book1, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(data.number(2, 4), 12.5);
        // The row below offers its choices over its value; the one chosen is entered.
        QTest::keyClick(form.F1Book1, Qt::Key_Up);
        EXPECT_FALSE(form.ExtendCombo->isVisible());
        QTest::keyClick(form.F1Book1, Qt::Key_Down);
        ASSERT_TRUE(form.ExtendCombo->isVisible());
        EXPECT_EQ(form.ExtendCombo->count(), 2);
        form.ExtendCombo->setCurrentIndex(0);
        QTest::keyClick(form.ExtendCombo, Qt::Key_Down);
        EXPECT_EQ(data.text(3, 4), "Ardoise");
        // The right button shows the full view with the variable names, then the normal one.
        EXPECT_EQ(data.colCount(), 4);
        QTest::mouseClick(form.F1Book1->viewport(), Qt::RightButton);
        EXPECT_EQ(data.colCount(), 5);
        QTest::mouseClick(form.F1Book1->viewport(), Qt::LeftButton);
        EXPECT_EQ(data.colCount(), 5);
        QTest::mouseClick(form.F1Book1->viewport(), Qt::RightButton);
        EXPECT_EQ(data.colCount(), 4);
        Ui().expectBox(startup::Text(7700));
        QTest::mouseClick(form.Command1[1], Qt::LeftButton);
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(BaseRow("SELECT Value1, [QUO-StoredState] FROM Quotation"), (QVariantList{12.5, 1}));

    // The estimate keeps the definitions and the typed value: with its quotation gone from
    // the base, the list is shown from them.
    const auto estimateRow = [&](const QString& sql) {
        dao::Recordset r = window.WPRObject.OpenRecordset(sql, {}, dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    };
    EXPECT_EQ(estimateRow("SELECT ValNumber FROM LocalValues ORDER BY rowid LIMIT 1").toDouble(), 12.5);
    EXPECT_EQ(estimateRow("SELECT HeadName FROM LocalColNames ORDER BY rowid LIMIT 1").toString(), "Surface (m2)");
    EXPECT_EQ(estimateRow("SELECT COUNT(*) FROM LocalColNames").toInt(), 105);
    dao::DBEngine::OpenDatabase(base).Execute("DELETE FROM Quotation");
    noEstimateButton = 4; // open anyway
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_TRUE(form.SSTab1->isTabVisible(3));
        EXPECT_DOUBLE_EQ(form.F1Book1->workbook().sheet(1).number(2, 4), 12.5);
        EXPECT_EQ(form.F1Book1->workbook().sheet(1).text(3, 4), "Ardoise");
    });
}

// A deferred date typed into a recorded quotation goes into the base when the window is
// left; an invalid one is told and the base keeps its date.
TEST_F(QuotationManagement, AChangedDeferredDateGoesIntoTheBase)
{
    CreateBase();
    OpenWindowIn(Database(), "A");
    RecordNewQuotation();
    const auto typeDeferred = [](management::GestionForm& form, const QString& date) {
        form.MaskEdBox[2]->selectAll();
        QTest::keyClicks(form.MaskEdBox[2], date);
        form.MaskEdBox[0]->selectAll();
        QTest::keyClicks(form.MaskEdBox[0], "24:00");
    };
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_TRUE(form.MaskEdBox[2]->isEnabled());
        typeDeferred(form, "31022030");
        QTest::mouseClick(form.Command1[4], Qt::LeftButton);
    });
    EXPECT_EQ(BaseRow("SELECT [QUO-DelayedDate] FROM Quotation").value(0).toDateTime(),
              QDateTime(QDate(2030, 3, 4), QTime(0, 0)));
    OpenManagement([&](management::GestionForm& form) {
        typeDeferred(form, "01012050");
        Ui().expectBox(startup::Text(4187));
        QTest::mouseClick(form.Command1[4], Qt::LeftButton);
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(BaseRow("SELECT [QUO-DelayedDate] FROM Quotation").value(0).toDateTime(),
              QDateTime(QDate(2030, 3, 4), QTime(0, 0)));
}

// Number and code boxes take only their keys: a price one decimal separator (either mark
// typed) and a leading minus, the chrono digits, the quotation number upper-case letters,
// digits and a few marks; each refused key beeps.
TEST_F(QuotationManagement, NumberAndCodeBoxesRefuseOtherKeys)
{
    CreateBase();
    OpenWindowIn(Database(), "A");
    const QString sep = startup::G().DecimalSeparator;
    struct Case {
        QString typed, shown;
        int beeps;
    };
    const auto check = [](QLineEdit* box, const Case& c) {
        box->clear();
        const int before = Ui().beeps();
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(Ui().beeps() - before, c.beeps) << c.typed.toStdString();
    };
    OpenManagement([&](management::GestionForm& form) {
        for (const Case& c :
             {Case{"1.2,5", "1" + sep + "25", 1}, Case{",5", sep + "5", 0}, Case{"5-", "5", 1}, Case{"-3x", "-3", 1}})
            check(form.Devis[1], c);
        for (const Case& c : {Case{"a1/b", "A1/B", 0}, Case{"q-2 @", "Q-2", 2}})
            check(form.Devis[2], c);
        // An accented letter lies above the codes the number takes.
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, "\u00e9");
        const int before = Ui().beeps();
        QApplication::sendEvent(form.Devis[2], &accented);
        EXPECT_EQ(form.Devis[2]->text(), "Q-2");
        EXPECT_EQ(Ui().beeps(), before + 1);
        TypeClientAndTitle(form);
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
    });
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_TRUE(form.Chrono->isEnabled());
        check(form.Chrono, {"1a2,", "12", 2});
        check(form.PrixVente, {"-1,5", "-1" + sep + "5", 0});
    });
}

// With the project monitor's folder beside the settings folder, the import button fills
// the quotation and its client from the monitor's file.
TEST_F(QuotationManagement, TheProjectMonitorsFileFillsANewQuotation)
{
    CreateBase();
    QDir settings(startup::G().UserSettingsFolder);
    ASSERT_TRUE(settings.cdUp());
    ASSERT_TRUE(settings.mkpath("Tessaline"));
    QStringList lines{"Tessaline", "export"};
    const QStringList values{"T-55",
                             "",
                             "C09",
                             "Bernard SA",
                             "3 rue Neuve",
                             "75011",
                             "Paris",
                             startup::Text(4549),
                             "Bernard",
                             "0102030405",
                             "",
                             "b@example.fr",
                             "",
                             "",
                             "Piscine"};
    for (int n = 1; n <= 18; ++n)
        lines << QString("Label %1").arg(n) << values.value(n - 1);
    lines << "Label 19";
    ASSERT_TRUE(startup::WriteTextLines(startup::G().UserSettingsFolder + "Tessaline.txt", lines));
    OpenWindowIn(Database(), "A");
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_TRUE(form.Command13->isVisible());
        ASSERT_TRUE(form.Command13->isEnabled());
        Ui().expectBox(startup::Text(8028), ui::vbYes);
        QTest::mouseClick(form.Command13, Qt::LeftButton);
        EXPECT_EQ(form.Devis[2]->text(), "T-55");
        EXPECT_EQ(form.Devis[0]->text(), "Piscine");
        EXPECT_EQ(form.Client[6]->text(), "C09");
        EXPECT_EQ(form.Client[0]->text(), "Bernard SA");
        EXPECT_EQ(form.Client[7]->text(), "75011");
        EXPECT_EQ(form.Sex->currentText(), startup::Text(4549));
        EXPECT_EQ(form.Client[5]->text(), "b@example.fr");
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    QDir(settings.filePath("Tessaline")).removeRecursively();
}

} // namespace

// The base the estimate was recorded in has gone: the estimate's own record shows, locked
// against the base; "look elsewhere" opens another base, where the quotation is missing:
// appended anew, it keeps its number and its key.
TEST_F(QuotationManagement, AMissingBaseOrQuotationIsAskedAboutAndTheQuotationAppendedAgain)
{
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    Ui().expectOpenFiles({base}).expectBox(startup::Text(2649), ui::vbYes);
    RecordNewQuotation();
    const double key = EstimateField(window, "QUO-VirtualNumber").toDouble();
    const QString moved = testsupport::Home() + "office/Moved.TRC";
    ASSERT_TRUE(QFile::rename(base, moved));
    startup::G().ManagementDatabaseFile.clear();

    noBaseButton = 1; // open anyway
    OpenManagement([&](management::GestionForm& form) {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.CurrentGestionState, 1);
        EXPECT_EQ(form.Devis[2]->text(), "Q" + year() + "-00001");
        EXPECT_EQ(form.Client[0]->text(), "Durand SA");
        EXPECT_FALSE(form.Devis[2]->isEnabled());
        EXPECT_FALSE(form.MaskEdBox[2]->isEnabled());
        Ui().expectBox(startup::Text(3888));
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        QTest::mouseClick(form.Command1[4], Qt::LeftButton);
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), base);

    // Cancel leaves the window at once; the declaration stays.
    noBaseButton = 2;
    OpenManagement([&](management::GestionForm& form) { EXPECT_FALSE(form.isVisible()); });
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), base);

    // Elsewhere: a base without the quotation. Appended, it takes its old number and key.
    dao::DBEngine::OpenDatabase(moved).Execute("DELETE FROM Quotation");
    noBaseButton = 0;
    noEstimateButton = 0;
    Ui().expectOpenFiles({moved});
    OpenManagement([&](management::GestionForm& form) {
        EXPECT_EQ(form.CurrentGestionState, 0);
        EXPECT_EQ(form.GestionDatabase, moved);
        EXPECT_EQ(form.Devis[2]->text(), "Q" + year() + "-00001");
        EXPECT_TRUE(form.Command1[0]->isEnabled());
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    dao::Database db = dao::DBEngine::OpenDatabase(moved);
    dao::Recordset q = db.OpenRecordset("SELECT * FROM Quotation", {}, dao::dbOpenSnapshot);
    ASSERT_FALSE(q.EOF_());
    EXPECT_DOUBLE_EQ(q("QUO-VirtualNumber").Value().toDouble(), key);
    EXPECT_EQ(q("QUO-QuotationNumber").Value().toString(), "Q" + year() + "-00001");
    EXPECT_EQ(q("QUO-Title").Value().toString(), "Ecole des Tilleuls");
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), moved);
}

// The quotation is missing from its base: "open anyway" shows the estimate's record
// without the base; cancelling leaves the window.
TEST_F(QuotationManagement, AMissingQuotationOpensFromTheEstimateOnly)
{
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    Ui().expectOpenFiles({base}).expectBox(startup::Text(2649), ui::vbYes);
    RecordNewQuotation();
    dao::DBEngine::OpenDatabase(base).Execute("DELETE FROM Quotation");

    noEstimateButton = 4;
    OpenManagement([&](management::GestionForm& form) {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.CurrentGestionState, 1);
        EXPECT_EQ(form.Devis[2]->text(), "Q" + year() + "-00001");
        EXPECT_FALSE(form.Devis[0]->isEnabled());
        form.SSTab1->setCurrentIndex(0);
        Ui().expectBox(startup::Text(3888));
        QTest::mouseClick(form.Command1[1], Qt::LeftButton);
        QTest::mouseClick(form.Command1[4], Qt::LeftButton);
    });
    noEstimateButton = 2;
    OpenManagement([&](management::GestionForm& form) { EXPECT_FALSE(form.isVisible()); });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation"), 0);
    EXPECT_EQ(EstimateField(window, "QUO-Database").toString(), base);
}
