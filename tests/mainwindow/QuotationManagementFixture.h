// Fixture of the tests that drive the quotation management window from an estimate: the
// management base of the office folder, the window's dialogs answered as set.
#pragma once

#include "EstimateFilesFixture.h"

#include "database/ManagementDatabase.h"
#include "management/GestionForm.h"
#include "management/NotFoundDialogs.h"
#include "management/QuotationsList.h"
#include "printing/GestionListing.h"
#include "printing/PrintGestion.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

#include <functional>

namespace mainwindowtest {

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
            if (auto* picker = dynamic_cast<management::QuotationsList*>(&dialog)) {
                picker->TDBGrid1->setCurrentCell(pickedRow, 0);
                picker->Command1->click();
                return;
            }
            if (auto* missing = dynamic_cast<management::NoBaseFound*>(&dialog)) {
                missing->Command1[std::size_t(noBaseButton)]->click();
                return;
            }
            if (auto* missing = dynamic_cast<management::NoEstimate*>(&dialog)) {
                missing->Command1[std::size_t(noEstimateButton)]->click();
                return;
            }
            if (auto* print = dynamic_cast<reports::PrintGestion*>(&dialog)) {
                print->show();
                print->Options[reports::AllPages]->click();
                print->Command1->click();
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

    // A base made by the program, the program-wide one.
    void CreateBase()
    {
        database::CreateManagementDatabase(base);
        startup::G().ManagementDatabaseFile = base;
    }
    // The management window opened on the estimate, a new quotation recorded from it.
    void RecordNewQuotation()
    {
        OpenManagement([&](management::GestionForm& form) {
            TypeClientAndTitle(form);
            QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        });
    }
    // The record button of the shown tab clicked, the change of a recorded quotation confirmed.
    static void RecordConfirmed(management::GestionForm& form)
    {
        testsupport::Ui().expectBox(startup::Text(1128), ui::vbYes);
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
    }
    QVariantList BaseRow(const QString& sql) const
    {
        dao::Database db = dao::DBEngine::OpenDatabase(base);
        dao::Recordset r = db.OpenRecordset(sql, {}, dao::dbOpenSnapshot);
        QVariantList row;
        for (int i = 0; !r.EOF_() && i < r.Fields().Count(); ++i)
            row << r(i).Value();
        return row;
    }
    static QString Price(const QString& units) { return units + startup::G().DecimalSeparator + "00"; }

    QString base;
    int pickedRow = 0;        // the row the quotation picker answers
    int customerButton = 2;   // the answer to the existing-client question: 0 the base's, 1 the typed, 2 cancel
    int noBaseButton = 2;     // a missing base: 0 look elsewhere, 1 open anyway, 2 cancel
    int noEstimateButton = 2; // a missing quotation: 0 append, 1 replace, 2 cancel, 3 other base, 4 open anyway
};

} // namespace mainwindowtest
