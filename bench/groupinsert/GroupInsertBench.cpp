// A group of 200 rows over three levels (G holds 66 articles and S, S holds 66
// and T, T holds 66) inserted against a generated supplier base of 1,000,000
// articles, against a raw sqlite3 seek of its rows' articles (connection,
// statement and the 198 seeks), alone and as one group of a run that keeps its
// bases open, each five times in turn with the floor, the bars on the medians; and
// the check of a base of 10,000 groups.
// The bars print as "BAR <what>: <value> <= <limit>".
#include "database/ArticleDatabase.h"
#include "database/GroupDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "transfer/GroupCheck.h"
#include "transfer/GroupExpansion.h"
#include "transfer/GroupRunBases.h"

#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../DatabaseFolders.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Three levels of 66 articles make 198 article rows, and the two rows that link G to S and S to T
// bring the group to 200.
constexpr int kArticles = 1000000;
constexpr int kRowsPerLevel = 66;
constexpr int kCheckedGroups = 10000;
constexpr int kRounds = 5;
constexpr double kSecondsBar = 0.5;
constexpr double kRawRatioBar = 4;

// The article fill, the group rows and the raw seeks all take their texts from here and from
// ReferenceOf. A change of format therefore reaches all of them, and the rows still match their
// articles.
std::string DescriptionOf(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "ARTICLE %07d", i);
    return text;
}

std::string ReferenceOf(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "R%07d", i);
    return text;
}

// The article each group row names, spread over the base.
int ArticleOfRow(int row)
{
    return int((row * 4999LL + 17) % kArticles);
}

void Exec(sqlite3* db, const char* sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Generates the supplier base and the group base once for all the benchmarks. The folders have to
// be prepared first, as both paths come from DatabaseDirectories.
struct Bases {
    QString supplierPath;
    QString groupPath;

    explicit Bases(const QString& home)
    {
        benchsupport::PrepareDatabaseFolders(home);
        startup::Globals& g = startup::G();
        database::CreateArticleDatabase(g.DatabaseDirectories[1], QStringLiteral("Bench.TRB"), {});
        supplierPath = g.DatabaseDirectories[1] + QStringLiteral("Bench.TRB");
        FillArticles();
        database::CreateGroupDatabase(g.DatabaseDirectories[2], QStringLiteral("Bench.GRP"), false, false);
        groupPath = g.DatabaseDirectories[2] + QStringLiteral("Bench.GRP");
        FillGroups();
    }

    // Fills the million articles over a direct SQLite connection with one prepared statement in
    // one transaction. Journal and syncs are off during the fill, which makes it fast but
    // impossible to roll back; WAL is switched on only after COMMIT, as it cannot be changed
    // inside a transaction.
    void FillArticles() const
    {
        sqlite3* db = nullptr;
        sqlite3_open(supplierPath.toUtf8().constData(), &db);
        dao::RegisterSqlFunctions(db);
        Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Articles (Description, Reference, Familly, Supplier, UserDefinedField, "
                           "HardPrice, Unit) VALUES (?, ?, 'F', 'SUP', '', ?, 'U')",
                           -1, &insert, nullptr);
        for (int i = 0; i < kArticles; ++i) {
            sqlite3_bind_text(insert, 1, DescriptionOf(i).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, ReferenceOf(i).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, i * 0.01);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Exec(db, "COMMIT; PRAGMA journal_mode=WAL");
        sqlite3_close(db);
    }

    // Group 1 (G), 2 (S) and 3 (T) of three levels, then groups 4.. of one
    // article each for the check.
    void FillGroups() const
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(groupPath);
        dao::Workspace& workspace = startup::G().TheWorkspace;
        workspace.BeginTrans();
        // The name also serves as the reference, so a row that links to a group has to carry the
        // group's name in both its description and its reference.
        const auto group = [&](long key, const QString& name) {
            base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference) "
                                        "VALUES (?, ?, ?)"),
                         {name, qlonglong(key), name});
        };
        const auto row = [&](long key, int order, double quantity, const std::string& description,
                             const std::string& reference, int directory, const QString& file) {
            base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, "
                                        "ArticleReference, ArticleQuantity, ArticlePath, ArticleDatabase, "
                                        "AuxGroupIndex) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {order, QString::fromStdString(description), QString::fromStdString(reference), quantity,
                          directory, file, qlonglong(key)});
        };
        const char* const names[] = {"G", "S", "T"};
        int article = 0;
        // The article counter runs on across the levels: G takes rows 0 to 65, S 66 to 131 and T
        // 132 to 197. RawArticleSeeks counts over the same 198 numbers, so both sides look up the
        // same articles.
        for (long level = 0; level < 3; ++level) {
            group(level + 1, QLatin1String(names[level]));
            // Quantities cycle through 1, 2 and 3.
            for (int r = 0; r < kRowsPerLevel; ++r, ++article)
                row(level + 1, r + 1, 1 + r % 3, DescriptionOf(ArticleOfRow(article)),
                    ReferenceOf(ArticleOfRow(article)), 1, QStringLiteral("Bench.TRB"));
            // The link to the next level comes last, as row 67, with quantity 2 and pointing to
            // the group base in directory 2 instead of the article base. T has no such row, which
            // ends the nesting.
            if (level < 2)
                row(level + 1, kRowsPerLevel + 1, 2, names[level + 1], names[level + 1], 2,
                    QStringLiteral("Bench.GRP"));
        }
        // Keys 4 to 10003, each with one article row. The key doubles as the row number, so group
        // 4 names article 20013.
        for (long key = 4; key < 4 + kCheckedGroups; ++key) {
            group(key, QStringLiteral("C%1").arg(key));
            row(key, 1, 1, DescriptionOf(ArticleOfRow(int(key))), ReferenceOf(ArticleOfRow(int(key))), 1,
                QStringLiteral("Bench.TRB"));
        }
        workspace.CommitTrans();
        base.Close();
    }
};

