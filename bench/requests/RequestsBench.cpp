// A request of two conditions and one assignment over a generated article base
// of 1,000,000 articles and over an estimate of 100,000 minute lines, each
// against the raw UPDATE with the same WHERE on the same file (both in a
// transaction rolled back), five rounds of each pair taken in turn. The bar: the
// median of the request within 3 times the median of the raw UPDATE.
#include "BenchSummaries.h"

#include "../BarLine.h"
#include "../InTurn.h"
#include "database/ArticleDatabase.h"
#include "database/EstimateDatabase.h"
#include "platform/dao/Dao.h"
#include "requests/RequestExecution.h"
#include "requests/RequestLanguage.h"
#include "startup/Globals.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace requests;

// Compares the request engine with hand-written SQL on the same rows. Articles and Estimate each
// build their database on first use and keep it, Request assembles and parses the request text,
// and RolledBack wraps each measured step in a transaction that is undone. The four benchmarks are
// registered in pairs during static initialisation, and the summary divides the median of each
// request by that of its raw UPDATE.
constexpr int kArticles = 1000000;
constexpr int kTasks = 1000;
constexpr int kLinesPerTask = 100;
constexpr double kBarRatio = 3.0;
constexpr int kRounds = 5;

QString Folder()
{
    // Evaluated once, at the first call, so ZERADERU_HOME must be set by then; main sets it before
    // running the benchmarks.
    static const QString folder = [] {
        const QString path = qEnvironmentVariable("ZERADERU_HOME") + QStringLiteral("/requests/");
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

dao::Database& Articles()
{
    // Built once and shared by both article benchmarks, which can reuse it because each change to
    // it is rolled back.
    static dao::Database base = [] {
        const QString name = QStringLiteral("Bench.TRB");
        database::CreateArticleDatabase(Folder(), name, {});
        dao::Database db = dao::DBEngine::OpenDatabase(Folder() + name);
        dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
        workspace.BeginTrans();
        // The supplier follows i % 10 and the price i % 100, so S3 has the prices 3, 13 and so on
        // to 93. Those above 50 are 53, 63, 73, 83 and 93: five articles in each hundred, 50,000
        // in all.
        for (int i = 0; i < kArticles; ++i)
            db.Execute(QStringLiteral("INSERT INTO Articles (Description, Supplier, HardPrice) VALUES (?, ?, ?)"),
                       {QStringLiteral("Article %1").arg(i), QStringLiteral("S%1").arg(i % 10), double(i % 100)});
        workspace.CommitTrans();
        return db;
    }();
    return base;
}

dao::Database& Estimate()
{
    static dao::Database estimate = [] {
        const QString path = Folder() + QStringLiteral("Bench.DEV");
        database::CreateEstimateDatabase(path, true, false, false);
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
        workspace.BeginTrans();
        // Both tables are emptied first, so that only the generated rows are counted and matched.
        db.Execute(QStringLiteral("DELETE FROM WordProc"));
        db.Execute(QStringLiteral("DELETE FROM Minute"));
        for (int t = 0; t < kTasks; ++t) {
            // The key is 01 and two bytes in upper-case hexadecimal, filled with zeros to 16
            // characters. Each byte starts at 1, and the second stops at 250 to fit two digits: t
            // = 0 gives 0101010000000000, t = 999 gives 0104FA0000000000.
            const QString key = (QStringLiteral("01%1%2")
                                     .arg(t / 250 + 1, 2, 16, QLatin1Char('0'))
                                     .arg(t % 250 + 1, 2, 16, QLatin1Char('0')))
                                    .toUpper()
                                    .leftJustified(16, QLatin1Char('0'));
            db.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen) VALUES (?, ?)"), {key, t});
            for (int line = 1; line <= kLinesPerTask; ++line)
                db.Execute(
                    QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Supplier, Quantity, PricePerUnit) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {key, line, QStringLiteral("S%1").arg(line % 10), double(line % 5), 10.0});
        }
        workspace.CommitTrans();
        return db;
    }();
    return estimate;
}

