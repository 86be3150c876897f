// The group window's work on a generated base of 100,000 groups in 500
// families: the opening to its first rows, a prefix search of the list, an
// "EL*" filter of the list by name, and the families tree. The filter runs five
// times, in turn with its floor (a raw SQLite LIKE over the same table); the tree is
// built five times, in turn with its floor (a raw read of its rows in reference
// order). Both floors read on a connection set as the program's; the bars take the
// medians.
// The bars print as "BAR <what>: <value> <= <limit>".
#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../InTurn.h"
#include "../TimingReporter.h"
#include "database/GroupDatabase.h"
#include "groups/GroupBase.h"
#include "groups/GroupFamilies.h"
#include "groups/GroupList.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// Builds one group base on disk, times the program's reads of it against raw SQLite reads, and
// prints the results beside their limits. MakeBase writes the file and leaves its path in
// BasePath; each benchmark then opens and closes its own connection through OpenShared or OpenRaw.
// Work before a benchmark's state loop is not timed, so where the open or the read stands decides
// what the figure covers. GroupBarReporter finds results by name, so a benchmark renamed at its
// registration must be renamed there too.
constexpr int kGroups = 100000;
constexpr int kFamilies = 500;
constexpr int kFirstRows = 23;
constexpr double kFirstRowsBarSeconds = 0.2;
constexpr double kFilterBarRatio = 1.5;
constexpr double kTreeBarSeconds = 0.1;
constexpr int kRounds = 5;

QString& BasePath()
{
    static QString path;
    return path;
}

void Exec(sqlite3* db, const char* sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A raw read-only connection with the functions, page cache and mapping the program's take.
sqlite3* OpenRaw()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(BasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::RegisterSqlFunctions(db);
    Exec(db, "PRAGMA cache_size=-8000; PRAGMA mmap_size=67108864");
    return db;
}

void MakeBase(const QString& folder)
{
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    database::CreateGroupDatabase(folder, QStringLiteral("Bench.grp"), true, false);
    BasePath() = folder + QStringLiteral("Bench.grp");
    sqlite3* db = nullptr;
    sqlite3_open(BasePath().toUtf8().constData(), &db);
    dao::RegisterSqlFunctions(db);
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    static const char* const prefixes[] = {"CH", "EL", "MA", "PE", "PL"};
    static const char* const words[] = {"CHAUFFAGE", "ELECTRICITE", "MACONNERIE", "PEINTURE", "PLOMBERIE"};
    sqlite3_stmt* family = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TreeGroupsTable (GroupName, MasterGroupIndex, GroupReference) VALUES (?, -1, ?)",
                       -1, &family, nullptr);
    for (int f = 0; f < kFamilies; ++f) {
        char code[16], name[48];
        // f % 5 picks the trade and f / 5 numbers it from 000 to 099, so each code is unique:
        // family 419 is "PL083", named "FAMILLE PLOMBERIE 083".
        std::snprintf(code, sizeof code, "%s%03d", prefixes[f % 5], f / 5);
        std::snprintf(name, sizeof name, "FAMILLE %s %03d", words[f % 5], f / 5);
        sqlite3_bind_text(family, 1, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(family, 2, code, -1, SQLITE_TRANSIENT);
        sqlite3_step(family);
        sqlite3_reset(family);
    }
    sqlite3_finalize(family);
    sqlite3_stmt* group = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit, GroupSellingPrice, "
                       "LockTheGroup) VALUES (?, ?, ?, 'U', ?, 0)",
                       -1, &group, nullptr);
    for (int i = 0; i < kGroups; ++i) {
        // 7919 shares no factor with 500, so the groups step through all the families and each
        // gets exactly 200; group 1 falls in family 419. The product is taken in 64 bits, which
        // leaves room for a larger kGroups.
        const int f = int((i * 7919LL) % kFamilies);
        char reference[24], name[64];
        // The reference opens with the code of the group's family and ends with the group's own
        // number, which keeps it unique: group 1 is "PL083-000001".
        std::snprintf(reference, sizeof reference, "%s%03d-%06d", prefixes[f % 5], f / 5, i);
        // 31 leaves 1 when divided by 5, so the words come round in turn and each names 20,000
        // groups, whatever the family: group 1 is "ELECTRICITE 000001" though its reference starts
        // with PL. The "EL" filter therefore has 20,000 generated groups to find.
        std::snprintf(name, sizeof name, "%s %06d", words[(i * 31) % 5], i);
        sqlite3_bind_text(group, 1, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(group, 2, 1001 + i);
        sqlite3_bind_text(group, 3, reference, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(group, 4, i * 0.5);
        sqlite3_step(group);
        sqlite3_reset(group);
    }
    sqlite3_finalize(group);
    // The switch to WAL has to follow the COMMIT, and stays recorded in the file for the
    // connections opened later.
    Exec(db, "COMMIT; PRAGMA journal_mode=WAL");
    sqlite3_close(db);
}

dao::Database OpenShared()
{
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    return groups::OpenGroupBase(workspace, BasePath(), false);
}

void OpenToFirstRows(benchmark::State& state)
{
    for (auto _ : state) {
        // The open and the close are inside the timed loop, since opening is part of what is
        // measured; the read asks for 23 rows only.
        dao::Database base = OpenShared();
        groups::GroupList list;
        list.setGroups(groups::ReadGroups(base, groups::NameOrder, kFirstRows), groups::NameOrder);
        benchmark::DoNotOptimize(list.count());
        base.Close();
    }
}

void PrefixSearch(benchmark::State& state)
{
    dao::Database base = OpenShared();
    groups::GroupList list;
    // The whole list is read before the loop, so only searchRow is timed. The first generated name
    // that fits the search is "PEINTURE 050003", well down the name order.
    list.setGroups(groups::ReadGroups(base, groups::NameOrder), groups::NameOrder);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.searchRow(QStringLiteral("PEINTURE 05")));
    base.Close();
}

void FilterEL(benchmark::State& state)
{
    dao::Database base = OpenShared();
    groups::GroupList list;
    list.setGroups(groups::ReadGroups(base, groups::NameOrder), groups::NameOrder);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            list.filter(groups::MatchingGroupKeys(base, groups::NameOrder, QStringLiteral("EL*"))));
    base.Close();
}

