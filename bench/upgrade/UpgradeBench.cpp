// Conversion of an estimate of the oldest layout (5,000 tasks of 20 minute lines)
// to the current one, against a raw copy of the same tables by SQLite alone
// (INSERT ... SELECT into an empty file of the same tables); and the read of a
// file of the older engine's format into a new file of ours, against the
// reader library's own walk over the same rows. The bars print as
// "BAR <what>: <value> <= <limit>".
#include "database/DatabaseCreation.h"
#include "database/EstimateDatabase.h"
#include "database/EstimateUpgrade.h"
#include "platform/dao/OlderFormat.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>

#include "../BenchApplication.h"

#include <benchmark/benchmark.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kTasks = 5000;
constexpr int kLines = 20;
constexpr double kBarRatio = 3.0;
constexpr double kOlderFormatBarRatio = 1.5;
// Runs of each older-format measure; the fastest counts.
constexpr int kOlderFormatRuns = 15;
// The oldest layout: the leading fields of the current task and minute tables.
constexpr int kOldTaskFields = 23;
constexpr int kOldMinuteFields = 30;

QString& Folder()
{
    static QString folder;
    return folder;
}

std::map<std::string, double> seconds;

database::TableSpec Leading(const QString& table, int count)
{
    database::TableSpec spec = database::EstimateTableSpec(table);
    if (count > 0)
        spec.fields.erase(spec.fields.begin() + count, spec.fields.end());
    return spec;
}

// An estimate of the oldest layout: a root task, its sub-tasks, their lines.
void MakeOldEstimate(const QString& path)
{
    QFile::remove(path);
    dao::Database db = database::CreateDatabaseFile(path);
    database::AppendTable(db, Leading(QStringLiteral("WordProc"), kOldTaskFields));
    database::AppendTable(db, Leading(QStringLiteral("Minute"), kOldMinuteFields));
    for (const char* table :
         {"CurrencyTable", "HoursRates", "SupplyKind", "OptionsTable", "OptionsTextTable", "EnvironTable"})
        database::AppendTable(db, Leading(QString::fromLatin1(table), 0));
    db.Execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRQuantity, WPRDataMemo) "
                       "SELECT CASE WHEN i = 0 THEN '0100000000000000' ELSE printf('01%02X%02X0000000000', "
                       "(i - 1) / 200 + 1, (i - 1) % 200 + 1) END, i, 'Tache ' || i, 1, 'Texte de la tache ' || i "
                       "FROM n"),
        {kTasks});
    db.Execute(QStringLiteral("WITH RECURSIVE l(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM l WHERE j < ?) "
                              "INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, PricePerUnit, "
                              "Reference) SELECT WPRIndex, j, 'Ligne ' || j, j + 1, 2.5, 'REF' || j "
                              "FROM WordProc, l WHERE WPRPosOnScreen > 0"),
               {kLines - 1});
    db.Execute(QStringLiteral("INSERT INTO OptionsTable (OptionLabel, OptionValue) VALUES ('VersionIdentifier', 419)"));
    db.Close();
}

double Elapsed(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ConvertOldestEstimate(benchmark::State& state)
{
    const QString path = Folder() + QStringLiteral("Oldest.DEV");
    for (auto _ : state) {
        state.PauseTiming();
        MakeOldEstimate(path);
        startup::G().DialogReply = QStringLiteral("DoNotCreateReplica");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool refused = database::UpgradeEstimateFile(path);
        const double elapsed = Elapsed(start);
        state.SetIterationTime(elapsed);
        if (refused)
            state.SkipWithError("the conversion failed");
        seconds["convert"] = elapsed;
    }
}
BENCHMARK(BM_ConvertOldestEstimate)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same tables as plain SQLite tables (their field names only).
QByteArray PlainTables()
{
    QByteArray sql;
    const std::pair<const char*, int> tables[] = {{"WordProc", kOldTaskFields}, {"Minute", kOldMinuteFields}};
    for (const auto& [table, count] : tables) {
        QStringList names;
        for (const database::FieldSpec& field : Leading(QString::fromLatin1(table), count).fields)
            names << field.name;
        sql += "CREATE TABLE " + QByteArray(table) + " (" + names.join(QStringLiteral(", ")).toUtf8() + ");";
    }
    return sql;
}

// The floor: SQLite alone copies the same rows into an empty file of the same tables.
void BM_RawCopy(benchmark::State& state)
{
    const QString old = Folder() + QStringLiteral("Raw.db");
    const QString copy = Folder() + QStringLiteral("RawCopy.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(old);
        QFile::remove(copy);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(old).constData(), &db);
        const QByteArray fill =
            PlainTables() +
            QByteArray("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRQuantity, WPRDataMemo) "
                       "SELECT printf('T%06d', i), i, 'Tache ' || i, 1, 'Texte de la tache ' || i FROM n;"
                       "WITH RECURSIVE l(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM l WHERE j < %2) "
                       "INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, PricePerUnit, Reference) "
                       "SELECT WPRIndex, j, 'Ligne ' || j, j + 1, 2.5, 'REF' || j FROM WordProc, l "
                       "WHERE WPRPosOnScreen > 0;")
                .replace("%1", QByteArray::number(kTasks))
                .replace("%2", QByteArray::number(kLines - 1));
        sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        sqlite3_open(QFile::encodeName(copy).constData(), &db);
        sqlite3_exec(db, PlainTables().constData(), nullptr, nullptr, nullptr);
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(old).replace('\'', "''") + "' AS old;";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        char* error = nullptr;
        sqlite3_exec(db,
                     "BEGIN; INSERT INTO main.WordProc SELECT * FROM old.WordProc; "
                     "INSERT INTO main.Minute SELECT * FROM old.Minute; COMMIT;",
                     nullptr, nullptr, &error);
        const double elapsed = Elapsed(start);
        if (error) {
            state.SkipWithError(error);
            sqlite3_free(error);
        }
        state.SetIterationTime(elapsed);
        sqlite3_close(db);
        seconds["raw"] = elapsed;
    }
}
BENCHMARK(BM_RawCopy)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const QString kOlderFile = QStringLiteral(ZERADERU_TEST_DATA "/jet/nwind.mdb");