// "SI Fournisseur = "S3" ET <number field> > <limit> ALORS <price> = <price> * 1.1 ;"
ParsedRequest Request(const std::vector<RequestField>& fields, RequestKind kind, int numberCaption, int priceCaption,
                      int limit)
{
    // Trimmed, so that the only spaces between words are those added below.
    const auto word = [](int text) { return startup::Text(text).trimmed(); };
    // Keywords and captions come from the loaded language table, so the text is in the language
    // the table holds.
    const QString text = word(5979) + QStringLiteral(" ") + word(656) + QStringLiteral(" = \"S3\" ") + word(2613) +
                         QLatin1Char(' ') + word(numberCaption) + QStringLiteral(" > ") + QString::number(limit) +
                         QLatin1Char(' ') + word(974) + QLatin1Char(' ') + word(priceCaption) + QStringLiteral(" = ") +
                         word(priceCaption) + QStringLiteral(" * 1.1 ;");
    ParseContext context;
    context.kind = kind;
    // Only the address is stored, so the caller's list must stay alive during the parse.
    context.fields = &fields;
    const ParseOutcome outcome = ParseRequest(text, context);
    if (!outcome.accepted)
        std::fprintf(stderr, "request refused: %s\n", qPrintable(outcome.message));
    return outcome.request;
}

template <typename Step> void RolledBack(benchmark::State& state, Step&& step)
{
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    for (auto _ : state) {
        // Without the rollback the increases would compound from one iteration to the next: 53
        // would become 58.3, then 64.13. The opening and the rollback are timed too, for the
        // request and the raw UPDATE alike.
        workspace.BeginTrans();
        step();
        workspace.Rollback();
    }
}

void BM_RawArticlesUpdate(benchmark::State& state)
{
    // Fetched before the timed loop, so that building a million rows on the first call is not
    // measured.
    dao::Database& base = Articles();
    RolledBack(state, [&] {
        base.Execute(
            QStringLiteral("UPDATE Articles SET HardPrice = HardPrice * 1.1 WHERE Supplier = ? AND HardPrice > ?"),
            {QStringLiteral("S3"), 50});
    });
}

void BM_RequestOnArticles(benchmark::State& state)
{
    dao::Database& base = Articles();
    const std::vector<RequestField> fields = ArticleFields();
    // Parsed once, outside the timing; creating the runner and running it are inside. The
    // condition and the assignment use the same caption, as the raw UPDATE both tests and raises
    // HardPrice.
    const ParsedRequest request = Request(fields, RequestKind::ArticleBases, 695, 695, 50);
    RolledBack(state,
               [&] { RequestRunner(fields, request, RequestKind::ArticleBases).RunOnArticles(base, "BENCH", {}); });
}

void BM_RawMinuteUpdate(benchmark::State& state)
{
    dao::Database& estimate = Estimate();
    RolledBack(state, [&] {
        // The generated lines are numbered from 1, so the LineNumber condition excludes none of
        // them.
        estimate.Execute(
            QStringLiteral("UPDATE Minute SET PricePerUnit = PricePerUnit * 1.1 WHERE LineNumber >= 1 AND Supplier = ? "
                           "AND Quantity > ?"),
            {QStringLiteral("S3"), 2});
    });
}

void BM_RequestOnEstimate(benchmark::State& state)
{
    dao::Database& estimate = Estimate();
    const std::vector<RequestField> fields = EstimateLineFields({});
    const ParsedRequest request = Request(fields, RequestKind::EstimateLines, 699, 695, 2);
    RolledBack(state, [&] {
        RequestRunner(fields, request, RequestKind::EstimateLines).RunOnEstimate(estimate, QString(), {});
    });
}

const bool kRegistered = benchrequests::AddSummary([](const benchrequests::SecondsOf& seconds) {
    const auto bar = [&](const char* what, const char* request, const char* raw) {
        // Both times are needed: a filter may leave out one of the pair, and its 0 would make the
        // ratio meaningless. For example, 0.9 s against 0.4 s prints 2.25.
        if (seconds(request) > 0 && seconds(raw) > 0)
            benchsupport::PrintBar("BAR %s request/raw UPDATE (medians): %.2f <= %.1f (%.3f s against %.3f s)\n", what,
                                   seconds(request) / seconds(raw), kBarRatio, seconds(request), seconds(raw));
    };
    bar("1,000,000 articles", "BM_RequestOnArticles", "BM_RawArticlesUpdate");
    bar("100,000 minute lines", "BM_RequestOnEstimate", "BM_RawMinuteUpdate");
});

// Runs before main, which finds the benchmarks already registered. The names must match those the
// summary looks up, or its bar is not printed.
const bool kRegisteredInTurn = [] {
    benchsupport::RegisterInTurn(
        kRounds, {{"BM_RawArticlesUpdate", BM_RawArticlesUpdate}, {"BM_RequestOnArticles", BM_RequestOnArticles}});
    benchsupport::RegisterInTurn(
        kRounds, {{"BM_RawMinuteUpdate", BM_RawMinuteUpdate}, {"BM_RequestOnEstimate", BM_RequestOnEstimate}});
    return true;
}();

} // namespace
