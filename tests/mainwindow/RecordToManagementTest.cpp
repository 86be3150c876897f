#include "EstimateFilesFixture.h"

#include "../management/FullOfficeBase.h"
#include "estimatefile/SaveAs.h"
#include "management/Declaration.h"
#include "management/GestionForm.h"
#include "management/ManagementBase.h"
#include "management/QuotationData.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/RegistryServices.h"
#include "startup/ViewState.h"

using namespace mainwindowtest;
using testsupport::Ui;

namespace {

// The estimate's quotation in an office's base (user values fed by estimate variables),
// and the estimate declared under it.
class RecordToManagement : public EstimateFilesTest {
protected:
    static constexpr double key = 45500.4375;

    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        QDir().mkpath(testsupport::Home() + "office");
        base = testsupport::Home() + "office/Devis.TRC";
        managementtest::CreateFullOfficeBase(base);
        {
            dao::Database db = dao::DBEngine::OpenDatabase(base);
            db.Execute("INSERT INTO Quotation ([QUO-VirtualNumber], [QUO-StoredState], [QUO-Currency], "
                       "[QUO-LastAmount], [Value2]) VALUES (?, 1, 'CHF', 7, 3)",
                       {key});
            // Value 1 fed by SURFACE, value 2 by the absent NOTHING, value 80 by CHANTIER,
            // value 3 stamped with the date, value 51 with the user.
            const std::pair<int, QString> variables[] = {{1, "surface "}, {2, "NOTHING"}, {80, "Chantier"}};
            for (const auto& [n, name] : variables)
                db.Execute("UPDATE ColNames SET VarName = ? WHERE rowid = ?", {name, n});
            db.Execute("UPDATE ColNames SET HeadName = ? WHERE rowid = 3", {startup::Text(8240)});
            db.Execute("UPDATE ColNames SET HeadName = ? WHERE rowid = 51", {startup::Text(8253).toLower()});
        }
        startup::Globals& g = startup::G();
        g.UseManagementDatabase = true;
        g.RecordToManagementOnSave = true;
        g.DefaultManagementRecordMode = 2;
    }
    void TearDown() override
    {
        dao::DBEngine::SetLockTimeout(5000);
        EstimateFilesTest::TearDown();
    }

