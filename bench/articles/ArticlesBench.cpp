// The article window's work on a generated base of 1,000,000 articles: the
// opening to the first 50 rows, a prefix jump of the search box, and a
// "*CABLE*" filter to its first 50 rows (with the scroll range, which counts
// the filter's records), against a raw SQLite LIKE scan of the same table, five
// times in turn. Prints the times and the ratio of the filter's median to the
// raw scan's (bar: 1.3), and the records read by one scroll step (bar: the 50
// rows shown).
#include "articles/ArticleBase.h"
#include "articles/ArticleList.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"

#include "../BarLine.h"
#include "../InTurn.h"
#include "../TimingReporter.h"
#include "GeneratedArticleBase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr double kFilterBarRatio = 1.3;
constexpr int kFirstRowsBarMs = 200;
constexpr int kRounds = 5;

void OpenToFirstRows(benchmark::State& state)
{
    for (auto _ : state) {
        articles::ArticleBase base;
        articles::OpenArticleBase(benchsupport::TheArticleBase().path, 3, base);
        articles::ArticleList list(base);
        list.Build({}, true);
        list.ScrollRange();
        list.Fill();
        benchmark::DoNotOptimize(list.rows().size());
        base.close();
    }
}

void PrefixJump(benchmark::State& state)
{
    articles::ArticleBase base;
    articles::OpenArticleBase(benchsupport::TheArticleBase().path, 3, base);
    articles::ArticleList list(base);
    list.Build({}, true);
    list.Fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Search(QStringLiteral("PRISE 05")));
}

void FilterCable(benchmark::State& state)
{
    articles::ArticleBase base;
    articles::OpenArticleBase(benchsupport::TheArticleBase().path, 3, base);
    articles::ArticleList list(base);
    for (auto _ : state) {
        list.pattern = QStringLiteral("*CABLE*");
        list.Build({}, true);
        list.ScrollRange();
        list.Fill();
        benchmark::DoNotOptimize(list.rows().size());
    }
}

void RawLikeScan(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(benchsupport::TheArticleBase().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::RegisterSqlFunctions(db);
    // The page cache and mapping the program's connections take.
    sqlite3_exec(db, "PRAGMA cache_size=-8000; PRAGMA mmap_size=67108864", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Articles WHERE Description LIKE '%CABLE%'", -1, &scan, nullptr);
        sqlite3_step(scan);
        benchmark::DoNotOptimize(sqlite3_column_int64(scan, 0));
        sqlite3_finalize(scan);
    }
    sqlite3_close(db);
}

class ArticleRatioReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        if (ran("FilterCable") && medianSeconds("RawLikeScan") > 0)
            benchsupport::PrintBar("\nBAR articles \"*CABLE*\" filter/raw LIKE scan (medians): %.2f <= %.1f\n",
                                   medianSeconds("FilterCable") / medianSeconds("RawLikeScan"), kFilterBarRatio);
        if (ran("OpenToFirstRows"))
            benchsupport::PrintBar("BAR articles first rows (ms, median): %.1f <= %d\n",
                                   medianSeconds("OpenToFirstRows") * 1000, kFirstRowsBarMs);
        // One scroll step reads the rows shown and no more.
        articles::ArticleBase base;
        articles::OpenArticleBase(benchsupport::TheArticleBase().path, 3, base);
        articles::ArticleList list(base);
        list.Build({}, true);
        list.Fill();
        list.ScrollToPercent(50);
        benchsupport::PrintBar("BAR articles rows filled by a scroll step: %zu <= %d\n", list.rows().size(),
                               articles::ArticleList::ViewRows);
    }
};

} // namespace

BENCHMARK(OpenToFirstRows)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(PrefixJump)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::TheArticleBase();
    benchsupport::RegisterInTurn(kRounds, {{"FilterCable", FilterCable, 0}, {"RawLikeScan", RawLikeScan, 0}});
    ArticleRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