void RawLike(benchmark::State& state)
{
    sqlite3* db = OpenRaw();
    for (auto _ : state) {
        sqlite3_stmt* scan = nullptr;
        // Prepared inside the loop, so each pass pays for compiling its SQL. Asking for the length
        // of each name below makes SQLite fetch the value and not just step over the row.
        sqlite3_prepare_v2(db, "SELECT GroupName FROM Groups WHERE GroupName LIKE 'EL%' ORDER BY GroupName", -1, &scan,
                           nullptr);
        int rows = 0;
        while (sqlite3_step(scan) == SQLITE_ROW)
            rows += sqlite3_column_bytes(scan, 0) > 0 ? 1 : 0;
        benchmark::DoNotOptimize(rows);
        sqlite3_finalize(scan);
    }
    sqlite3_close(db);
}

// The rows the tree is built from, read raw in reference order.
void RawTreeRows(benchmark::State& state)
{
    sqlite3* db = OpenRaw();
    for (auto _ : state) {
        // The total means nothing as a number and only makes the three columns be read. It needs
        // 64 bits: the MasterGroupIndex values of the generated groups alone add up to
        // 5,100,050,000.
        qint64 bytes = 0;
        for (const char* sql :
             {"SELECT GroupReference, GroupName, MasterGroupIndex FROM TreeGroupsTable ORDER BY "
              "GroupReference",
              "SELECT GroupReference, GroupName, MasterGroupIndex FROM Groups ORDER BY GroupReference"}) {
            sqlite3_stmt* scan = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &scan, nullptr);
            while (sqlite3_step(scan) == SQLITE_ROW)
                bytes += sqlite3_column_bytes(scan, 0) + sqlite3_column_bytes(scan, 1) + sqlite3_column_int(scan, 2);
            sqlite3_finalize(scan);
        }
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

void FamiliesTree(benchmark::State& state)
{
    dao::Database base = OpenShared();
    for (auto _ : state)
        benchmark::DoNotOptimize(groups::BuildGroupFamiliesTree(base).nodes.size());
    base.Close();
}

class GroupBarReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        // Each line is printed only if its benchmark ran, and a ratio needs both of its sides.
        // %#.3g keeps trailing zeros, so 0.05 prints as 0.0500.
        if (ran("OpenToFirstRows"))
            benchsupport::PrintBar("BAR group window first rows (median): %#.3g <= %.1f\n",
                                   medianSeconds("OpenToFirstRows"), kFirstRowsBarSeconds);
        if (ran("FilterEL") && ran("RawLike"))
            benchsupport::PrintBar("BAR group filter/raw LIKE (medians): %.2f <= %.1f\n",
                                   medianSeconds("FilterEL") / medianSeconds("RawLike"), kFilterBarRatio);
        if (ran("FamiliesTree"))
            benchsupport::PrintBar("BAR group families tree (median): %#.3g <= %.1f\n", medianSeconds("FamiliesTree"),
                                   kTreeBarSeconds);
        if (ran("RawTreeRows"))
            std::printf("Raw read of the tree's rows in reference order: %.3f s (median)\n",
                        medianSeconds("RawTreeRows"));
        if (ran("PrefixSearch"))
            std::printf("Prefix search: %.3f ms\n", seconds("PrefixSearch") * 1000);
    }
};

} // namespace

BENCHMARK(OpenToFirstRows)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(PrefixSearch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchsupport::BenchApplication app(argc, argv);
    if (!app.argumentsKnown())
        return 1;
    // The base has to exist before RunSpecifiedBenchmarks; unknown arguments end the program
    // before the cost of building it.
    MakeBase(app.folder());
    benchsupport::RegisterInTurn(kRounds, {{"FilterEL", FilterEL, 0}, {"RawLike", RawLike, 0}});
    benchsupport::RegisterInTurn(kRounds, {{"FamiliesTree", FamiliesTree, 0}, {"RawTreeRows", RawTreeRows, 0}});
    GroupBarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
