/*
 * Checks, by clicking toolbar tools on a real main window, how an estimate's declaration to a
 * management base is withdrawn, where the numbering settings are written and how an older base is
 * upgraded. The fixture prepares the folders and a path in `base`, Declare seeds the two
 * management tables of an open estimate, and Records counts what a command left in them. Message
 * boxes are queued with expectBox before the click, and other dialogs are driven through the
 * global RunModal hook, so both must be set up before the tool runs.
 */
#include "EstimateFilesFixture.h"

#include "database/ManagementDatabase.h"
#include "estimatefile/DefaultFile.h"
#include "management/GestionForm.h"
#include "management/NumGestion.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace mainwindowtest;
using startup::Text;
using testsupport::Ui;

namespace {

class ManagementDeclaration : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
        QDir().mkpath(testsupport::Home() + "office");
        // Only the path is set here. The withdrawal tests use it as plain text, and the upgrade
        // test creates the file itself.
        base = testsupport::Home() + "office/Devis.TRC";
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }
    // Both tables are emptied first, so repeated calls within one test still leave exactly one row
    // in each.
    static void Declare(estimatewindow::Poste& window, const QString& database)
    {
        window.WPRObject.Execute("DELETE FROM ManagementQuotationTable");
        window.WPRObject.Execute("DELETE FROM ManagementVersionTable");
        window.WPRObject.Execute("INSERT INTO ManagementQuotationTable ([QUO-QuotationNumber], [QUO-Database]) "
                                 "VALUES ('D-7', ?)",
                                 {database});
        window.WPRObject.Execute("INSERT INTO ManagementVersionTable ([VS-VersionNumber]) VALUES (9999)");
    }
    static qint64 Records(const estimatewindow::Poste& window, const char* table)
    {
        // The table name is put into the SQL text because an identifier cannot be a bound
        // parameter, so callers pass fixed names.
        return window.WPRObject
            .OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)), {}, dao::dbOpenSnapshot)(0)
            .Value()
            .toLongLong();
    }

    QString base;
};

TEST_F(ManagementDeclaration, TheWithdrawalAsksTwiceAndClearsTheEstimatesRecord)
{
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    // A blank base name is no declaration: a warning, nothing cleared.
    Declare(window, "   ");
    Ui().expectBox(Text(4085));
    ASSERT_TRUE(tools().clickTool("ID_RemoveDeclaration"));
    EXPECT_EQ(Records(window, "ManagementQuotationTable"), 1);

    Declare(window, base);
    // Both flags start opposite to the values checked later, so a change can only come from the
    // command.
    window.Options.DoNotRecordToManagement = true;
    window.NeedToSave = false;
    Ui().expectBox(Text(1109), ui::vbNo);
    ASSERT_TRUE(tools().clickTool("ID_RemoveDeclaration"));
    // A No to the first question keeps the record, yet the estimate is already expected to be
    // marked as changed.
    EXPECT_TRUE(window.NeedToSave);
    EXPECT_EQ(Records(window, "ManagementQuotationTable"), 1);
    Ui().expectBox(Text(1109), ui::vbYes).expectBox(Text(1703), ui::vbNo);
    ASSERT_TRUE(tools().clickTool("ID_RemoveDeclaration"));
    EXPECT_EQ(Records(window, "ManagementQuotationTable"), 1);

    Ui().expectBox(Text(1109), ui::vbYes).expectBox(Text(1703), ui::vbYes);
    ASSERT_TRUE(tools().clickTool("ID_RemoveDeclaration"));
    EXPECT_EQ(Records(window, "ManagementQuotationTable"), 0);
    EXPECT_EQ(Records(window, "ManagementVersionTable"), 0);
    EXPECT_FALSE(window.Options.DoNotRecordToManagement); // it may be recorded again
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
}