// Gives the benchmark functions access to the bases, as they receive only their state. It points
// to a local of main that lives until the runs are over.
Bases* TheBases = nullptr;

// Stands in for the estimate that receives the group. It accepts every transfer file without doing
// anything with it, so the time measured is that of the expansion and not of an insertion into an
// estimate.
class CountingTarget : public transfer::GroupInsertTarget {
public:
    transfer::GroupEstimateContext EstimateContext() const override
    {
        transfer::GroupEstimateContext context;
        context.viewLetter = QStringLiteral("M");
        return context;
    }
    bool InsertTransferFile(const transfer::MinuteInsertRequest&) override { return true; }
    void InsertBlankLineAtCursor() override {}
    void BeginMinuteUndo(const QString&) override {}
    void DeferMinuteRecalculation(bool) override {}
    void RecalculateMinute() override {}
    transfer::ReplacedLineLabels CurrentLineLabels() const override { return {}; }
    int SelectedConfigurationBlocks() const override { return 0; }
    bool SelectionOnAGroup() const override { return false; }
};

// Expands G with everything below it. No bases are handed over in the run, which is the difference
// from InsertGroupKeptBases.
void InsertGroup(benchmark::State& state)
{
    CountingTarget target;
    transfer::GroupExpansionRun run;
    run.group = {TheBases->groupPath, 2, 1};
    run.quantity = 10;
    for (auto _ : state) {
        const transfer::GroupExpansionResult result = transfer::ExpandTheGroup(run, &target);
        // A full expansion writes 3 x 66 + 3 = 201 records. The check catches one that misses a
        // level or some articles, which would otherwise look like a faster run.
        if (result.recordsWritten != 3 * kRowsPerLevel + 3)
            state.SkipWithError("the group did not expand whole");
        // The program's event loop runs between two insertions.
        QCoreApplication::processEvents();
    }
}

// The same insertion as one group of a command inserting several: the run's
// group and article bases stay open from one group to the next.
void InsertGroupKeptBases(benchmark::State& state)
{
    CountingTarget target;
    // Lives outside the loop and is declared before the run that points to it, so what it holds
    // open carries over from one pass to the next and is still there when the run is destroyed.
    transfer::GroupRunBases bases;
    transfer::GroupExpansionRun run;
    run.group = {TheBases->groupPath, 2, 1};
    run.quantity = 10;
    run.bases = &bases;
    for (auto _ : state) {
        const transfer::GroupExpansionResult result = transfer::ExpandTheGroup(run, &target);
        if (result.recordsWritten != 3 * kRowsPerLevel + 3)
            state.SkipWithError("the group did not expand whole");
        QCoreApplication::processEvents();
    }
}

