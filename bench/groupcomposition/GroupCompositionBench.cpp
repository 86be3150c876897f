// The composition of one group of 1,000 rows in a generated base of 10,000
// groups of 20 rows: shown on the composition sheet, and saved back after a
// change, against a raw SQLite read of the same rows.
// The bars print as "BAR <what>: <value> <= <limit>".
#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../TimingReporter.h"
#include "database/GroupDatabase.h"
#include "groups/GroupBase.h"
#include "groups/GroupComposition.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/sheet/Sheet.h"
#include "startup/Globals.h"

#include <QWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// Group 0 gets 1,000 rows and the other 9,999 get 20 each, 200,980 rows in all, so the big group
// has to be found among many rows that are not its own.
constexpr int kGroups = 10000;
constexpr int kRowsPerGroup = 20;
constexpr int kBigRows = 1000;
// Key of the first group written. MakeBase numbers the groups upward from it, 1001 to 11000, and
// gives the 1,000 rows to this one.
constexpr int kBigGroup = 1001;
constexpr double kBarSeconds = 0.1;

// Filled by MakeBase and read by the window and the raw read, so the base has to be made before a
// benchmark body runs. The function-local static is constructed on first use, not at program
// start.
QString& BasePath()
{
    static QString path;
    return path;
}

// Creates the empty base through the program's own code, then fills it over a direct SQLite
// connection with two prepared statements in a single transaction, which avoids a commit per row.
void MakeBase(const QString& folder)
{
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    database::CreateGroupDatabase(folder, QStringLiteral("Bench.grp"), true, false);
    BasePath() = folder + QStringLiteral("Bench.grp");
    sqlite3* db = nullptr;
    sqlite3_open(BasePath().toUtf8().constData(), &db);
    dao::RegisterSqlFunctions(db);
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* group = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit, GroupSellingPrice, "
                       "LockTheGroup) VALUES (?, ?, ?, 'U', 0, 0)",
                       -1, &group, nullptr);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleReference, "
                       "ArticleFamilly, ArticleQuantity, ArticlePath, ArticleDatabase, ArticleFutureUse, "
                       "AuxGroupIndex) VALUES (?, ?, ?, 'FAM', 1.5, 3, 'Catalogue.trb', 'X00000000012.5000T03', ?)",
                       -1, &row, nullptr);
    for (int g = 0; g < kGroups; ++g) {
        char name[32];
        std::snprintf(name, sizeof name, "GROUPE %05d", g);
        // SQLITE_TRANSIENT makes SQLite copy the text, as the buffers are local to the loop body
        // and reused on each pass.
        sqlite3_bind_text(group, 1, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(group, 2, kBigGroup + g);
        // Skips the seven characters of "GROUPE ", so "GROUPE 00042" gets the reference "00042".
        sqlite3_bind_text(group, 3, name + 7, -1, SQLITE_TRANSIENT);
        sqlite3_step(group);
        // A statement has to be reset before it can be bound and stepped again. The reset keeps
        // the old bindings, but each pass binds all the parameters anew.
        sqlite3_reset(group);
        const int rows = g == 0 ? kBigRows : kRowsPerGroup;
        for (int r = 1; r <= rows; ++r) {
            char description[48], reference[24];
            std::snprintf(description, sizeof description, "ARTICLE %05d DE LA LIGNE %04d", g, r);
            std::snprintf(reference, sizeof reference, "REF%05d%04d", g, r);
            sqlite3_bind_int(row, 1, r);
            sqlite3_bind_text(row, 2, description, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(row, 3, reference, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(row, 4, kBigGroup + g);
            sqlite3_step(row);
            sqlite3_reset(row);
        }
    }
    sqlite3_finalize(group);
    sqlite3_finalize(row);
    // WAL can be switched on only outside a transaction, hence after COMMIT. The mode is recorded
    // in the file, so later connections find it in place.
    sqlite3_exec(db, "COMMIT; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A window in edit mode on the base, as the composition sees it.
class EditingWindow : public groups::CompositionHost {
public:
    // The workspace is declared before the base, so it exists when the base is opened from it and
    // is destroyed after it. The other overrides give fixed answers (edit mode on, nothing marked,
    // locked or being checked) or do nothing, so no real window is needed.
    EditingWindow() : workspace_(dao::DBEngine::CreateWorkspace(QStringLiteral("Bench")))
    {
        base_ = groups::OpenGroupBase(workspace_, BasePath(), true);
    }
    ~EditingWindow() override { base_.Close(); }
    bool InEditMode() const override { return true; }
    dao::Workspace& GroupWorkspace() override { return workspace_; }
    const dao::Database& Base() const override { return base_; }
    void ReinitTimer10() override {}
    int WindowSlot() const override { return 0; }
    void SetCompositionBusy(bool) override {}
    QString GroupBasePath() const override { return BasePath(); }
    bool ShownGroupMarked() const override { return false; }
    bool ShownGroupLocked() const override { return false; }
    void UndoChanged() override {}
    bool CheckRunning() const override { return false; }

private:
    dao::Workspace workspace_;
    dao::Database base_;
};

// The window, the parent and the composition are set up once, outside the timed loop; an iteration
// is one ShowGroup call on the same 1,000 rows. The composition is declared last and so is
// destroyed before the window it works with.
void ShowGroup(benchmark::State& state)
{
    EditingWindow window;
    QWidget parent;
    groups::GroupComposition composition(window, &parent);
    for (auto _ : state) {
        composition.ShowGroup(kBigGroup);
        benchmark::DoNotOptimize(composition.Rows().lastRow());
    }
}

void SaveGroup(benchmark::State& state)
{
    EditingWindow window;
    QWidget parent;
    groups::GroupComposition composition(window, &parent);
    // The save acts on the group currently shown, so one has to be shown first; this is not timed.
    composition.ShowGroup(kBigGroup);
    for (auto _ : state) {
        // Marked again on each pass, so that every timed save follows a change.
        composition.MarkChanged();
        benchmark::DoNotOptimize(composition.RecordTheCurrentGroupShown(false));
    }
}

// The connection is opened once outside the loop, while preparing, stepping and finalizing the
// statement are timed. Only the size of the description, column 1 counted from 0, is read from
// each row; the sum gives the loop a result that cannot be optimized away.
void RawRead(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(BasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::RegisterSqlFunctions(db);
    for (auto _ : state) {
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT ArticleQuantity, ArticleDescription, ArticleReference, ArticleFamilly, "
                           "ArticleSupplier, ArticleUserField, ArticlePath, ArticleDatabase, ArticleFutureUse FROM "
                           "ArticlesInGroup WHERE AuxGroupIndex = ? ORDER BY ArticleOrder",
                           -1, &scan, nullptr);
        sqlite3_bind_int(scan, 1, kBigGroup);
        int bytes = 0;
        while (sqlite3_step(scan) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(scan, 1);
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(scan);
    }
    sqlite3_close(db);
}

class CompositionBarReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        // A benchmark excluded by a filter has no median, so each line is printed only if its
        // benchmark ran. The # in the format keeps trailing zeros: 0.05 prints as 0.0500.
        if (ran("ShowGroup"))
            benchsupport::PrintBar("BAR show a group of 1000 rows (median): %#.3g <= %.1f\n",
                                   medianSeconds("ShowGroup"), kBarSeconds);
        if (ran("SaveGroup"))
            benchsupport::PrintBar("BAR save a group of 1000 rows (median): %#.3g <= %.1f\n",
                                   medianSeconds("SaveGroup"), kBarSeconds);
        // Printed for information without a limit, and only when both sides of the ratio were
        // measured.
        if (ran("ShowGroup") && ran("RawRead"))
            std::printf("Show/raw read of the same rows (medians): %.1f\n",
                        medianSeconds("ShowGroup") / medianSeconds("RawRead"));
    }
};

} // namespace

// Registration happens before main, but the bodies run only in RunSpecifiedBenchmarks, after
// MakeBase. The function names are also the names the reporter asks for, and the unit affects the
// printed table only.
BENCHMARK(ShowGroup)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SaveGroup)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(RawRead)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv)
{
    benchsupport::BenchApplication app(argc, argv);
    if (!app.argumentsKnown())
        return 1;
    MakeBase(app.folder());
    CompositionBarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
