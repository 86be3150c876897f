// The price chain on an estimate of 5,000 tasks (100 chapters of 49 priced
// tasks under the root): one recalculation of all tasks (records read, priced,
// written back, every task row rewritten) against the same record work written
// directly on SQLite (the price fields of every task read, and written back in
// one transaction). Prints the ratio (chain / SQLite).
#include "database/EstimateDatabase.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/minute/LineCosting.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QTemporaryDir>

#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// With the root this makes 1 + 100 + 100 * 49 = 5,001 rows. Both counts must stay at 255 or below,
// because Key() gives chapter and task two hex digits each.
constexpr int kChapters = 100;
constexpr int kTasksPerChapter = 49;

// The order matters to PriceRecordsSqlite: the i-th name is both the i-th column read after the
// rowid and the i-th parameter written. A field added here joins both statements.
const char* const kPriceFields[] = {"WPRQuantity",
                                    "WPRPricePerUnit",
                                    "WPRTotalPrice",
                                    "WPRCoeff",
                                    "WPRByTotal",
                                    "WPRForcedMode",
                                    "WPRForcedPricePerUnit",
                                    "WPRForcedTotalPrice",
                                    "WPRForcedCoeff",
                                    "WPRDataIsWrong",
                                    "WPRPRDataFromMinute",
                                    "WPRIsAMinute",
                                    "WPRSellingPricePerUnit",
                                    "WPRSellingTotalPrice",
                                    "WPRForcedSellingPricePerUnit",
                                    "WPRForcedSellingTotalPrice",
                                    "WPRInternalQuantity",
                                    "WPRPVFromMinute",
                                    "WPRPVAfterCoeffs",
                                    "WPRIsAnOption"};

// Sixteen characters: "01" for the root, two hex digits for the chapter, two for the task, then
// ten zeros. Key(10, 49) is "010A310000000000". The fixed width makes text order follow chapter
// and task order.
QString Key(int chapter, int task)
{
    auto pair = [](int n) { return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper(); };
    return QStringLiteral("01") + pair(chapter) + pair(task) + QString(10, QLatin1Char('0'));
}

// The estimate and what a window holds of it.
class Estimate : public startup::EstimateWindowBase,
                 public bordereau::PricingWindow {
public:
    // The steps depend on each other: the rows are committed and closed before the record sets
    // open the file, the tree is filled from those record sets, and the sheet needs the tree as
    // well as the template on disk.
    Estimate()
    {
        path = folder.path() + QStringLiteral("/bench.dev");
        database::CreateEstimateDatabase(path, true, false, false);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // Drops whatever tasks a new estimate starts with, so the table holds just the rows
        // inserted below.
        db.Execute(QStringLiteral("DELETE FROM WordProc"));
        // This local hides the member of the same name for the rest of the constructor; both come
        // from DefaultWorkspace().
        dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
        workspace.BeginTrans();
        const QString insert = QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRQuantity, "
                                              "WPRPRDataFromMinute, WPRPricePerUnit) VALUES (?, ?, ?, ?, ?, ?)");
        // Numbers the rows in screen order: the root is 0, the first chapter 1, its tasks 2 to 50,
        // the second chapter 51.
        int position = 0;
        db.Execute(insert, {QStringLiteral("0100000000000000"), position++, QStringLiteral("ALL"), 1, 0, 0});
        for (int c = 1; c <= kChapters; ++c) {
            db.Execute(insert, {Key(c, 0).left(4) + QString(12, QLatin1Char('0')), position++,
                                QStringLiteral("C%1").arg(c), 1, 0, 0});
            // Task 10 gets quantity 1 + 10 % 3 = 2 and 100 in both price fields. Quantities stay
            // between 1 and 3.
            for (int t = 1; t <= kTasksPerChapter; ++t)
                db.Execute(insert,
                           {Key(c, t), position++, QStringLiteral("T%1").arg(t), 1 + t % 3, 10.0 * t, 10.0 * t});
        }
        workspace.CommitTrans();
        db.Close();
        slot = startup::AllocateEstimateSlot();
        // The slot number ties this window to its entry in the global estimate arrays, which is
        // marked as in use on the next line.
        QuotationID = qint16(slot);
        startup::G().Estimates.EstimateSlotInUse[std::size_t(slot)] = true;
        records.open(workspace, path);
        records.assign();
        tree = tasks::FillTaskTree(records.TaskRecordset);
        // The template is built in a separate workbook and saved, since the fill below takes it as
        // a path.
        sheet::Workbook model;
        tasks::BuildPstSheetTemplate(model);
        const QString templatePath = folder.path() + QLatin1Char('/') + tasks::TemplateFileName;
        model.write(templatePath);
        tasks::X_ScanDataFillSpreadSheet(book, records.WPRCloneRecordset, tree, {}, templatePath);
        options.PVMode = 0;
        state.CoeffMajor = 20;
    }

    startup::EstimateWindowBase& Base() override { return *this; }
    bordereau::PricingState& Pricing() override { return state; }
    estimatefile::EstimateOptions& PricingOptions() override { return options; }
    // The same record set that filled the sheet in the constructor.
    dao::Recordset& TaskRecords() override { return records.WPRCloneRecordset; }
    dao::Recordset& MinuteRecords() override { return records.TableRecordset; }
    sheet::Workbook& PricingBook() override { return book; }
    // There is no environment workbook here, and the null pointer tells the callers so.
    sheet::Workbook* EnvironmentBook() override { return nullptr; }
    bool& RunningRecallFlag() override { return runningRecall; }
    bool HasSubTasks(int position) const override { return tree.hasChildren(position); }
    bordereau::RowWriterSettings RowSettings() const override { return {}; }
    bool RowHeightsSetByHand() const override { return false; }
    void RealignRecordsets() override {}
    // The rounding choices are read from `options` at each call, so a change there takes effect at
    // the next price.
    double RoundPricePerUnit(double price, bool nudged) const override
    {
        return minute::RoundPricePerUnit({options.ArrondiWord, options.AutoRounding, false}, price, nudged);
    }
    int GetNbDecRoundedPriceInMinutes() const override
    {
        return minute::GetNbDecRoundedPriceInMinutes(options.SharedRoundedMinute);
    }
    bool RecalculateMinutesWithPrices() override { return false; }
    // Nothing is typed into the benchmark's sheets.
    bordereau::TypedEntryState& TypedEntry() override { return typedEntry; }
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
    bordereau::LinkingState& Linking() override { return linking; }
    dao::Workspace& EstimateWorkspace() override { return workspace; }
    void ShowLinkMarksLater(int, double) override {}
    bool ChooseLinkBranch(QString&, QString&) override { return false; }

    // Declared before the record sets and therefore destroyed after them: the folder is deleted
    // once they are gone.
    QTemporaryDir folder;
    QString path;
    int slot = 0;
    bordereau::PricingState state;
    estimatefile::EstimateOptions options;
    tasks::TaskRecordsets records;
    tasks::TaskTree tree;
    sheet::Workbook book;
    bool runningRecall = false;
    bordereau::TypedEntryState typedEntry;
    bordereau::LinkingState linking;
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
};

