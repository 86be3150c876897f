// The calculation engine on an estimate of 1,000 tasks of 100 minute lines:
// a global recalculation (every line costed and written) against its floor, a
// raw SQLite scan reading the same 100,000 lines plus a raw rewrite of every
// line to the values the recalculation writes; the same recalculation when
// every line already holds its figures against the scan alone; and the
// recalculation of one task after one of its lines changed. Each runs five
// times, in turn with the others; the bars take the medians and print as
// "BAR <what>: <value> <= <limit>".
#include "database/EstimateDatabase.h"
#include "estimate/calc/RecalculateTasks.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"

#include "../BarLine.h"
#include "../CalcEstimate.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTasks = 1000;
constexpr int kLinesPerTask = 100;
constexpr qint64 kLines = qint64(kTasks) * kLinesPerTask;
constexpr int kRounds = 5;
constexpr double kGlobalBarRatio = 1.3;
constexpr double kUpToDateBarRatio = 5;
constexpr double kOneTaskBarMilliseconds = 10;
// The two supply coefficients the global recalculation alternates between.
constexpr std::array<double, 2> kCoefficients = {1.2, 1.3};
// The task whose line the edit benchmark changes.
constexpr int kEditedTask = kTasks / 2;

QString TaskKey(int task)
{
    return benchsupport::CalcTaskKey(task);
}

// The supply coefficient whose figures the lines hold; every run costs with it but a
// changing one, which takes the other so that every line gets a new selling price.
double& HeldCoefficient()
{
    static double held = kCoefficients[0];
    return held;
}

calc::CalcContext Context(const dao::Database& db, double coefficient)
{
    calc::CalcContext context = benchsupport::CalcRunContext(db);
    context.Tables.SupplyKindCoeffs.fill(coefficient);
    return context;
}

void Request(const QString& key)
{
    benchsupport::RequestRecalculation(key);
}

// Costs and writes every line with the supply coefficient `coefficient`; false when the run failed.
bool RecalculateAll(dao::Workspace& workspace, const dao::Database& db, double coefficient)
{
    calc::CalcContext context = Context(db, coefficient);
    context.Costing.CalcReallyEverything = true;
    Request({});
    workspace.BeginTrans();
    calc::RecalculateTasks(context, false);
    workspace.CommitTrans();
    return startup::G().DialogValue6 == -1;
}

bool Exec(sqlite3* db, const QByteArray& sql)
{
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

struct RawClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct ValueFree {
    void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};
using RawDatabase = std::unique_ptr<sqlite3, RawClose>;
using Value = std::unique_ptr<sqlite3_value, ValueFree>;

// The settings of the program's own connection to an estimate that weigh on its
// reads and writes, as statements that give them to another connection.
QByteArrayList ConnectionSettings(const dao::Database& db)
{
    QByteArrayList settings;
    for (const char* name : {"journal_mode", "synchronous", "cache_size", "mmap_size"}) {
        dao::RowReader row = db.ReadRows(QStringLiteral("PRAGMA ") + QLatin1String(name));
        if (row.Next())
            settings << "PRAGMA " + QByteArray(name) + '=' + row.Utf8(0).toByteArray();
    }
    return settings;
}

// Steps `sql` once, `text` bound to its one parameter when it has one: the first column
// of the row it gives, 0 when it gives none, -1 when it fails.
qint64 StepOnce(sqlite3* db, const QByteArray& sql, const QByteArray& text = {})
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    if (sqlite3_bind_parameter_count(statement) == 1)
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    const qint64 result = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : rc == SQLITE_DONE ? 0 : -1;
    sqlite3_finalize(statement);
    return result;
}

// Attaches the database at `file` to `db` as "other".
bool AttachOther(sqlite3* db, const QString& file)
{
    return StepOnce(db, "ATTACH ? AS other", QFile::encodeName(file)) == 0;
}

// The test that a field differs between the rows "a" and "b".
QByteArray Differing(const QByteArray& name)
{
    return "a." + name + " IS NOT b." + name;
}

// The names of the Minute table's fields, from its own schema.
QByteArrayList MinuteFields(sqlite3* db)
{
    QByteArrayList names;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('Minute')", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        names << reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return names;
}

// The Minute rows the global recalculation writes, by row id, and the values of the
// fields it changes in them under each of the two coefficients (a line as the engine
// leaves it after a run with kCoefficients[i] holds Values[i]).
struct LineStates {
    QByteArrayList Columns;
    std::vector<sqlite3_int64> RowIds;
    std::array<std::vector<Value>, 2> Values;

