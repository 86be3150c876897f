// An estimate window for the environment: a real estimate database, the
// environment workbook, slot 0's arrays with the euro as currency 1.
#pragma once

#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Lifecycle.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace environment {

// Stands in for the estimate window: the service calls return members of this object, and the
// recalculation and save calls only count, so a test can compare the counters before and after an
// action. SetUp prepares slot 0, creates a database file and opens it through the window's own
// workspace; TearDown closes it before the slots are emptied. Open runs the load and then the
// activation, and it is up to the test to call it, since SetUp stops at the opened database.
struct TestWindow : QWidget, startup::EstimateWindowBase, startup::TaskRecordsService, EnvironmentWindow {
    // Declared before the database: members are destroyed in reverse order, so the workspace
    // outlives the database opened from it.
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("#env#"), QStringLiteral("admin"));
    dao::Database database;
    sheet::Workbook book;
    estimatefile::EstimateOptions options;
    bool record = false;
    bool unloaded = false;
    int recalcMarks = 0;
    int saveMarks = 0;

    startup::EstimateWindowBase& Base() override { return *this; }
    estimatefile::EstimateOptions& EnvironOptions() override { return options; }
    dao::Database EstimateDatabase() override { return database; }
    dao::Workspace& EstimateWorkspace() override { return workspace; }
    sheet::Workbook& EnvironWorkbook() override { return book; }
    bool& RecordEnvironSheetFlag() override { return record; }
    bool& UnloadIsOverFlag() override { return unloaded; }
    void WriteRecalcInAllWPRRecords() override { ++recalcMarks; }
    void SetNeedToSave() override { ++saveMarks; }
    sheet::Workbook bill; // F1Book1(0); its sheet 2 is the bill
    sheet::Workbook* BillWorkbook() override { return &bill; }
    // The QWidget base is already built when this initializer runs, so the label becomes its child
    // and is deleted with it.
    QLabel* panel = new QLabel(this);
    QWidget* SSPanel5() const override { return panel; }
};

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startup::G().TempFolder = testsupport::Home();
        startup::G().ProgramFolder = testsupport::BinaryFolder();
        // Slot 0 must exist before the currency arrays below are indexed with it.
        startup::G().Estimates.resize(1);
        window.QuotationID = 0;
        window.options.MasterMoney = QStringLiteral("EUR");
        path = testsupport::Home() + QStringLiteral("estimate.DEV");
        database::CreateEstimateDatabase(path, true, false, false);
        window.database = window.workspace.OpenDatabase(path);
        auto& e = startup::G().Estimates;
        e.CurrencyCodes[0][1] = QStringLiteral("EUR");
        e.CurrencyRates[0][0] = 1;
        e.CurrencyRates[0][1] = 1;
    }
    void TearDown() override
    {
        window.database.Close();
        startup::G().Estimates = {};
    }

    // A new estimate's environment, read and set up.
    void Open()
    {
        EmulateEnvironForm_Load(window, state);
        EnvironForm_Activate(window, state);
    }

    TestWindow window;
    EnvironmentState state;
    QString path;
};

} // namespace environment
