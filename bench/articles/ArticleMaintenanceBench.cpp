// Upkeep of the 1,000,000-article base: its compaction with the dated copy
// (duplicates looked for, the file compacted, renamed) against a raw SQLite
// VACUUM INTO of the same file, five times in turn, the bar on the medians; and
// the deletion of 10,000 selected articles in one write. Each run works on a
// fresh copy of the generated base.
#include "articles/ArticleBase.h"
#include "articles/ArticleEditing.h"
#include "database/BaseCompaction.h"

#include "../BarLine.h"
#include "../InTurn.h"
#include "../TimingReporter.h"
#include "GeneratedArticleBase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

constexpr int kDeleted = 10000;
constexpr int kRounds = 5;

// A fresh copy of the generated base in a folder of its own.
QString FreshCopy(const QString& name)
{
    const QString folder = benchsupport::TheArticleBase().folder.path() + QStringLiteral("/") + name + QLatin1Char('/');
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("Work.trb");
    QFile::copy(benchsupport::TheArticleBase().path, path);
    // Every run starts with nothing left to write back to the disk.
    ::sync();
    return path;
}

void Compaction(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = FreshCopy(QStringLiteral("compaction"));
        state.ResumeTiming();
        const database::CompactionOutcome outcome =
            database::CompactWithDatedCopy(path, QDateTime::currentDateTime(), [](const dao::Database& base) {
                return articles::RemoveDuplicateArticles(base) > 0;
            });
        if (outcome.failed != database::CompactionOutcome::Done)
            state.SkipWithError("compaction failed");
    }
}

void RawVacuumInto(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = FreshCopy(QStringLiteral("raw"));
        const QByteArray target = (path + QStringLiteral(".vacuum")).toUtf8();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        dao::RegisterSqlFunctions(db);
        sqlite3_stmt* vacuum = nullptr;
        sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr);
        sqlite3_bind_text(vacuum, 1, target.constData(), -1, SQLITE_STATIC);
        if (sqlite3_step(vacuum) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_finalize(vacuum);
        sqlite3_close(db);
    }
}

void DeleteTenThousandSelected(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = FreshCopy(QStringLiteral("delete"));
        articles::ArticleBase base;
        articles::OpenArticleBase(path, 3, base);
        std::vector<QByteArray> bookmarks;
        base.articles.MoveFirst();
        for (int i = 0; i < kDeleted && !base.articles.EOF_(); ++i) {
            bookmarks.push_back(base.articles.Bookmark());
            base.articles.Move(benchsupport::kArticles / kDeleted);
        }
        state.ResumeTiming();
        if (articles::DeleteArticles(base, base.articles, bookmarks) != kDeleted)
            state.SkipWithError("not every article was deleted");
        state.PauseTiming();
        base.close();
        state.ResumeTiming();
    }
}

class MaintenanceReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        if (ran("Compaction") && medianSeconds("RawVacuumInto") > 0)
            benchsupport::PrintBar("\nBAR compaction / raw VACUUM INTO (medians): %.2f <= 1.3\n",
                                   medianSeconds("Compaction") / medianSeconds("RawVacuumInto"));
        if (ran("DeleteTenThousandSelected"))
            benchsupport::PrintBar("BAR delete of %d selected articles (s, median): %.2f <= 2\n", kDeleted,
                                   medianSeconds("DeleteTenThousandSelected"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::TheArticleBase();
    benchsupport::RegisterInTurn(kRounds, {{"Compaction", Compaction}, {"RawVacuumInto", RawVacuumInto}});
    benchmark::RegisterBenchmark("DeleteTenThousandSelected", DeleteTenThousandSelected)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5);
    MaintenanceReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
