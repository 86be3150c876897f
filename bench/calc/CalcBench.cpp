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
#include <map>
#include <memory>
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

// A raw connection with the settings the program gives a user's estimate.
sqlite3* OpenRaw(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    dao::RegisterSqlFunctions(db); // the collation of the key
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-8000; PRAGMA mmap_size=67108864", nullptr, nullptr,
                 nullptr);
    return db;
}

// The same lines, their row ids and the fields the engine reads, straight from SQLite.
void RawScan(benchmark::State& state)
{
    sqlite3* db = OpenRaw(Data().path, SQLITE_OPEN_READONLY);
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

// The fields a recalculation writes into a line.
constexpr const char* kWrittenFields[] = {"Quantity",     "SupplyKind",  "LocalDouble",        "TimeKind",
                                          "FreeField",    "FreeDouble2", "PriceOff",           "TimeUnit",
                                          "TotalSupply",  "TotalTime",   "TotalAmountForTime", "TotalCost",
                                          "KSPForSupply", "KSPForTime",  "FreeDouble1",        "LineSellingPrice"};

struct ValueFree {
    void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};
using Value = std::unique_ptr<sqlite3_value, ValueFree>;

// A line whose written fields differ between the engine's file and the copy:
// the statement writing those fields by row id, and their values in each file.
struct LineRewrite {
    sqlite3_int64 rowId = 0;
    sqlite3_stmt* update = nullptr;
    std::vector<Value> values; // the engine's, then the copy's
};

// Selects, line by line, the row id, a mask of the written fields that differ
// between the copy and the attached engine's file, then each field in both.
QByteArray DifferenceQuery()
{
    QByteArrayList differs, values;
    for (std::size_t i = 0; i < std::size(kWrittenFields); ++i) {
        const QByteArray field = kWrittenFields[i];
        differs << "((e." + field + " IS NOT c." + field + ") << " + QByteArray::number(qulonglong(i)) + ")";
        values << "e." + field << "c." + field;
    }
    return "SELECT c.rowid, " + differs.join(" | ") + ", " + values.join(", ") +
           " FROM Minute c JOIN engine.Minute e ON e.rowid = c.rowid WHERE c.LineNumber > 0 ORDER BY c.TaskIndex, "
           "c.LineNumber";
}

sqlite3_stmt* UpdateOf(sqlite3* db, unsigned fields)
{
    QByteArrayList assignments;
    for (std::size_t i = 0; i < std::size(kWrittenFields); ++i)
        if (fields & (1u << i))
            assignments << QByteArray(kWrittenFields[i]) + " = ?";
    const QByteArray sql = "UPDATE Minute SET " + assignments.join(", ") + " WHERE rowid = ?";
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &update, nullptr);
    return update;
}

// The lines to rewrite so that the copy holds what the engine's file holds,
// each by a statement of the fields that differ (made once per set of fields).
std::vector<LineRewrite> Differences(sqlite3* db, std::map<unsigned, sqlite3_stmt*>& updates)
{
    sqlite3_stmt* attach = nullptr;
    sqlite3_prepare_v2(db, "ATTACH ? AS engine", -1, &attach, nullptr);
    const QByteArray path = QFile::encodeName(Data().path);
    sqlite3_bind_text(attach, 1, path.constData(), int(path.size()), SQLITE_STATIC);
    sqlite3_step(attach);
    sqlite3_finalize(attach);
    std::vector<LineRewrite> lines;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, DifferenceQuery().constData(), -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) {
        const auto fields = unsigned(sqlite3_column_int64(query, 1));
        if (fields == 0)
            continue;
        LineRewrite& line = lines.emplace_back();
        line.rowId = sqlite3_column_int64(query, 0);
        auto [update, made] = updates.try_emplace(fields);
        if (made)
            update->second = UpdateOf(db, fields);
        line.update = update->second;
        for (int side = 0; side < 2; ++side)
            for (std::size_t i = 0; i < std::size(kWrittenFields); ++i)
                if (fields & (1u << i))
                    line.values.emplace_back(sqlite3_value_dup(sqlite3_column_value(query, int(2 + 2 * i + side))));
    }
    sqlite3_finalize(query);
    sqlite3_exec(db, "DETACH engine", nullptr, nullptr, nullptr);
    return lines;
}

// The same rewrite of the lines straight on SQLite: into a copy of the estimate,
// by row id, in one transaction, the fields of each line whose value the
// recalculation changed, with the values the engine stored (and back to the
// copy's own on every other iteration, as the engine turns its coefficient):
// what writing alone costs.
void RawRewrite(benchmark::State& state)
{
    sqlite3* db = OpenRaw(Data().rewritten, SQLITE_OPEN_READWRITE);
    std::map<unsigned, sqlite3_stmt*> updates;
    const std::vector<LineRewrite> lines = Differences(db, updates);
    std::size_t side = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const LineRewrite& line : lines) {
            const std::size_t count = line.values.size() / 2;
            for (std::size_t i = 0; i < count; ++i)
                sqlite3_bind_value(line.update, int(i + 1), line.values[side * count + i].get());
            sqlite3_bind_int64(line.update, int(count + 1), line.rowId);
            if (sqlite3_step(line.update) != SQLITE_DONE)
                state.SkipWithError("update failed");
            sqlite3_reset(line.update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        side = 1 - side;
    }
    for (const auto& [fields, update] : updates)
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