    // Reads them from `db`, whose main file holds the lines of kCoefficients[0] and
    // whose file attached as "other" holds those of kCoefficients[1].
    void Read(sqlite3* db)
    {
        const QByteArray joined = " FROM Minute a JOIN other.Minute b ON a.rowid = b.rowid WHERE ";
        for (const QByteArray& name : MinuteFields(db))
            if (StepOnce(db, "SELECT count(*)" + joined + Differing(name)) > 0)
                Columns << name;
        QByteArrayList differing, read;
        for (const char* side : {"a.", "b."})
            for (const QByteArray& name : Columns)
                read << side + name;
        for (const QByteArray& name : Columns)
            differing << Differing(name);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT a.rowid, " + read.join(", ") + joined + differing.join(" OR ") + " ORDER BY a.rowid",
                           -1, &statement, nullptr);
        const int columns = int(Columns.size());
        while (sqlite3_step(statement) == SQLITE_ROW) {
            RowIds.push_back(sqlite3_column_int64(statement, 0));
            for (int i = 0; i < 2 * columns; ++i)
                Values[i / columns].emplace_back(sqlite3_value_dup(sqlite3_column_value(statement, 1 + i)));
        }
        sqlite3_finalize(statement);
    }

    // Writes the lines of kCoefficients[state] into `db` in one transaction, by one
    // statement per line as the engine does; false when a write failed.
    bool Write(sqlite3* db, int state) const
    {
        QByteArrayList assignments;
        for (const QByteArray& name : Columns)
            assignments << name + " = ?";
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db, "UPDATE Minute SET " + assignments.join(", ") + " WHERE rowid = ?", -1, &update,
                           nullptr);
        const int columns = int(Columns.size());
        bool written = Exec(db, "BEGIN");
        auto value = Values[state].begin();
        for (const sqlite3_int64 rowId : RowIds) {
            for (int i = 1; i <= columns; ++i)
                sqlite3_bind_value(update, i, (value++)->get());
            sqlite3_bind_int64(update, columns + 1, rowId);
            written = sqlite3_step(update) == SQLITE_DONE && written;
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        return Exec(db, "COMMIT") && written;
    }
};

struct Fixture {
    QTemporaryDir folder;
    QString path;
    // A copy the raw rewrite writes into, so that the engine's lines keep their own values;
    // it holds the lines of kCoefficients[rewrittenState].
    QString rewritten;
    int rewrittenState = 0;
    // The settings of the engine's connection to the estimate.
    QByteArrayList settings;
    LineStates lines;

    Fixture()
    {
        path = folder.path() + QStringLiteral("/bench.DEV");
        rewritten = folder.path() + QStringLiteral("/rewritten.DEV");
        benchsupport::WriteCalcEstimate(path, kTasks, kLinesPerTask);
        QFile::copy(path, rewritten);
        // The engine's lines under either coefficient, from its runs on the copies.
        const QString other = folder.path() + QStringLiteral("/other.DEV");
        for (const double coefficient : {kCoefficients[1], kCoefficients[0]}) {
            dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
            dao::Database db = workspace.OpenDatabase(rewritten);
            RecalculateAll(workspace, db, coefficient);
            settings = ConnectionSettings(db);
            db.Close();
            if (coefficient == kCoefficients[1])
                QFile::copy(rewritten, other);
        }
        RawDatabase db = OpenRewritten();
        if (AttachOther(db.get(), other))
            lines.Read(db.get());
        Exec(db.get(), "DETACH other");
        db.reset();
        QFile::remove(other);
    }