    estimatewindow::Poste& OpenDeclared()
    {
        estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
        window.WPRObject.Execute("DELETE FROM ManagementQuotationTable");
        window.WPRObject.Execute("INSERT INTO ManagementQuotationTable ([QUO-Database], [QUO-VirtualNumber], "
                                 "[QUO-StoredState]) VALUES (?, ?, 1)",
                                 {base, key});
        window.Options.MasterMoney = " eur";
        SetVariable(window, 0, "OTHER", "1");
        SetVariable(window, 1, "SURFACE", "12,5");
        SetVariable(window, 2, "surface", "99");
        SetVariable(window, 3, "chantier", "\"Ecole des Tilleuls, aile nord, préau et cour de récréation\"");
        return window;
    }
    static void SetVariable(const estimatewindow::Poste& window, int index, const QString& name, const QString& value)
    {
        auto& e = startup::G().Estimates;
        e.EstimateVariableNames[std::size_t(window.QuotationID)][std::size_t(index)] = name;
        e.EstimateVariableValues[std::size_t(window.QuotationID)][std::size_t(index)] = value;
    }
    // The quotation's field `name` in the base.
    QVariant BaseField(const QString& name) const
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        dao::Recordset r =
            db.OpenRecordset(QStringLiteral("SELECT [%1] FROM Quotation WHERE [QUO-VirtualNumber] = ?").arg(name),
                             {key}, dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
    void Save(estimatewindow::Poste& window)
    {
        static_cast<startup::EstimateWindowBase&>(window).SetNeedToSave();
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Save"));
        EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    }
    static double Total(estimatewindow::Poste& window) { return window.EstimateBook().sheet(1).number(3, 9); }

    QString base;
};

// The save records the path, the total, the currency in capitals, the stamps and the
// values of the variables: "12,5" is 12.5, a quoted text is written without its quotes
// and cut to its width, a value whose variable is missing is left alone.
TEST_F(RecordToManagement, TheSaveRecordsTheEstimateIntoItsQuotation)
{
    estimatewindow::Poste& window = OpenDeclared();
    window.EstimateBook().sheet(1).setValue(3, 9, sheet::Value::number(18250.75));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    Save(window);
    EXPECT_EQ(BaseField("FilePath").toString(), startup::GetEstimateFileName(window.QuotationID));
    EXPECT_DOUBLE_EQ(BaseField("QUO-LastAmount").toDouble(), Total(window));
    EXPECT_EQ(BaseField("QUO-Currency").toString(), "EUR");
    EXPECT_DOUBLE_EQ(BaseField(managementtest::UserValueName(1)).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(BaseField(managementtest::UserValueName(2)).toDouble(), 3);
    EXPECT_GE(management::FromDaySerial(BaseField(managementtest::UserValueName(3)).toDouble()), before);
    EXPECT_EQ(BaseField(managementtest::UserValueName(51)).toString(),
              startup::GetWindowsUserName().left(10).trimmed());
    EXPECT_EQ(BaseField(managementtest::UserValueName(80)).toString(),
              QString("Ecole des Tilleuls, aile nord, préau et cour de ré"));
    EXPECT_FALSE(window.NeedToSave); // the record changes nothing in the estimate
}

// Prices waiting for a global recalculation: the save records the path alone; the
// command records everything but the amount, after its message.
TEST_F(RecordToManagement, WrongPricesRecordThePathAloneUnlessAsked)
{
    estimatewindow::Poste& window = OpenDeclared();
    window.Options.FourthEnvirWord = 0;
    startup::SetGlobalPVIsWrong(window, true);
    Ui().expectBox(startup::Text(7827), ui::vbYes);
    Save(window);
    EXPECT_EQ(BaseField("FilePath").toString(), startup::GetEstimateFileName(window.QuotationID));
    EXPECT_DOUBLE_EQ(BaseField("QUO-LastAmount").toDouble(), 7);
    EXPECT_EQ(BaseField("QUO-Currency").toString(), "CHF");
    EXPECT_TRUE(BaseField(managementtest::UserValueName(1)).isNull());

    startup::G().DefaultManagementRecordMode = 0;
    toolbars::UpdateMenusForCurrentView(0);
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_RecordManage")->enabled());
    Ui().expectBox(startup::Text(7829));
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RecordManage"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_DOUBLE_EQ(BaseField("QUO-LastAmount").toDouble(), 7);
    EXPECT_EQ(BaseField("QUO-Currency").toString(), "EUR");
    EXPECT_DOUBLE_EQ(BaseField(managementtest::UserValueName(1)).toDouble(), 12.5);
}

// With the record mode 1 the global recalculation records too; with mode 2 only the save.
TEST_F(RecordToManagement, TheGlobalRecalculationRecordsInModeOne)
{
    estimatewindow::Poste& window = OpenDeclared();
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_SommePV"));
    EXPECT_TRUE(BaseField("FilePath").isNull());
    startup::G().DefaultManagementRecordMode = 1;
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_SommePV"));
    EXPECT_EQ(BaseField("FilePath").toString(), startup::GetEstimateFileName(window.QuotationID));
    EXPECT_DOUBLE_EQ(BaseField("QUO-LastAmount").toDouble(), Total(window));
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
}

// Another workstation holding the base's lock: text 6711 and nothing written.
TEST_F(RecordToManagement, ALockedBaseWritesNothing)
{
    estimatewindow::Poste& window = OpenDeclared();
    dao::DBEngine::SetLockTimeout(100);
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
    dao::Database otherBase = other.OpenDatabase(base);
    {
        management::ImmediateTransaction busy(otherBase);
        Ui().expectBox(startup::Text(6711));
        Save(window);
    }
    otherBase.Close();
    EXPECT_TRUE(BaseField("FilePath").isNull());
    EXPECT_EQ(BaseField("QUO-Currency").toString(), "CHF");
    EXPECT_TRUE(BaseField(managementtest::UserValueName(1)).isNull());
}

// What the record leaves alone: a key found only at 4 decimals, a closed quotation (the
// path only), an estimate kept out of management (the command says so), and a value that
// is no number (0, told once however many fail).
TEST_F(RecordToManagement, OnlyTheExactOpenQuotationIsRecorded)
{
    estimatewindow::Poste& window = OpenDeclared();
    window.WPRObject.Execute("UPDATE ManagementQuotationTable SET [QUO-VirtualNumber] = ?", {key + 0.00001});
    Save(window);
    EXPECT_TRUE(BaseField("FilePath").isNull());

    window.WPRObject.Execute("UPDATE ManagementQuotationTable SET [QUO-VirtualNumber] = ?", {key});
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        db.Execute("UPDATE Quotation SET [QUO-StoredState] = 9999");
    }
    Save(window);
    EXPECT_FALSE(BaseField("FilePath").isNull());
    EXPECT_EQ(BaseField("QUO-Currency").toString(), "CHF");

    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        db.Execute("UPDATE Quotation SET [QUO-StoredState] = 2");
        db.Execute("UPDATE ColNames SET VarName = 'CHANTIER' WHERE rowid = 4");
    }
    SetVariable(window, 1, "SURFACE", "1.234,5");
    Ui().expectBox(startup::Text(7851));
    Save(window);
    EXPECT_EQ(BaseField("QUO-Currency").toString(), "EUR");
    EXPECT_DOUBLE_EQ(BaseField(managementtest::UserValueName(1)).toDouble(), 0);
    EXPECT_DOUBLE_EQ(BaseField(managementtest::UserValueName(4)).toDouble(), 0);