// The first call builds the estimate and later calls return the same one. Both benchmarks thus
// work on one file, and what one writes the other reads.
Estimate& Data()
{
    static std::unique_ptr<Estimate> estimate(new Estimate);
    return *estimate;
}

void PriceChain(benchmark::State& state)
{
    Estimate& e = Data();
    for (auto _ : state) {
        // Passed by reference, so it is set anew to start each recalculation from the same value.
        bool unspread = false;
        bordereau::CalcAllAndUpdate(e, unspread, true);
    }
    state.counters["tasks"] = double(e.tree.count());
}

void PriceRecordsSqlite(benchmark::State& state)
{
    sqlite3* db = nullptr;
    // A second connection to the estimate file, which the record sets of Data() still hold open.
    sqlite3_open_v2(Data().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    dao::RegisterSqlFunctions(db);
    // Set before the loop, so untimed. Write-ahead logging lets readers on other connections go on
    // while this one writes, and NORMAL syncs less often than FULL.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // The rowid takes column 0, so that field i sits in column i and matches parameter i, as
    // SQLite counts columns from 0 and parameters from 1.
    QByteArray select = "SELECT rowid";
    QByteArray update = "UPDATE WordProc SET ";
    int n = 0;
    for (const char* field : kPriceFields) {
        select += QByteArray(",") + field;
        // n is 0 for the first field, which gets no comma: "WPRQuantity=?,WPRPricePerUnit=?" and
        // so on. After the loop n is the number of fields, 20.
        update += QByteArray(n++ ? "," : "") + field + "=?";
    }
    select += " FROM WordProc ORDER BY WPRIndex, WPRPosOnScreen";
    update += " WHERE rowid=?";
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        // Prepared inside the loop, so compiling both statements counts in the measured time.
        sqlite3_prepare_v2(db, select.constData(), -1, &read, nullptr);
        sqlite3_prepare_v2(db, update.constData(), -1, &write, nullptr);
        // Rows are updated while the select is still stepping. This works because neither the
        // rowid nor the two sort columns are among the updated fields, so no row moves within the
        // scan.
        while (sqlite3_step(read) == SQLITE_ROW) {
            // A NULL field reads as 0.0 and is written back as 0.
            for (int i = 1; i <= n; ++i)
                sqlite3_bind_double(write, i, sqlite3_column_double(read, i) * 1.0);
            // The rowid fills the parameter after the fields, number 21, which is the one in the
            // WHERE clause.
            sqlite3_bind_int64(write, n + 1, sqlite3_column_int64(read, 0));
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

class RatioReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        // A filter can leave out the SQLite benchmark; without its time there is nothing to divide
        // by. With 120 ms for the chain and 40 ms for SQLite the line shows 3.00.
        if (time("PriceRecordsSqlite") > 0)
            std::printf("\nPrice chain / SQLite record work: %.2f\n", time("PriceChain") / time("PriceRecordsSqlite"));
    }
};

} // namespace

// Both are registered in the same unit, so the two times can be compared directly.
BENCHMARK(PriceChain)->Unit(benchmark::kMillisecond);
BENCHMARK(PriceRecordsSqlite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is shown
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the estimate now, or the first benchmark would do it on its first call.
    Data();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
