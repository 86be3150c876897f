// The update of every task's minute lines from the article bases: an estimate
// of 2,000 tasks of 50 lines whose lines name the older copy of a dated
// supplier base of 200,000 articles, updated from the newest copy with the
// discount base's rates, each run from the same estimate. Against a raw loop of
// indexed sqlite3 look-ups of the same references in the same base; each runs
// five times, in turn with the other, and the bars take the medians. Prints the
// lines per second and "BAR whole-estimate update / raw sqlite3 look-ups (medians):
// <ratio> <= 3" and "BAR seconds for 100,000 lines (median): <s> <= 30".
#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include "database/ArticleDatabase.h"
#include "database/DiscountDatabase.h"
#include "database/EstimateDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DatabaseFiles.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"
#include "transfer/LineUpdate.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// Builds supplier, discount and estimate bases, times the program's update of the estimate's lines
// against bare look-ups, and prints the ratio and the time beside their limits. The Fixture that
// main puts in Data() holds the paths and the open estimate, and must exist before either
// benchmark runs. ArticleOf and Reference tie the two sides together: MakeEstimate writes its
// lines with them, and RawLookups asks for the same references in the same order.
// WholeEstimateUpdate changes the estimate, so it calls Restore before each run.
constexpr int kTasks = 2000;
constexpr int kLinesPerTask = 50;
constexpr int kArticles = 200000;
constexpr int kFamilies = 100;
constexpr double kBarRatio = 3;
constexpr double kBarSeconds = 30;
constexpr int kRounds = 5;
const char* const kNewest = "Cables [0126].trb";

QString Reference(int n)
{
    return QStringLiteral("R%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The remainder keeps the families within F00 to F99, the ones MakeDiscountBase gives a rate:
// article 112648 is in F48.
QString Family(int n)
{
    return QStringLiteral("F%1").arg(n % kFamilies, 2, 10, QLatin1Char('0'));
}

// Joins "01", the task in four hexadecimal digits and zeros up to 16 characters: task 2000 gives
// "0107D0" and ten zeros. arg writes the digits a to f in lower case, hence toUpper. Keys stay
// distinct and of equal length up to task 65,535.
QString TaskKey(int task)
{
    return QStringLiteral("01%1").arg(task, 4, 16, QLatin1Char('0')).toUpper().leftJustified(16, QLatin1Char('0'));
}

int ArticleOf(int task, int line)
{
    return int((std::int64_t(task) * 7919 + std::int64_t(line) * 104729) % kArticles);
}

struct Fixture {
    QString folder;
    QString estimatePath;
    // The estimate as made, which every run starts from.
    QString pristinePath;
    QString newestPath;
    dao::Database estimate;

    explicit Fixture(const QString& home)
    {
        startup::Globals& g = startup::G();
        g.TheWorkspace = dao::DBEngine::DefaultWorkspace();
        folder = home + QStringLiteral("Bases9/");
        QDir().mkpath(folder);
        // The index matches the "09 - " that opens the source names in the estimate's lines and in
        // ChosenBases.
        g.DatabaseDirectories[9] = folder;
        // The older copy gets a single article, R000000; the full set is only in the newest one,
        // which ChosenBases names.
        MakeSupplierBase(QStringLiteral("Cables [0125].trb"), 1);
        MakeSupplierBase(QString::fromLatin1(kNewest), kArticles);
        newestPath = folder + QString::fromLatin1(kNewest);
        MakeDiscountBase();
        MakeEstimate(home);
    }

    void MakeSupplierBase(const QString& file, int count)
    {
        database::CreateArticleDatabase(folder, file, {.discountHeader = true});
        dao::Workspace space = dao::DBEngine::DefaultWorkspace();
        dao::Database base = space.OpenDatabase(folder + file);
        base.Execute(QStringLiteral(
            "UPDATE Header SET DatabaseType = 'CODE REMISE', DatabaseName = 'CABLES', SupplierCode = 'ABC'"));
        // One transaction for all the inserts spares a commit for each of up to 200,000 articles.
        // The prices run from 1 to 500 and start again: article 112648 costs 149.
        space.BeginTrans();
        for (int n = 0; n < count; ++n)
            base.Execute(QStringLiteral("INSERT INTO Articles (Description, Reference, Familly, HardPrice, Unit, "
                                        "Currencies) VALUES (?, ?, ?, ?, 'M', 'EUR')"),
                         {QStringLiteral("Cable %1").arg(n), Reference(n), Family(n), 1.0 + n % 500});
        space.CommitTrans();
        base.Close();
    }

    void MakeDiscountBase()
    {
        const QString path = folder + QStringLiteral("remises.rem");
        database::CreateDiscountDatabase(path);
        dao::Database discounts = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        discounts.Execute(QStringLiteral("INSERT INTO Header (code_fab, DatabaseName) VALUES ('ABC', 'CABLES')"));
        for (int f = 0; f < kFamilies; ++f)
            discounts.Execute(
                QStringLiteral("INSERT INTO remises (code_fab, fampr, CurrentMonth) VALUES ('ABC', ?, ?)"),
                {Family(f), double(f % 40)});
        discounts.Close();
    }

    void MakeEstimate(const QString& home)
    {
        estimatePath = home + QStringLiteral("Update.DEV");
        database::CreateEstimateDatabase(estimatePath, true, true, false);
        dao::Workspace space = dao::DBEngine::DefaultWorkspace();
        estimate = space.OpenDatabase(estimatePath);
        space.BeginTrans();
        for (int t = 1; t <= kTasks; ++t) {
            estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber) VALUES (?, 0)"), {TaskKey(t)});
            for (int l = 1; l <= kLinesPerTask; ++l)
                estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Reference, "
                                                "DatabaseSource, PricePerUnit) VALUES (?, ?, 'x', ?, ?, 1)"),
                                 {TaskKey(t), l, Reference(ArticleOf(t, l)), QStringLiteral("09 - Cables [0125].trb")});
        }
        space.CommitTrans();
        // Closed before the copy, as an open base may still have changes outside its main file;
        // reopened after it, because Restore starts by closing the estimate.
        estimate.Close();
        pristinePath = home + QStringLiteral("Pristine.DEV");
        QFile::copy(estimatePath, pristinePath);
        estimate = space.OpenDatabase(estimatePath);
    }

    // The estimate back as made.
    void Restore()
    {
        // The order matters: the estimate is closed before its files go, and removed before the
        // copy because QFile::copy does not overwrite. The sidecar files go too, or SQLite could
        // apply what the last run left in them to the fresh copy.
        estimate.Close();
        QFile::remove(estimatePath);
        for (const QString& file : dao::SidecarPaths(estimatePath))
            QFile::remove(file);
        QFile::copy(pristinePath, estimatePath);
        estimate = dao::DBEngine::DefaultWorkspace().OpenDatabase(estimatePath);
    }
};

