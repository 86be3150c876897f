// A fixture estimate priced without a window: its task records, its task
// sheet rebuilt from them, and the window values the price chain reads.
#pragma once

#include "estimate/bordereau/PriceChain.h"

#include "../tasks/TaskFixture.h"
#include "estimate/minute/LineCosting.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace bordereau::test {

// Stands in for an estimate window, so the price chain can be called with the object itself. The
// accessors hand out its own records, options and workbooks, and the hooks that would touch the
// screen do nothing. Use it in this order: make(), then options and coefficients, then
// calculate(), then number() or field().
class PricingEstimate : public startup::EstimateWindowBase,
                        public PricingWindow {
public:
    PricingEstimate()
    {
        // The slot selects this estimate's rows in the global coefficient tables. It is marked in
        // use here and given back by the destructor, so it belongs to one object for that object's
        // whole life.
        slot = startup::AllocateEstimateSlot();
        QuotationID = qint16(slot);
        startup::G().Estimates.EstimateSlotInUse[std::size_t(slot)] = true;
    }
    ~PricingEstimate() override
    {
        // The recordsets are closed before the slot is given up, while the estimate still counts
        // as open.
        records.CloseWPRForQuit();
        startup::G().Estimates.EstimateSlotInUse[std::size_t(slot)] = false;
    }

    // --- PricingWindow
    startup::EstimateWindowBase& Base() override { return *this; }
    PricingState& Pricing() override { return state; }
    estimatefile::EstimateOptions& PricingOptions() override { return options; }
    dao::Recordset& TaskRecords() override { return records.WPRCloneRecordset; }
    dao::Recordset& MinuteRecords() override { return records.TableRecordset; }
    sheet::Workbook& PricingBook() override { return book; }
    // A workbook without added sheets counts as no environment, so the tests that need one insert
    // sheets first.
    sheet::Workbook* EnvironmentBook() override { return environment.sheetCount() > 1 ? &environment : nullptr; }
    bool& RunningRecallFlag() override { return runningRecall; }
    bool HasSubTasks(int position) const override { return tree.hasChildren(position); }
    RowWriterSettings RowSettings() const override { return {}; }
    bool RowHeightsSetByHand() const override { return false; }
    void RealignRecordsets() override {}
    double RoundPricePerUnit(double price, bool nudged) const override
    {
        // Goes through the program's own rounding with the current options, so a test changes the
        // rounding by setting ArrondiWord or EnvirWord and not by replacing this method.
        return minute::RoundPricePerUnit({options.ArrondiWord, options.AutoRounding, (options.EnvirWord & 0x2000) != 0},
                                       price, nudged);
    }
    int GetNbDecRoundedPriceInMinutes() const override
    {
        return minute::GetNbDecRoundedPriceInMinutes(options.SharedRoundedMinute);
    }
    bool RecalculateMinutesWithPrices() override
    {
        // Counts the requests and reports success without repricing a minute, so a test can check
        // whether the recalculation was asked for.
        ++minuteRecalculations;
        return true;
    }
    TypedEntryState& TypedEntry() override { return typedEntry; }
    dao::Database EstimateDatabase() override { return records.WPRObject; }
    void SetTaskNodeText(int, const QString&) override {}
    void QuantityStored() override {}
    void StartRepricing() override {}
    void StartAsianTimer() override {}
    void ShowBordereauCellInfo() override {}
    void StartPriceDetails() override {}
    void ShowPriceDetailsLater() override {}
    void RecalculateCosts() override {}
    void MinutePricesUnfixed() override {}
    void RebuildFromRecords() override {}
    LinkingState& Linking() override { return linking; }
    dao::Workspace& EstimateWorkspace() override { return workspace; }
    void ShowLinkMarksLater(int, double) override {}
    bool ChooseLinkBranch(QString&, QString&) override { return false; }

    // Makes the estimate; `prepare` may change its records before they are opened.
    void make(const std::vector<tasks::test::TaskSpec>& specs,
              const std::function<void(const dao::Database&)>& prepare = {})
    {
        // The counter is shared by all the estimates of the test program, so each gets a database
        // name of its own, even when two are alive at once.
        static int made = 0;
        const QString path = tasks::test::MakeEstimate(QStringLiteral("Prices%1").arg(++made), specs);
        {
            dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
            // The minute recalculation leaves the unit cost beside the minute's result.
            db.Execute(QStringLiteral("UPDATE WordProc SET WPRPricePerUnit = WPRPRDataFromMinute"));
            // Comes after the general update, so a test has the last word on the unit cost, and a
            // minute cost it sets to null is not copied there.
            if (prepare)
                prepare(db);
            db.Close();
        }
        // The sequence is fixed: the tree is read from the opened recordsets, and the sheet is
        // filled from both the records and the tree.
        records.open(workspace, path);
        records.assign();
        tree = tasks::FillTaskTree(records.TaskRecordset);
        tasks::X_ScanDataFillSpreadSheet(book, records.WPRCloneRecordset, tree, {}, tasks::test::TemplatePath());
    }
    // Sets a field of the task `key` (a null QVariant stores Null).
    static void Set(const dao::Database& db, const QString& key, const QString& field, const QVariant& value)
    {
        // A column name cannot be bound as a parameter, so it is put into the text, while the
        // value and the key are bound.
        db.Execute(QStringLiteral("UPDATE WordProc SET %1 = ? WHERE WPRIndex = ?").arg(field), {value, key});
    }
    // A field of the task `key` as stored.
    QVariant field(const QString& key, const char* name)
    {
        // Queries the database anew on each call, so the tests see what was stored and not what an
        // open recordset holds. An unknown key yields an invalid QVariant.
        dao::Recordset r = records.WPRObject.OpenRecordset(
            QStringLiteral("SELECT %1 FROM WordProc WHERE WPRIndex = ?").arg(QLatin1String(name)), {key},
            dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
    // Null and a missing task both read as 0 here; use field() where the difference matters.
    double number(const QString& key, const char* name) { return field(key, name).toDouble(); }
    void calculate(bool noMessageAtAll = false)
    {
        bool msgErrorDisp = false;
        CalcAllAndUpdate(*this, msgErrorDisp, noMessageAtAll);
        // Keeps the flag that the calculation hands back by reference, so a test can read it after
        // the run.
        compensationRefused = msgErrorDisp;
    }
    std::array<double, startup::KindCount>& supplyCoeffs()
    {
        // Returns the global row itself, so assigning to an element changes what the next
        // calculation uses.
        return startup::G().Estimates.SupplyKindCoeffs[std::size_t(slot)];
    }
    std::array<double, startup::KindCount>& timeCoeffs()
    {
        return startup::G().Estimates.TimeKindCoeffs[std::size_t(slot)];
    }

    int slot = 0;
    PricingState state;
    estimatefile::EstimateOptions options;
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    tasks::TaskRecordsets records;
    tasks::TaskTree tree;
    sheet::Workbook book;
    sheet::Workbook environment;
    bool runningRecall = false;
    TypedEntryState typedEntry;
    LinkingState linking;
    bool compensationRefused = false;
    int minuteRecalculations = 0;
};

// Inheriting the estimate lets a test body call make() or number() directly, and GoogleTest builds
// a new object, hence a new estimate, for each test.
class PricingFixture : public testing::Test, public PricingEstimate {};

} // namespace bordereau::test