    window.Options.DoNotRecordToManagement = true;
    window.Options.ThisEstimateIsASituation = true;
    startup::G().DefaultManagementRecordMode = 0;
    toolbars::UpdateMenusForCurrentView(0);
    Ui().expectBox(startup::Text(8245));
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RecordManage"));
    EXPECT_TRUE(Ui().pending().isEmpty());
}

// A progress statement saved under another name with the transfer mode 4: its quotation
// becomes a new version of its number, then quotation management opens on it; mode 3
// carries the record on and records it.
TEST_F(RecordToManagement, AStatementSavedAsANewVersionOpensManagement)
{
    estimatewindow::Poste& window = OpenDeclared();
    window.WPRObject.Execute("UPDATE ManagementQuotationTable SET [QUO-QuotationNumber] = 'Q-2024-007', "
                             "[QUO-BoundDate] = '12.03.2025'");
    window.WPRObject.Execute("INSERT INTO ManagementVersionTable ([VS-VersionNumber]) VALUES (1)");
    window.Options.ThisEstimateIsASituation = true;
    window.Options.TransferGestionMAB = 4;
    estimatefile::RecordAsChoice() = [](const QString&, const QString&) { return QStringLiteral("ANOTHERNAME"); };
    int opened = 0;
    database::G().RunModal = [&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<management::GestionForm*>(&dialog), nullptr);
        EXPECT_FALSE(startup::G().OperationRunning);
        ++opened;
        dialog.reject();
    };
    Ui().expectSaveFile(testsupport::Home() + "jobs/Situation 2.DEV");
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_SAVE_AS"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID), testsupport::Home() + "jobs/Situation 2.DEV");
    dao::Recordset record = window.WPRObject.OpenRecordset(
        "SELECT [QUO-QuotationNumber], [QUO-StoredState], [QUO-VirtualNumber], [QUO-BoundDate] "
        "FROM ManagementQuotationTable",
        {}, dao::dbOpenSnapshot);
    EXPECT_EQ(record(0).Value().toString(), "Q-2024-008");
    EXPECT_EQ(record(1).Value().toInt(), 0);
    EXPECT_EQ(record(2).Value().toDouble(), 0);
    EXPECT_EQ(record(3).Value().toString(), "");
    record.Close();
    dao::Recordset versions =
        window.WPRObject.OpenRecordset("SELECT COUNT(*) FROM ManagementVersionTable", {}, dao::dbOpenSnapshot);
    EXPECT_EQ(versions(0).Value().toInt(), 0);
    versions.Close();
    EXPECT_TRUE(BaseField("FilePath").isNull());

    // Mode 3: the next statement keeps the quotation and records its new file.
    window.WPRObject.Execute("UPDATE ManagementQuotationTable SET [QUO-VirtualNumber] = ?", {key});
    window.Options.TransferGestionMAB = 3;
    Ui().expectSaveFile(testsupport::Home() + "jobs/Situation 3.DEV");
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_SAVE_AS"));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(BaseField("FilePath").toString(), testsupport::Home() + "jobs/Situation 3.DEV");
    estimatefile::RecordAsChoice() = {};
}