std::unique_ptr<Fixture>& Data()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

void WholeEstimateUpdate(benchmark::State& state)
{
    Fixture& f = *Data();
    transfer::LineUpdateCall call;
    call.Choices.fill(QStringLiteral("N"));
    for (const int choice : {transfer::MatchReference, transfer::UpdatePrice, transfer::UpdateDiscount})
        call.Choices[std::size_t(choice)] = QStringLiteral("Y");
    call.ChosenBases = {QStringLiteral("09 - ") + QString::fromLatin1(kNewest)};
    call.Estimate.CurrencyCodes = {QString(), QStringLiteral("EUR")};
    QStringList log;
    dao::Workspace space = dao::DBEngine::DefaultWorkspace();
    for (auto _ : state) {
        state.PauseTiming();
        // Restoring is left out of the time. It also replaces f.estimate, so it must come before
        // the transaction begins.
        f.Restore();
        state.ResumeTiming();
        transfer::ResetGlobals();
        // Made anew for each run and let go after the commit, so the time of every run includes
        // making its own sources.
        call.Sources = transfer::MakeLineUpdateSources();
        // The estimate window keeps its writes inside a transaction, committed at its undo points.
        space.BeginTrans();
        for (int t = 1; t <= kTasks; ++t) {
            call.TaskKey = TaskKey(t);
            transfer::UpdateLineFromDatabase(f.estimate, call, log);
        }
        space.CommitTrans();
        call.Sources.reset();
    }
    state.counters["lines"] = double(transfer::G().UpdatedLineCount);
    if (!log.isEmpty())
        state.SkipWithError(log.first().toUtf8().constData());
}

void RawLookups(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data()->newestPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    dao::RegisterSqlFunctions(db);
    double sum = 0;
    for (auto _ : state) {
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db, "SELECT HardPrice, Description, Familly FROM Articles WHERE Reference = ?", -1, &read,
                           nullptr);
        for (int t = 1; t <= kTasks; ++t)
            for (int l = 1; l <= kLinesPerTask; ++l) {
                const QByteArray key = Reference(ArticleOf(t, l)).toUtf8();
                // SQLite has to copy the text because key ends with this turn of the loop; the
                // reset below lets the statement take the next value.
                sqlite3_bind_text(read, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(read) == SQLITE_ROW)
                    sum += sqlite3_column_double(read, 0);
                sqlite3_reset(read);
            }
        sqlite3_finalize(read);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
}

class BarReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const double update = medianSeconds("WholeEstimateUpdate");
        const double raw = medianSeconds("RawLookups");
        // This comes to 100,000, so the scaling in the last bar changes nothing, but it keeps that
        // bar true to its label if the counts change. An update of 20 s gives 5,000 lines per
        // second and, against look-ups of 8 s, a ratio of 2.50.
        const double lines = double(kTasks) * kLinesPerTask;
        // Without a time for both sides there is no ratio, and the divisions below could be by
        // zero.
        if (update <= 0 || raw <= 0)
            return;
        std::printf("\nLines per second: %.0f (raw look-ups: %.0f)\n", lines / update, lines / raw);
        benchsupport::PrintBar("BAR whole-estimate update / raw sqlite3 look-ups (medians): %.2f <= %.0f\n",
                               update / raw, kBarRatio);
        benchsupport::PrintBar("BAR seconds for 100,000 lines (median): %.2f <= %.0f\n", update * 100000 / lines,
                               kBarSeconds);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchApplication application(argc, argv);
    if (!application.argumentsKnown())
        return 1;
    Data() = std::make_unique<Fixture>(application.folder());
    benchsupport::RegisterInTurn(kRounds, {{"WholeEstimateUpdate", WholeEstimateUpdate}, {"RawLookups", RawLookups}});
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Destroys the fixture, with its open estimate, while the application object still exists,
    // rather than at static destruction after main.
    Data().reset();
    benchmark::Shutdown();
    return 0;
}
