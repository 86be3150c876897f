// Laying a task's minute of 2,000 lines into the minute sheet (view M): the
// full build from the column definitions and the rows-only rebuild, against a
// raw SQLite walk of the same Minute records. Prints the time per line; the bar
// is 0.3 s for the full build. Then a quantity typed into a minute of a 5,000-task
// estimate up to the bordereau's grand total, the minute closed as the user leaves
// it (a child process, seven rounds on other tasks); the bar is 15 ms on the median
// of the rounds' CPU time.
#include "database/EstimateDatabase.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteWindow.h"
#include "platform/sheet/Workbook.h"
#include "startup/ApplicationSetup.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include "../BarLine.h"
#include "TypedQuantity.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>

namespace {

// The fill loop runs from 0 to kLines inclusive, so the table holds 2,001 records, while the
// per-line figures divide by 2,000.
constexpr int kLines = 2000;
// BM_RawScan spells this key again as a plain literal for its bind, so the two must change
// together.
const QString kTask = QStringLiteral("0101000000000000");

// Each benchmark overwrites its own fields on every iteration, so main prints the last iteration,
// not a mean. A field still at zero means its benchmark did not finish a run, and main tests for
// that before printing.
struct Figures {
    double buildSeconds = 0;
    double rowsSeconds = 0;
    double scanSeconds = 0;
    // The typed quantity: stored in its line, then the minute closed up to the grand total.
    double storeSeconds = 0;
    // Wall time from the end of the store until the grand total has been read back, so it includes
    // the switch to the bordereau and its painting.
    double closeSeconds = 0;
    double typedCpuSeconds = 0;
} figures;

// An estimate of one task and its minute, with the task sheet and bordereau rows the build copies.
class BenchWindow : public minute::MinuteWindow {
public:
    // Builds the whole fixture before any timing starts: the database file, its records, the task
    // sheet and bordereau rows, and the global tables for slot 0.
    explicit BenchWindow(const QString& path)
    {
        database::CreateEstimateDatabase(path, true, false, false);
        db_ = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // Both tables are emptied first, so that they hold the records inserted below and nothing
        // that came with the new database.
        db_.Execute(QStringLiteral("DELETE FROM WordProc"));
        db_.Execute(QStringLiteral("DELETE FROM Minute"));
        db_.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel) VALUES (?, 1, 'Task')"),
                    {kTask});
        dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
        // One transaction spans all the inserts, so they are committed together instead of one by
        // one.
        workspace.BeginTrans();
        dao::Recordset lines = db_.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
        for (int line = 0; line <= kLines; ++line) {
            lines.AddNew();
            lines("TaskIndex").setValue(kTask);
            lines("LineNumber").setValue(line);
            lines("Description").setValue(QStringLiteral("Article %1").arg(line));
            lines("Quantity").setValue(line % 7 + 1);
            lines("PricePerUnit").setValue(12.5);
            lines("LocalDouble").setValue(1);
            lines("SupplyKind").setValue(line % 5 + 1);
            lines("TotalSupply").setValue(12.5 * (line % 7 + 1));
            lines("TotalCost").setValue(12.5 * (line % 7 + 1));
            lines("FreeField").setValue(line % 10 == 0 ? QStringLiteral("   S") : QString());
            lines.Update();
        }
        workspace.CommitTrans();
        tasks_.sheet(1).setText(4, 10, kTask);
        tasks_.sheet(1).setNumber(4, 12, 3);
        // The second sheet has to be inserted before the bordereau row can be written into it.
        tasks_.insertSheets(2, 1);
        tasks_.sheet(2).setText(3, 1, QStringLiteral("1"));
        tasks_.sheet(2).setText(3, 2, QStringLiteral("Task"));
        auto& e = startup::G().Estimates;
        // Names and codes go into slot 0, the one MinuteSlot() returns; index 0 of each table is
        // left as it was.
        for (int n = 1; n < 100; ++n) {
            e.SupplyKindNames[0][std::size_t(n)] = QStringLiteral("Kind %1").arg(n);
            e.CurrencyCodes[0][std::size_t(n)] = QStringLiteral("EUR");
        }
        // Each definition is cleared before its default is set, so nothing from an earlier state
        // of the globals survives in it.
        for (int i = 0; i < startup::MinuteFieldCount; ++i) {
            e.ViewColumnDefs[0][std::size_t(i)] = {};
            startup::SetDefaultColumnDefinition(e.ViewColumnDefs[0][std::size_t(i)], i);
        }
        state_.TaskCurrentlyOpen = kTask;
    }
    int MinuteSlot() const override { return 0; }
    // The books are handed out by reference, so the build writes into this object's members and
    // main can read the row count from the same sheet afterwards.
    sheet::Workbook& MinuteBook() override { return minute_; }
    sheet::Workbook& TaskBook() override { return tasks_; }
    sheet::Workbook& EnvironWorkbook() override { return environment_; }
    dao::Database MinuteDatabase() override { return db_; }
    minute::MinuteSheetState& MinuteState() override { return state_; }
    minute::MinuteDisplaySettings MinuteSettings() const override
    {
        minute::MinuteDisplaySettings s;
        s.ViewLetter = QStringLiteral("M");
        s.MasterMoney = QStringLiteral("EUR");
        return s;
    }
    // Together with the next method this describes a two-node tree: position 0 is a parent, and
    // position 1 is the task, a leaf.
    bool TaskNodeExists(int position) const override { return position <= 1; }
    bool TaskNodeHasChildren(int position) const override { return position == 0; }
    int MinuteWindowHeight() const override { return 9000; }
    void EnableMinuteTaskTools(bool) override {}
    bool SwitchingViews() const override { return false; }
    QString path() const { return db_.Name(); }