void RawArticleSeeks(benchmark::State& state)
{
    // The keys are formatted before the loop, so that building the texts does not count as part of
    // the floor.
    std::vector<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < 3 * kRowsPerLevel; ++i)
        keys.emplace_back(DescriptionOf(ArticleOfRow(i)), ReferenceOf(ArticleOfRow(i)));
    for (auto _ : state) {
        // Opening the connection and preparing the statement are timed on each pass along with the
        // 198 seeks, so the floor carries its own opening cost.
        sqlite3* db = nullptr;
        sqlite3_open_v2(TheBases->supplierPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        dao::RegisterSqlFunctions(db);
        sqlite3_stmt* seek = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM Articles WHERE Description = ? AND Reference = ?", -1, &seek, nullptr);
        double total = 0;
        for (const auto& [description, reference] : keys) {
            // SQLITE_STATIC avoids a copy. It is allowed because the strings in keys stay
            // unchanged until after the statement is finalized.
            sqlite3_bind_text(seek, 1, description.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(seek, 2, reference.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(seek) == SQLITE_ROW)
                total += sqlite3_column_double(seek, 10);
            sqlite3_reset(seek);
        }
        benchmark::DoNotOptimize(total);
        sqlite3_finalize(seek);
        sqlite3_close(db);
    }
}

void CheckAllGroups(benchmark::State& state)
{
    transfer::GroupCheckRequest request;
    request.basePath = TheBases->groupPath;
    request.directory = 2;
    // The same key range that FillGroups writes after G, S and T, so the check covers the 10,000
    // one-article groups and leaves the nested ones out.
    for (long key = 4; key < 4 + kCheckedGroups; ++key)
        request.groups.push_back(key);
    for (auto _ : state)
        benchmark::DoNotOptimize(transfer::CheckGroupsForErrors(request).checked);
}

class GroupReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        // The raw median is the divisor of both ratios, hence the test for a value above zero
        // before each. The limit in seconds needs no floor and is printed whenever InsertGroup
        // ran.
        const double raw = medianSeconds("RawArticleSeeks");
        if (ran("InsertGroup"))
            benchsupport::PrintBar("BAR group insertion of 200 rows (s, median): %#.3g <= %.1f\n",
                                   medianSeconds("InsertGroup"), kSecondsBar);
        if (ran("InsertGroup") && raw > 0)
            benchsupport::PrintBar("BAR group insertion / raw sqlite3 seeks of its articles (medians): %.2f <= %.0f\n",
                                   medianSeconds("InsertGroup") / raw, kRawRatioBar);
        if (ran("InsertGroupKeptBases") && raw > 0)
            benchsupport::PrintBar(
                "BAR group insertion within a run (bases kept open) / raw sqlite3 seeks (medians): %.2f <= "
                "%.0f\n",
                medianSeconds("InsertGroupKeptBases") / raw, kRawRatioBar);
        if (ran("CheckAllGroups"))
            benchsupport::PrintBar("BAR check of 10,000 groups (s, median): %#.3g <= 60\n",
                                   medianSeconds("CheckAllGroups"));
    }
};

} // namespace

// One check per repetition, repeated five times, so the median is taken over five whole checks of
// the base.
BENCHMARK(CheckAllGroups)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(5);

int main(int argc, char** argv)
{
    benchsupport::BenchApplication app(argc, argv);
    if (!app.argumentsKnown())
        return 1;
    // The check's closing box is answered at once.
    ui::ScriptedUi answers;
    // The empty handler ignores whatever failure the scripted backend reports, so an unexpected
    // question does not end the run through it.
    answers.setFailureHandler([](const QString&) {});
    ui::SetBackend(&answers);
    // Built after the backend is installed and before anything is run, so generating the million
    // articles stays outside the measured times.
    Bases bases(app.folder());
    TheBases = &bases;
    // The reporter finds its medians by these names, so a renamed entry would drop its line from
    // the summary.
    benchsupport::RegisterInTurn(kRounds, {{"InsertGroup", InsertGroup, 0},
                                           {"RawArticleSeeks", RawArticleSeeks, 0},
                                           {"InsertGroupKeptBases", InsertGroupKeptBases, 0}});
    GroupReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The backend is a local of main, so it is taken out before it is destroyed; otherwise the
    // global setting would be left pointing to a dead object.
    ui::SetBackend(nullptr);
    return 0;
}