    // The rewritten copy opened straight on SQLite with the engine's settings. SQLite maps
    // a file on a read, never on writes alone: one read maps it, so that the writes fetch
    // their pages through the mapping as the engine's connection, which reads the lines, does.
    RawDatabase OpenRewritten() const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(rewritten).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        dao::RegisterSqlFunctions(db); // the collation of the key
        for (const QByteArray& setting : settings)
            Exec(db, setting);
        Exec(db, "SELECT max(rowid) FROM Minute");
        return RawDatabase(db);
    }

    // The copy's Minute rows that differ from the engine's once both hold the lines of
    // the engine's last run, the edited task aside (-1 when the copy could not be brought there).
    qint64 RewrittenRowsDiffering()
    {
        RawDatabase db = OpenRewritten();
        const int held = HeldCoefficient() == kCoefficients[0] ? 0 : 1;
        if (rewrittenState != held && !lines.Write(db.get(), rewrittenState = held))
            return -1;
        if (!AttachOther(db.get(), path))
            return -1;
        QByteArrayList differing = {"b.rowid IS NULL"};
        for (const QByteArray& name : MinuteFields(db.get()))
            differing << Differing(name);
        const qint64 count = StepOnce(db.get(),
                                      "SELECT count(*) FROM Minute a LEFT JOIN other.Minute b ON a.rowid = b.rowid "
                                      "WHERE a.TaskIndex <> ? AND (" +
                                          differing.join(" OR ") + ')',
                                      TaskKey(kEditedTask).toUtf8());
        Exec(db.get(), "DETACH other");
        return count;
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// Every line costed; `changing` turns the supply coefficient to the other one, whatever ran
// before, so that every line gets a new selling price and is written.
void RunGlobal(benchmark::State& state, bool changing)
{
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    dao::Database db = workspace.OpenDatabase(Data().path);
    auto run = [&] {
        if (changing)
            HeldCoefficient() = HeldCoefficient() == kCoefficients[0] ? kCoefficients[1] : kCoefficients[0];
        return RecalculateAll(workspace, db, HeldCoefficient());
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
    const QString key = TaskKey(kEditedTask);
    double price = 10;
    for (auto _ : state) {
        db.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = ? WHERE TaskIndex = ? AND LineNumber = 50"),
                   {price += 1, key});
        calc::CalcContext context = Context(db, HeldCoefficient());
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

// The same lines written straight on SQLite as the global recalculation leaves them:
// every line it writes, by its row id, gets the values of the fields a change of the
// supply coefficient changes (read from the engine's own runs), in one transaction, on
// a connection with the engine's settings. Each iteration writes the other coefficient's
// lines, so every one writes every line as the engine does: what writing alone costs.
void RawRewrite(benchmark::State& state)
{
    Fixture& data = Data();
    const RawDatabase db = data.OpenRewritten();
    for (auto _ : state)
        if (!data.lines.Write(db.get(), data.rewrittenState ^= 1))
            state.SkipWithError("update failed");
    if (qint64(data.lines.RowIds.size()) < kLines)
        state.SkipWithError("lines missing");
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
}

class RatioReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const double scan = medianSeconds("RawScan");
        const double rewrite = medianSeconds("RawRewrite");
        if (scan > 0)
            std::printf("\nRaw scan: %.0f lines/s\n", double(kLines) / scan);
        if (rewrite > 0)
            std::printf("Raw rewrite of every line (%zu rows, fields %s): %.0f lines/s\n", Data().lines.RowIds.size(),
                        Data().lines.Columns.join(", ").constData(), double(kLines) / rewrite);
        if (const double global = medianSeconds("GlobalRecalculation"); global > 0 && scan > 0 && rewrite > 0)
            benchsupport::PrintBar("BAR global recalculation/(raw scan + raw rewrite) (medians): %.2f <= %.1f\n",
                                   global / (scan + rewrite), kGlobalBarRatio);
        if (const double upToDate = medianSeconds("GlobalRecalculationUpToDate"); upToDate > 0 && scan > 0)
            benchsupport::PrintBar("BAR global recalculation of lines up to date/raw scan (medians): %.2f <= %.0f\n",
                                   upToDate / scan, kUpToDateBarRatio);
        // The floor is fair only while it leaves the lines as the engine does.
        if (ran("RawRewrite") && (ran("GlobalRecalculation") || ran("GlobalRecalculationUpToDate")))
            benchsupport::PrintBar("BAR raw rewrite's lines equal to the engine's (1 yes): %d >= 1\n",
                                   Data().RewrittenRowsDiffering() == 0 ? 1 : 0);
        if (ran("OneTaskAfterAnEdit"))
            benchsupport::PrintBar("BAR one task after an edit (ms, median): %#.3g <= %.0f\n",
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
    benchsupport::RegisterInTurn(kRounds, {
                                              {"GlobalRecalculation", GlobalRecalculation, 0},
                                              {"RawScan", RawScan, 0},
                                              {"RawRewrite", RawRewrite, 0},
                                              {"GlobalRecalculationUpToDate", GlobalRecalculationUpToDate, 0},
                                              {"OneTaskAfterAnEdit", OneTaskAfterAnEdit, 0},
                                          });
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
