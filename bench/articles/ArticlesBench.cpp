// The article window's work on a generated base of 1,000,000 articles: the
// opening to the first 50 rows, a prefix jump of the search box, and a
// "*CABLE*" filter to its first 50 rows (with the scroll range, which counts
// the filter's records), against a raw SQLite LIKE scan of the same table.
// Prints the times and the filter's ratio to the raw scan (bar: 1.5), and the
// records read by one scroll step (bar: the 50 rows shown).
#include "articles/ArticleBase.h"
#include "articles/ArticleList.h"
#include "database/ArticleDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"

#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kArticles = 1000000;

struct Base {
    QTemporaryDir folder;
    QString path;

    Base()
    {
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        const QString dir = folder.path() + QLatin1Char('/');
        database::CreateArticleDatabase(dir, QStringLiteral("Bench.trb"), {});
        path = dir + QStringLiteral("Bench.trb");
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        dao::RegisterSqlFunctions(db);
        // Generation only: no journal, and the indexes built once after the rows.
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-400000", nullptr, nullptr,
                     nullptr);
        std::vector<std::pair<std::string, std::string>> indexes; // name, creation
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Articles' "
                           "AND sql IS NOT NULL",
                           -1, &list, nullptr);
        while (sqlite3_step(list) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
        sqlite3_finalize(list);
        for (const auto& index : indexes)
            sqlite3_exec(db, ("DROP INDEX \"" + index.first + "\"").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Articles (Description, Reference, Familly, UserDefinedField, Supplier, "
                           "HardPrice) VALUES (?, ?, ?, '', ?, ?)",
                           -1, &insert, nullptr);
        static const char* const words[] = {"CABLE", "DISJONCTEUR", "GAINE", "PRISE", "TUBE"};
        for (int i = 0; i < kArticles; ++i) {
            char description[64], reference[32], family[16];
            std::snprintf(description, sizeof description, "%s %07d", words[(i * 7919LL) % 5], i);
            std::snprintf(reference, sizeof reference, "R%07d", int((i * 7919LL) % kArticles));
            std::snprintf(family, sizeof family, "F%d", i % 97);
            sqlite3_bind_text(insert, 1, description, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, reference, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, family, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, "SUP", -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 5, i * 0.01);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        for (const auto& index : indexes)
            sqlite3_exec(db, index.second.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

Base& TheBase()
{
    static Base base;
    return base;
}

void OpenToFirstRows(benchmark::State& state)
{
    for (auto _ : state) {
        articles::ArticleBase base;
        articles::OpenArticleBase(TheBase().path, 3, base);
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
    articles::OpenArticleBase(TheBase().path, 3, base);
    articles::ArticleList list(base);
    list.Build({}, true);
    list.Fill();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Search(QStringLiteral("PRISE 05")));
}

void FilterCable(benchmark::State& state)
{
    articles::ArticleBase base;
    articles::OpenArticleBase(TheBase().path, 3, base);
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
    sqlite3_open_v2(TheBase().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::RegisterSqlFunctions(db);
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
        if (ran("FilterCable") && time("RawLikeScan") > 0)
            std::printf("\nFilter / raw LIKE scan (bar <= 1.5): %.2f\n", time("FilterCable") / time("RawLikeScan"));
        if (ran("OpenToFirstRows"))
            std::printf("First rows: %.1f ms (bar <= 200)\n", time("OpenToFirstRows"));
        // One scroll step reads the rows shown and no more.
        articles::ArticleBase base;
        articles::OpenArticleBase(TheBase().path, 3, base);
        articles::ArticleList list(base);
        list.Build({}, true);
        list.Fill();
        list.ScrollToPercent(50);
        std::printf("Rows filled by a scroll step: %zu (bar <= %d)\n", list.rows().size(),
                    articles::ArticleList::ViewRows);
    }
};

} // namespace

BENCHMARK(OpenToFirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(PrefixJump)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterCable)->Unit(benchmark::kMillisecond);
BENCHMARK(RawLikeScan)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TheBase();
    ArticleRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