void KeepFastest(const char* name, double elapsed)
{
    const auto found = seconds.find(name);
    seconds[name] = found == seconds.end() ? elapsed : std::min(found->second, elapsed);
}

// The whole read: every table, its fields, rows and indexes, into a new file of ours.
void BM_ReadOlderFormat(benchmark::State& state)
{
    const QString path = Folder() + QStringLiteral("nwind.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int error = dao::ErrorNumberOf([&] { dao::ReadOlderFormatFile(kOlderFile, path); });
        const double elapsed = Elapsed(start);
        state.SetIterationTime(elapsed);
        if (error != 0)
            state.SkipWithError("the read failed");
        KeepFastest("older", elapsed);
    }
}
BENCHMARK(BM_ReadOlderFormat)->UseManualTime()->Iterations(kOlderFormatRuns)->Unit(benchmark::kMillisecond);

// The floor: the library's own walk over the same tables, every column bound and
// every picture read, nothing written.
void BM_LibraryRowWalk(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MdbHandle* mdb = mdb_open(QFile::encodeName(kOlderFile).constData(), MDB_NOFLAGS);
        const GPtrArray* catalog = mdb ? mdb_read_catalog(mdb, MDB_TABLE) : nullptr;
        long rows = 0;
        for (unsigned i = 0; catalog && i < catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
            if (!mdb_is_user_table(entry))
                continue;
            MdbTableDef* table = mdb_read_table(entry);
            mdb_read_columns(table);
            mdb_read_indices(table);
            std::vector<std::vector<char>> bound(table->num_cols, std::vector<char>(MDB_BIND_SIZE));
            for (unsigned c = 0; c < table->num_cols; ++c)
                mdb_bind_column(table, int(c) + 1, bound[c].data(), nullptr);
            mdb_rewind_table(table);
            while (mdb_fetch_row(table)) {
                ++rows;
                for (unsigned c = 0; c < table->num_cols; ++c) {
                    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
                    if (column->col_type == MDB_OLE && column->cur_value_len > 0)
                        free(mdb_ole_read_full(mdb, column, nullptr)); // NOLINT: the library's allocation
                }
            }
            mdb_free_tabledef(table);
        }
        if (mdb)
            mdb_close(mdb);
        const double elapsed = Elapsed(start);
        state.SetIterationTime(elapsed);
        if (rows == 0)
            state.SkipWithError("no rows read");
        KeepFastest("walk", elapsed);
    }
}
BENCHMARK(BM_LibraryRowWalk)->UseManualTime()->Iterations(kOlderFormatRuns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchApplication bench(argc, argv);
    if (!bench.argumentsKnown())
        return 1;
    startup::Globals& g = startup::G();
    g.TheWorkspace = dao::DBEngine::DefaultWorkspace();
    g.UserSettingsFolder = bench.folder() + QStringLiteral("settings/");
    g.TempFolder = bench.folder() + QStringLiteral("temp/");
    QDir().mkpath(g.UserSettingsFolder);
    QDir().mkpath(g.TempFolder);
    Folder() = bench.folder();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (seconds.count("convert") && seconds.count("raw") && seconds["raw"] > 0) {
        std::printf("Conversion of %d tasks of %d lines: %.3f s; raw copy of the same tables: %.3f s\n", kTasks, kLines,
                    seconds["convert"], seconds["raw"]);
        std::printf("BAR conversion/raw copy: %.2f <= %.1f\n", seconds["convert"] / seconds["raw"], kBarRatio);
    }
    if (seconds.count("older") && seconds.count("walk") && seconds["walk"] > 0) {
        std::printf("Read of nwind.mdb into a new file: %.4f s; the library's raw row walk: %.4f s\n", seconds["older"],
                    seconds["walk"]);
        std::printf("BAR older-format read / the library's raw row walk: %.2f <= %.1f\n",
                    seconds["older"] / seconds["walk"], kOlderFormatBarRatio);
    }
    return 0;
}