private:
    dao::Database db_;
    sheet::Workbook minute_;
    sheet::Workbook tasks_;
    sheet::Workbook environment_;
    minute::MinuteSheetState state_;
};

std::unique_ptr<BenchWindow> window;

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RawScan(benchmark::State& state)
{
    // The scan opens its own read-only connection on the same file, so its time holds none of the
    // dao layer's cost.
    sqlite3* db = nullptr;
    sqlite3_open_v2(window->path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM Minute WHERE TaskIndex = ? ORDER BY LineNumber", -1, &statement, nullptr);
        // SQLITE_STATIC tells SQLite not to copy the text, which is valid because a string literal
        // outlives the statement.
        sqlite3_bind_text(statement, 1, "0101000000000000", -1, SQLITE_STATIC);
        double sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sum += sqlite3_column_double(statement, c);
        sqlite3_finalize(statement);
        // Without a use of the sum, the compiler could drop the additions that consume the column
        // values.
        benchmark::DoNotOptimize(sum);
        figures.scanSeconds = Seconds(start);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullBuild(benchmark::State& state)
{
    for (auto _ : state) {
        // Clearing this flag before every iteration is what separates this benchmark from
        // BM_RowsOnly, which makes the identical call.
        window->MinuteState().ODBCIsBinded = false;
        const auto start = std::chrono::steady_clock::now();
        minute::BuildMinuteSheet(*window, false);
        figures.buildSeconds = Seconds(start);
    }
}
BENCHMARK(BM_FullBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// Leaves the flag as the previous build left it, so it depends on BM_FullBuild having run first;
// the registration order provides that.
void BM_RowsOnly(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        minute::BuildMinuteSheet(*window, false);
        figures.rowsSeconds = Seconds(start);
    }
}
BENCHMARK(BM_RowsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypedQuantity(benchmark::State& state)
{
    QTemporaryDir home;
    for (auto _ : state) {
        QProcess child;
        // Only the error channel is forwarded; standard output stays captured because it carries
        // the three figures parsed below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The trailing slash is required, since Run appends "jobs/Typed.dvz" directly to this
        // path.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("typed"), home.path() + QLatin1Char('/')});
        // The wait has no time limit. A non-zero exit code is the number of the step at which Run
        // stopped, from 1 to 6.
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "typing round: step %d failed\n", child.exitCode());
            state.SkipWithError("the typing round failed");
            return;
        }
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        figures.storeSeconds = parts.value(0).toDouble();
        figures.closeSeconds = parts.value(1).toDouble();
        figures.typedCpuSeconds = parts.value(2).toDouble();
        // Reports only the typed path, leaving out the child's start and the writing and opening
        // of its estimate. It is the sum of two medians, not the median of the rounds' sums.
        state.SetIterationTime(figures.storeSeconds + figures.closeSeconds);
    }
}
// One iteration is enough because the child repeats the typing itself and returns medians.
BENCHMARK(BM_TypedQuantity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The child role branches off before benchmark::Initialize, so its arguments are never parsed
    // as benchmark flags.
    if (argc >= 3 && qstrcmp(argv[1], "typed") == 0) {
        qputenv("QT_LOGGING_RULES", "*.warning=false");
        qputenv("ZERADERU_HOME", argv[2]);
        QApplication app(argc, argv);
        startup::SetUpApplication();
        return typedquantity::Run(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    startup::SetUpApplication();
    QTemporaryDir home;
    qputenv("ZERADERU_HOME", home.path().toUtf8());
    startup::ResetGlobals();
    if (startup::ReadLanguageFile(QCoreApplication::applicationDirPath() + QStringLiteral("/TRResFR.dll")) !=
        startup::LanguageFileRead::Loaded)
        std::printf("language table not loaded: captions are empty\n");
    startup::BuildMinuteFieldTable();
    window = std::make_unique<BenchWindow>(home.filePath(QStringLiteral("Minute.DEV")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.buildSeconds > 0) {
        const int rows = window->MinuteBook().sheet(1).rowCount();
        std::printf("\nminute of %d lines into view M (%d sheet rows):\n", kLines, rows);
        // The bar of 0.3 s over 2,000 lines amounts to 150 us per line. Missing it changes only
        // the printed word, not the exit code.
        std::printf("  full build %.3f s = %.1f us per line (bar: 0.3 s: %s)\n", figures.buildSeconds,
                    figures.buildSeconds / kLines * 1e6, figures.buildSeconds <= 0.3 ? "met" : "NOT met");
        std::printf("  rows-only rebuild %.3f s = %.1f us per line\n", figures.rowsSeconds,
                    figures.rowsSeconds / kLines * 1e6);
        if (figures.scanSeconds > 0)
            std::printf("  %.0fx a raw SQLite scan of the same records (%.1f ms)\n",
                        figures.buildSeconds / figures.scanSeconds, figures.scanSeconds * 1000);
    }
    if (figures.typedCpuSeconds > 0) {
        std::printf("\nquantity typed in a minute of a %d-task estimate, medians of the rounds: stored %.1f ms, "
                    "minute closed to the bordereau total %.1f ms\n",
                    typedquantity::kTasks, figures.storeSeconds * 1000, figures.closeSeconds * 1000);
        benchsupport::PrintBar("BAR typed quantity to bordereau total (CPU ms, median): %.1f <= 15\n",
                               figures.typedCpuSeconds * 1000);
    }
    // The window is a global, so it is released here while the application and the temporary
    // folder holding its database still exist; both are locals that go when main returns.
    window.reset();
    return 0;
}