// From the minute (its pending changes committed first) and from the environment too.
TEST_F(ManagementDeclaration, TheWithdrawalWorksFromTheMinuteAndTheEnvironment)
{
    estimatewindow::Poste& window = OpenWindowIn(Database(), "M");
    for (const char* view : {"M", "E"}) {
        SCOPED_TRACE(view);
        window.MenuStrip(QLatin1String(view));
        toolbars::UpdateMenusForCurrentView(0);
        ASSERT_EQ(window.TheWhereAmIString, QLatin1String(view));
        // Declared afresh in each pass, since the withdrawal of the previous view has deleted the
        // row.
        Declare(window, base);
        window.NeedToSave = false;
        Ui().expectBox(Text(1109), ui::vbYes).expectBox(Text(1703), ui::vbYes);
        ASSERT_TRUE(tools().clickTool("ID_RemoveDeclaration"));
        EXPECT_EQ(Records(window, "ManagementQuotationTable"), 0);
        EXPECT_TRUE(window.NeedToSave);
        EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    }
}

// The main window gives the settings dialogs their numbering window: from the default
// estimates it writes the per-user file, from the estimate options into the estimate.
TEST_F(ManagementDeclaration, TheNumberingWindowWritesThePerUserFileOrTheEstimate)
{
    ASSERT_TRUE(estimatefile::DefaultFile::NumberingWindow());
    startup::G().ManagementDatabaseFile = base;
    int shown = 0;
    // One hook serves both dialogs: clicking Command3 in the settings dialog leads to a nested
    // call for the numbering window. The cast to a reference throws on any other dialog. It stays
    // installed for the second half, so `shown` goes from 1 to 2.
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* settings = dynamic_cast<estimatefile::DefaultFile*>(&dialog)) {
            settings->Command3->click();
            return;
        }
        auto& numbering = dynamic_cast<management::NumGestion&>(dialog);
        ++shown;
        numbering.Text1->setText("P-");
        numbering.Combo1->setCurrentText("3");
        numbering.Combo3->setCurrentIndex(1);
        numbering.Command1->click();
    };
    ASSERT_TRUE(tools().clickTool("ID_NewQuotationParms"));
    EXPECT_EQ(shown, 1);
    // The second and third lines are the prefix and the digit count entered in the hook.
    EXPECT_EQ(testsupport::ReadFile(startup::G().UserSettingsFolder + "Devis.tr2"), "0\r\nP-\r\n3\r\n1\r\n1\r\n1\r\n0\r\n");

    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    window.NeedToSave = false;
    window.GestionEnvirWord = 1 | 2;
    estimatefile::OpenManagementNumbering(base, "CALLEDFROMESTIMATE");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(window.Options.SHAREPrefixIn, "P-");
    EXPECT_EQ(window.Options.SHARENbDigits, 3);
    EXPECT_EQ(window.Options.SHAREFirstNumber, 1);
    // The bits already set must survive: 1 | 2 is 3, and adding 8 gives 11, in the window and in
    // its options alike.
    EXPECT_EQ(window.GestionEnvirWord, 1 | 2 | 8);
    EXPECT_EQ(window.Options.GestionEnvirWord, 1 | 2 | 8);
    EXPECT_TRUE(window.NeedToSave);
    // With an estimate as the target, no settings file may appear beside the management base.
    EXPECT_FALSE(QFile::exists(testsupport::Home() + "office/Devis.tr2"));
}

// The management window brings an older base up to date when it opens on it.
TEST_F(ManagementDeclaration, TheManagementWindowUpgradesAnOlderBase)
{
    database::CreateManagementDatabase(base);
    {
        // Deleting one table from a fresh base makes it look older. The handle is closed before
        // the application opens the same file.
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        db.TableDefs().Delete("WhoManageTable");
        db.Close();
    }
    OpenWindowIn(Database(), "A");
    Ui().expectOpenFiles({base}).expectBox(Text(2649), ui::vbYes);
    bool loaded = false;
    database::G().RunModal = [&](QDialog& dialog) {
        auto* form = dynamic_cast<management::GestionForm*>(&dialog);
        // A failed ASSERT or QTRY_VERIFY leaves only this lambda, so `loaded` stays false and the
        // check after the click reports it as well.
        ASSERT_NE(form, nullptr);
        form->show();
        QTRY_VERIFY(form->Loaded());
        loaded = true;
        form->reject();
    };
    ASSERT_TRUE(tools().clickTool("ID_Gestiondesdevis..."));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    dao::Database db = dao::DBEngine::OpenDatabase(base);
    // Looking up a table that does not exist would raise an error, so 0 means the upgrade put it
    // back.
    EXPECT_EQ(dao::ErrorNumberOf([&] { db.TableDefs()["WhoManageTable"]; }), 0);
    db.Close();
}

} // namespace