// An estimate declared in management saved under another name asks which file keeps the
// quotation: Cancel saves nothing, No leaves the new file without it, Yes moves it there.
TEST_F(RecordToManagement, SavingUnderAnotherNameAsksWhichFileKeepsTheQuotation)
{
    estimatewindow::Poste& window = OpenDeclared();
    const QString first = startup::GetEstimateFileName(window.QuotationID);
    // The user's file carries the declaration too, as saved before.
    dao::DBEngine::OpenDatabase(first).Execute(
        "INSERT INTO ManagementQuotationTable ([QUO-Database], [QUO-VirtualNumber]) VALUES (?, ?)", {base, key});
    const auto declaredIn = [](const QString& file) {
        dao::Database db = dao::DBEngine::OpenDatabase(file);
        dao::Recordset r = db.OpenRecordset("SELECT COUNT(*) FROM ManagementQuotationTable", {}, dao::dbOpenSnapshot);
        return r(0).Value().toInt() == 1;
    };
    estimatefile::RecordAsChoice() = [](const QString&, const QString&) { return QStringLiteral("ANOTHERNAME"); };
    const QString question = startup::Text(4082);

    Ui().expectSaveFile(testsupport::Home() + "jobs/Copie.DEV").expectBox(question, ui::vbCancel);
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_SAVE_AS"));
    EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID), first);
    EXPECT_FALSE(QFileInfo::exists(testsupport::Home() + "jobs/Copie.DEV"));

    Ui().expectSaveFile(testsupport::Home() + "jobs/Copie.DEV").expectBox(question, ui::vbNo);
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_SAVE_AS"));
    EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID), testsupport::Home() + "jobs/Copie.DEV");
    EXPECT_FALSE(management::IsDeclaredInManagement(window.WPRObject));
    EXPECT_TRUE(declaredIn(first));

    // Declared again, saved with Yes: the new file takes the quotation from the old one.
    window.WPRObject.Execute("INSERT INTO ManagementQuotationTable ([QUO-Database], [QUO-VirtualNumber], "
                             "[QUO-StoredState]) VALUES (?, ?, 1)",
                             {base, key});
    Ui().expectSaveFile(testsupport::Home() + "jobs/Copie 2.DEV").expectBox(question, ui::vbYes);
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_SAVE_AS"));
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_TRUE(management::IsDeclaredInManagement(window.WPRObject));
    EXPECT_FALSE(declaredIn(testsupport::Home() + "jobs/Copie.DEV"));
    EXPECT_EQ(BaseField("FilePath").toString(), testsupport::Home() + "jobs/Copie 2.DEV");
    estimatefile::RecordAsChoice() = {};
}

} // namespace
