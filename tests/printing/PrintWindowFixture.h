// An estimate window reduced to what the printing needs: two workbooks made by code and
// answers set by the test; the print dialogs answered through the modal runner.
#pragma once

#include "TestSupport.h"

#include "database/Globals.h"
#include "estimatefile/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "printing/PrintingGlobals.h"
#include "printing/PrintWindow.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QDialog>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace printingtest {

class FakePrintWindow : public startup::EstimateWindowBase, public reports::PrintWindow {
public:
    FakePrintWindow()
    {
        estimate.insertSheets(1, 1);
        environ.insertSheets(1, 36);
    }
    startup::EstimateWindowBase& PrintBase() override { return *this; }
    sheet::Workbook& PrintEstimateBook() override { return estimate; }
    sheet::Workbook& PrintEnvironBook() override { return environ; }
    reports::PrintEstimateSettings PrintSettings() const override { return settings; }
    bool EnvironPricesDiffer() override
    {
        ++priceChecks;
        return pricesDiffer;
    }
    bool& PrintRunningRecall() override { return recall; }
    void MarkEnvironChanged() override { ++environChanges; }
    dao::Recordset& PrintTaskRecords() override { return tasks; }
    dao::Recordset& PrintMinuteRecords() override { return lines; }
    bool PrintTaskHasSubTasks(int) const override { return false; }
    void SetNeedToSave() override { needToSave = true; }
    reports::RecapEstimateSettings RecapSettings() const override { return recapSettings; }

    sheet::Workbook estimate; // sheet 1 tasks, sheet 2 bordereau
    sheet::Workbook environ;
    reports::PrintEstimateSettings settings;
    reports::RecapEstimateSettings recapSettings;
    bool pricesDiffer = false;
    int priceChecks = 0;
    bool recall = false;
    int environChanges = 0;
    bool needToSave = false;
    dao::Recordset tasks;
    dao::Recordset lines;
};

// Counts the pages of a PDF file written by Qt.
inline int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

// Answers the print dialog: the printer writes `pdf`.
inline void AcceptPrintDialogInto(QDialog& dialog, const QString& pdf)
{
    auto& print = dynamic_cast<QPrintDialog&>(dialog);
    print.done(QDialog::Accepted);
    print.printer()->setOutputFormat(QPrinter::PdfFormat);
    print.printer()->setOutputFileName(pdf);
}

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::ResetPrintingGlobals();
        estimatefile::ResetGlobals();
        startup::G().ProgramFolder = testsupport::Home() + "program/";
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        reports::ResetPrintingGlobals();
    }
    static QString Pdf(const char* name) { return testsupport::Home() + name + ".pdf"; }
};

} // namespace printingtest
