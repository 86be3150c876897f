// The calculation engine on an estimate of 1,000 tasks of 100 minute lines:
// a global recalculation (every line costed and written) against its floor, a
// raw SQLite scan reading the same 100,000 lines plus a raw rewrite of what
// changed in every line; the same recalculation when every line already holds
// its figures against the scan alone; and the recalculation of one task after
// one of its lines changed. Each runs five times, in turn with the others; the
// bars take the medians and print as "BAR <what>: <value> <= <limit>".
#include "database/EstimateDatabase.h"
#include "estimate/calc/RecalculateTasks.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"

#include "../BarLine.h"
#include "../CalcEstimate.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kTasks = 1000;
constexpr int kLinesPerTask = 100;
constexpr qint64 kLines = qint64(kTasks) * kLinesPerTask;
constexpr int kRounds = 5;
constexpr double kGlobalBarRatio = 1.3;
constexpr double kUpToDateBarRatio = 5;
constexpr double kOneTaskBarMilliseconds = 10;

QString TaskKey(int task)
{
    return benchsupport::CalcTaskKey(task);
}

struct Fixture {
    QTemporaryDir folder;
    QString path;
    // A copy the raw rewrite writes into, so that the engine's lines keep their own values.
    QString rewritten;

    Fixture()
    {
        path = folder.path() + QStringLiteral("/bench.DEV");
        rewritten = folder.path() + QStringLiteral("/rewritten.DEV");
        benchsupport::WriteCalcEstimate(path, kTasks, kLinesPerTask);
        QFile::copy(path, rewritten);
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// The supply coefficient whose figures the lines hold; every run costs with it but a
// changing one, which takes the other so that every line gets a new selling price.
double& HeldCoefficient()
{
    static double held = 1.2;
    return held;
}

calc::CalcContext Context(const dao::Database& db)
{
    calc::CalcContext context = benchsupport::CalcRunContext(db);
    context.Tables.SupplyKindCoeffs.fill(HeldCoefficient());
    return context;
}

void Request(const QString& key)
{
    benchsupport::RequestRecalculation(key);
}

// Every line costed; `changing` turns the supply coefficient to the other one, whatever ran
// before, so that every line gets a new selling price and is written.
void RunGlobal(benchmark::State& state, bool changing)
{
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    dao::Database db = workspace.OpenDatabase(Data().path);
    auto run = [&] {
        if (changing)
            HeldCoefficient() = HeldCoefficient() == 1.2 ? 1.3 : 1.2;
        calc::CalcContext context = Context(db);
        context.Costing.CalcReallyEverything = true;
        Request({});
        workspace.BeginTrans();
        calc::RecalculateTasks(context, false);
        workspace.CommitTrans();
        return startup::G().DialogValue6 == -1;
    };
    if (!changing)
        run(); // the lines hold the figures of these coefficients
    for (auto _ : state)
        if (!run())
            state.SkipWithError("run failed");
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
    db.Close();
}

void GlobalRecalculation(benchmark::State& state)
{
    RunGlobal(state, true);
}

void GlobalRecalculationUpToDate(benchmark::State& state)
{
    RunGlobal(state, false);
}

void OneTaskAfterAnEdit(benchmark::State& state)
{
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    dao::Database db = workspace.OpenDatabase(Data().path);
    const QString key = TaskKey(kTasks / 2);
    double price = 10;
    for (auto _ : state) {
        db.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = ? WHERE TaskIndex = ? AND LineNumber = 50"),
                   {price += 1, key});
        calc::CalcContext context = Context(db);
        Request(key);
        workspace.BeginTrans();
        calc::RecalculateTasks(context, true);
        workspace.CommitTrans();
        if (startup::G().DialogValue6 != -1)
            state.SkipWithError("run failed");
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kLinesPerTask), benchmark::Counter::kIsIterationInvariantRate);
    db.Close();
}

