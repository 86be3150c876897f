// An estimate window reduced to what the printing needs: two workbooks made by code and
// answers set by the test; the print dialogs answered through the modal runner.
#pragma once

#include "TestSupport.h"

#include "database/Globals.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "printing/PrintingGlobals.h"
#include "printing/ReportWindow.h"
#include "startup/Globals.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

#include <functional>

namespace printingtest {

using testsupport::PdfPageCount;

// Plays the estimate window for the printing code through three interfaces at once. Most overrides
// hand out references to the public members below, so what the code under test writes can be read
// by the test after the call. Requests that would recalculate, open a dialog or start a timer are
// only counted, listed or flagged.
class FakePrintWindow : public startup::EstimateWindowBase,
                        public startup::TaskRecordsService,
                        public reports::ReportWindow {
public:
    FakePrintWindow()
    {
        estimate.insertSheets(1, 1);
        // Tests address environ sheets by number, up to 25, so the sheets have to exist from the
        // start.
        environ.insertSheets(1, 36);
    }
    startup::EstimateWindowBase& PrintBase() override { return *this; }
    sheet::Workbook& PrintEstimateBook() override { return estimate; }
    sheet::Workbook& PrintEnvironBook() override { return environ; }
    reports::PrintEstimateSettings PrintSettings() const override { return settings; }
    bool EnvironPricesDiffer() override
    {
        // Counts each question, so a test can tell a check that was skipped from one answered with
        // no.
        ++priceChecks;
        return pricesDiffer;
    }
    bool& PrintRunningRecall() override { return recall; }
    void MarkEnvironChanged() override { ++environChanges; }
    dao::Recordset& PrintTaskRecords() override { return tasks; }
    dao::Recordset& PrintMinuteRecords() override { return lines; }
    bool PrintTaskHasSubTasks(int) const override { return false; }
    void SetNeedToSave() override { needToSave = true; }
    QString& SharedDCPFile() override { return dcpFile; }

    // The report generator's hand-off.
    QWidget* SSPanel5() const override { return &panel; }
    // The default false lets the report hand-off go on.
    bool CheckBordereauMatchesTree(bool) override { return bordereauMismatch; }
    estimatefile::EstimateOptions& ReportOptions() override { return options; }
    reports::ReportWindowValues ReportValues() const override { return {}; }
    void RefreshEstimateVariables() override {}
    // A false result is how the window refuses to close the minute, and it makes the hand-off
    // stop.
    bool CloseMinuteForReport() override { return !minuteInError; }
    // The parameter is copied at the moment of the call because the caller empties it afterwards.
    // Nothing in the options is changed, which is what a cancelled dialog looks like.
    void OptionMenu() override { optionRequests << startup::G().DialogParam7; }
    dao::Recordset& ReportTaskRecords() override { return mouseTasks; }
    int TaskRecordCount() override { return taskCount; }
    // An empty optional stands for a task without a tree node, which is different from a node
    // without children. With three tasks, position 0 answers true and positions 1 and 2 answer
    // false; a single task has no children.
    std::optional<bool> TaskNodeHasChildren(int position) const override
    {
        if (position == missingNode)
            return std::nullopt;
        return position == 0 && taskCount > 1;
    }
    void FormatColumnsRounded() override {}
    void RecalculateAllPrices() override { calls << QStringLiteral("CalculGlobal"); }
    void BringWindowsToFront() override {}
    // No real timer runs: the two calls set a flag, and the test calls the tick itself when it
    // wants one.
    void StopReportTimer() override { timerArmed = false; }
    void ArmReportTimer(int) override { timerArmed = true; }

    void SetPrintDialogOpen(bool open) override { printDialogOpen = open; }
    void RecalculateCostPrices() override { calls << QStringLiteral("CalculPr"); }
    void RedistributeSellingPrices() override { calls << QStringLiteral("Redistribute"); }
    bool SellingPriceColumnsShown() const override { return sellingPriceColumns; }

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
    bool printDialogOpen = false;
    QStringList calls; // the recalculations run, in order
    bool sellingPriceColumns = false;
    dao::Recordset tasks;
    dao::Recordset lines;
    QString dcpFile;

    // The hand-off: position 0 holds every other task.
    mutable QLabel panel;
    bool bordereauMismatch = false;
    estimatefile::EstimateOptions options;
    dao::Recordset mouseTasks;
    int taskCount = 0;
    // Positions count from 0, so -1 makes no node missing.
    int missingNode = -1;
    bool minuteInError = false;
    QStringList optionRequests; // DialogParam7 of each options dialog, cancelled
    bool timerArmed = false;
};

// The lines of a settings file, each of which must end with CR LF.
inline QStringList FileLines(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // A text "a CR LF b CR LF" splits into a, b and an empty piece. Taking that last piece off
    // checks the final line end and leaves just the real lines; an empty file gives an empty list.
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString());
    return lines;
}

// Answers the print dialog: the printer writes `pdf`.
inline void AcceptPrintDialogInto(QDialog& dialog, const QString& pdf)
{
    auto& print = dynamic_cast<QPrintDialog&>(dialog);
    // The dialog is closed before the output is chosen, so whatever it writes to the printer on
    // acceptance cannot replace the PDF file set here.
    print.done(QDialog::Accepted);
    print.printer()->setOutputFormat(QPrinter::PdfFormat);
    print.printer()->setOutputFileName(pdf);
}

// Gives each test fresh printing and estimate globals and a program folder under the test home. A
// derived fixture must run this SetUp before its own and this TearDown after its own.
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
        // The runners set by tests capture local variables by reference, so one left in place
        // would reach into a finished test.
        database::G().RunModal = nullptr;
        reports::ResetPrintingGlobals();
    }
    static QString Pdf(const char* name) { return testsupport::Home() + name + ".pdf"; }
};

} // namespace printingtest