// The same lines, their row ids and the fields the engine reads, straight from SQLite.
void RawScan(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Data().path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::RegisterSqlFunctions(db); // the collation of the key
    const char* sql =
        "SELECT rowid, TaskIndex, LineNumber, Unit, Quantity, PricePerUnit, LocalDouble, SupplyKind, PriceOff, "
        "CoeffOnPrice, TotalSupply, TimePerUnit, TimeUnit, TimeKind, CoeffOnTime, TotalTime, "
        "TotalAmountForTime, TotalCost, FreeField, KSPForSupply, KSPForTime, LineSellingPrice, "
        "FreeDouble1, FreeDouble2 FROM Minute WHERE LineNumber > 0 ORDER BY TaskIndex, LineNumber";
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        double sum = 0;
        qint64 rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                sum += sqlite3_column_type(statement, i) == SQLITE_TEXT ? sqlite3_column_bytes(statement, i)
                                                                        : sqlite3_column_double(statement, i);
            ++rows;
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(sum);
        if (rows != kLines)
            state.SkipWithError("wrong line count");
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
    sqlite3_close(db);
}

// The same rewrite of every line straight on SQLite: the fields a change of the
// supply coefficient changes (the line's coefficient, unit and total selling
// prices), by the row id the scan read, in one transaction: what writing alone costs.
void RawRewrite(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Data().rewritten).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    dao::RegisterSqlFunctions(db);
    std::vector<sqlite3_int64> rowIds;
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM Minute WHERE LineNumber > 0 ORDER BY TaskIndex, LineNumber", -1, &scan,
                       nullptr);
    while (sqlite3_step(scan) == SQLITE_ROW)
        rowIds.push_back(sqlite3_column_int64(scan, 0));
    sqlite3_finalize(scan);
    if (qint64(rowIds.size()) != kLines)
        state.SkipWithError("wrong line count");
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Minute SET KSPForSupply = ?, FreeDouble1 = ?, LineSellingPrice = ? WHERE rowid = ?",
                       -1, &update, nullptr);
    double value = 1;
    for (auto _ : state) {
        value += 1;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const sqlite3_int64 rowId : rowIds) {
            sqlite3_bind_double(update, 1, value);
            sqlite3_bind_double(update, 2, value * 10);
            sqlite3_bind_double(update, 3, value * 100);
            sqlite3_bind_int64(update, 4, rowId);
            if (sqlite3_step(update) != SQLITE_DONE)
                state.SkipWithError("update failed");
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
    sqlite3_close(db);
}

class RatioReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const double scan = medianSeconds("RawScan");
        const double rewrite = medianSeconds("RawRewrite");
        if (scan > 0)
            std::printf("\nRaw scan: %.0f lines/s\n", double(kLines) / scan);
        if (rewrite > 0)
            std::printf("Raw rewrite of every line: %.0f lines/s\n", double(kLines) / rewrite);
        if (const double global = medianSeconds("GlobalRecalculation"); global > 0 && scan > 0 && rewrite > 0)
            benchsupport::PrintBar("BAR global recalculation/(raw scan + raw rewrite) (medians): %.2f <= %.1f\n",
                                   global / (scan + rewrite), kGlobalBarRatio);
        if (const double upToDate = medianSeconds("GlobalRecalculationUpToDate"); upToDate > 0 && scan > 0)
            benchsupport::PrintBar("BAR global recalculation of lines up to date/raw scan (medians): %.2f <= %.0f\n",
                                   upToDate / scan, kUpToDateBarRatio);
        if (ran("OneTaskAfterAnEdit"))
            benchsupport::PrintBar("BAR one task after an edit (ms, median): %.2f <= %.0f\n",
                                   medianSeconds("OneTaskAfterAnEdit") * 1000, kOneTaskBarMilliseconds);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Data();
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> benchmarks[] = {
        {"GlobalRecalculation", GlobalRecalculation},
        {"RawScan", RawScan},
        {"RawRewrite", RawRewrite},
        {"GlobalRecalculationUpToDate", GlobalRecalculationUpToDate},
        {"OneTaskAfterAnEdit", OneTaskAfterAnEdit},
    };
    for (int round = 0; round < kRounds; ++round)
        for (const auto& [name, function] : benchmarks)
            benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
