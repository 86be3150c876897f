// The estimates list on a management base of 50,000 quotations, 200,000 versions and 10,000
// clients (an office base: 90 user values and the estimate file of each quotation):
// - the list to its first rows: the window's start, filters filled and the rows shown;
// - the list until every row is shown;
// - a filter and a sort (project kind chosen, then the number heading);
// - the list's query alone, and the same query run raw on SQLite (the baseline);
// - the list's query and fill of the rows it shows at first (the window started: its base
//   open), against the same query run raw on SQLite for those rows only on an open
//   connection; both five times in turn, their bar on the medians;
// - a number proposal after the highest number, and the record of a new quotation (the
//   number checked and the quotation written under the base's write lock).
// The bars print as "BAR <what>: <value> <= <limit>".
#include "database/ManagementDatabase.h"
#include "management/EstimatesList.h"
#include "management/EstimatesQuery.h"
#include "management/ManagementBase.h"
#include "management/QuotationNumbering.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "startup/Globals.h"

#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kQuotations = 50000;
constexpr int kVersionsPerQuotation = 4;
constexpr int kClients = 10000;
constexpr int kListValues = 20;
constexpr double kFirstRowsBarSeconds = 0.3;
constexpr double kRawRatioBar = 2.0;
constexpr double kRecordBarSeconds = 0.05;
constexpr int kFillRounds = 5;
// Runs of the bars measured alone; they take the median.
constexpr int kRepetitions = 5;

QString& BasePath()
{
    static QString path;
    return path;
}

bool MakeBase(const QString& path)
{
    database::CreateManagementDatabase(path);
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    dao::TableDef quotation = db.TableDefs()[QStringLiteral("Quotation")];
    const auto append = [&quotation](const QString& name, dao::DataType type, int size) {
        dao::Field field = quotation.CreateField(name, type, size);
        field.setAllowZeroLength(true);
        quotation.Fields().Append(field);
    };
    for (int n = 1; n <= 90; ++n)
        append(QStringLiteral("USR-Value%1").arg(n), n <= 50 ? dao::dbDouble : dao::dbText, n <= 50 ? 0 : 255);
    append(QStringLiteral("FilePath"), dao::dbText, 255);
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    workspace.BeginTrans();
    for (const char* list : {"ProjectKind", "WhoQuote", "WhoManage"}) {
        const QString sql = QStringLiteral("INSERT INTO [%1Table] ([%1Number], [%1String]) VALUES (?, ?)").arg(list);
        for (int n = 1; n <= kListValues; ++n)
            db.Execute(sql, {n, QStringLiteral("%1 %2").arg(QLatin1String(list)).arg(n)});
    }
    for (int n = 0; n < kClients; ++n)
        db.Execute(QStringLiteral("INSERT INTO Client ([CLI-Number], [CLI-Company], [CLI-Address], [CLI-ContactName]) "
                                  "VALUES (?, ?, ?, ?)"),
                   {QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')), QStringLiteral("Company %1").arg(n),
                    QStringLiteral("%1 rue Haute | 75%2 | Paris").arg(n).arg(n % 100, 3, 10, QLatin1Char('0')),
                    QStringLiteral("Monsieur Name%1").arg(n)});
    for (int n = 0; n < kQuotations; ++n) {
        const double key = 45000 + n / 100.0;
        db.Execute(
            QStringLiteral("INSERT INTO Quotation ([QUO-VirtualNumber], [QUO-ClientNumber], "
                           "[QUO-QuotationNumber], [QUO-Title], [QUO-ProjectKindNumber], [QUO-LastQuoteNumber], "
                           "[QUO-LastManageNumber], [QUO-StoredState], [FilePath]) VALUES (?, ?, ?, ?, ?, ?, ?, 2, ?)"),
            {key, QStringLiteral("C%1").arg(n % kClients, 5, 10, QLatin1Char('0')),
             QStringLiteral("Q-%1").arg(n, 6, 10, QLatin1Char('0')), QStringLiteral("Project %1").arg(n),
             1 + n % kListValues, 1 + (n / 3) % kListValues, 1 + (n / 7) % kListValues,
             QStringLiteral("/jobs/E%1.dvz").arg(n)});
        for (int v = 1; v <= kVersionsPerQuotation; ++v)
            db.Execute(
                QStringLiteral("INSERT INTO VersionTable ([VS-VirtualNumber], [VS-VersionNumber], [VS-StdPrice]) "
                               "VALUES (?, ?, ?)"),
                {key, v, 1000.0 * v});
    }
    workspace.CommitTrans();
    db.Close();
    return true;
}

void ListFirstRows(benchmark::State& state)
{
    for (auto _ : state) {
        management::EstimatesList list;
        list.Timer1_Timer();
        if (list.F1Book1->sheet().text(1, 3).isEmpty()) {
            state.SkipWithError("the list shows no row");
            break;
        }
    }
}

// The list until every row is shown (the rows after the first show once the window has).
void ListAllRows(benchmark::State& state)
{
    for (auto _ : state) {
        management::EstimatesList list;
        list.Timer1_Timer();
        const sheet::Sheet& s = list.F1Book1->sheet();
        QElapsedTimer waited;
        waited.start();
        while (s.rowCount() < management::EstimatesListLimit && waited.elapsed() < 10000)
            QCoreApplication::processEvents();
        if (s.rowCount() < management::EstimatesListLimit) {
            state.SkipWithError("the list does not show every row");
            break;
        }
    }
}

void ListFilterAndSort(benchmark::State& state)
{
    management::EstimatesList list;
    list.Timer1_Timer();
    for (auto _ : state) {
        list.Combo3->setCurrentIndex(2);
        list.FillList(3);
        state.PauseTiming();
        list.Combo3->setCurrentIndex(0);
        state.ResumeTiming();
    }
}

void ListQuery(benchmark::State& state)
{
    dao::Database db = dao::DBEngine::OpenDatabase(BasePath());
    for (auto _ : state) {
        const QList<management::EstimateRow> rows = management::ReadEstimateRows(db, {}, 1, false);
        benchmark::DoNotOptimize(rows.size());
    }
}

// The rows the list shows once filled, before the rest comes.
int& ShownRows()
{
    static int rows = 0;
    return rows;
}

// The list's query and the fill of the rows it shows, the window started.
void ListFill(benchmark::State& state)
{
    management::EstimatesList list;
    list.Timer1_Timer();
    for (auto _ : state)
        list.FillList(0);
    ShownRows() = list.F1Book1->sheet().rowCount();
    if (ShownRows() < 2)
        state.SkipWithError("the list shows no row");
}

// The list's query as SQLite runs it, every column read as text; only its first `rows` when
// not 0.
void RawQueryOf(benchmark::State& state, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(BasePath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    dao::RegisterSqlFunctions(db);
    QVariantList parameters;
    QString query = management::EstimatesListQuery({}, 1, false, parameters);
    if (rows > 0)
        query = QStringLiteral("SELECT * FROM (%1) LIMIT %2").arg(query).arg(rows);
    const QByteArray sql = query.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int col = 0; col < 11; ++col)
                bytes += qstrlen(reinterpret_cast<const char*>(sqlite3_column_text(statement, col)));
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

void RawQuery(benchmark::State& state)
{
    RawQueryOf(state, 0);
}

// The floor of the fill: the same query for the rows the fill shows.
void RawQueryShownRows(benchmark::State& state)
{
    if (ShownRows() < 2) {
        state.SkipWithError("the fill did not run first");
        return;
    }
    RawQueryOf(state, ShownRows());
}

management::NumberingSettings BenchNumbering()
{
    management::NumberingSettings settings;
    settings.prefix = QStringLiteral("Q-");
    settings.digits = 6;
    settings.afterHighest = true;
    return settings;
}

void NumberProposal(benchmark::State& state)
{
    dao::Database db = dao::DBEngine::OpenDatabase(BasePath());
    const management::NumberingSettings settings = BenchNumbering();
    const QString expected = QStringLiteral("Q-%1").arg(kQuotations, 6, 10, QLatin1Char('0'));
    if (management::ProposeQuotationNumber(db, settings, QDate::currentDate(), QString()) != expected) {
        state.SkipWithError("the proposal is not the number after the highest");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(management::ProposeQuotationNumber(db, settings, QDate::currentDate(), QString()));
}

// A new quotation recorded as the management window records it.
void RecordQuotation(benchmark::State& state)
{
    dao::Database db = dao::DBEngine::OpenDatabase(BasePath());
    static int next = 0; // the benchmark runs this function more than once
    for (auto _ : state) {
        management::QuotationFields fields;
        fields.clientNumber = QStringLiteral("C00042");
        fields.quotationNumber = QStringLiteral("R-%1").arg(next, 6, 10, QLatin1Char('0'));
        fields.title = QStringLiteral("Recorded %1").arg(next);
        fields.currency = QStringLiteral("EUR");
        fields.projectKind = QStringLiteral("ProjectKind 3");
        fields.boundDate = QDateTime::currentDateTime();
        management::ImmediateTransaction transaction(db);
        if (management::FindQuotationNumber(db, fields.quotationNumber)) {
            state.SkipWithError("the new number is taken");
            break;
        }
        management::WriteNewQuotation(db, 90000 + next / 1000.0, fields);
        transaction.Commit();
        ++next;
    }
}

class Summary : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        if (ran("ListFirstRows"))
            benchsupport::PrintBar("BAR estimates list first rows (median): %#.3g <= %.1f\n",
                                   medianSeconds("ListFirstRows"), kFirstRowsBarSeconds);
        if (ran("ListFill") && ran("RawQueryShownRows"))
            benchsupport::PrintBar("BAR estimates list fill/raw query of its %d rows shown (medians): %.2f <= %.1f\n",
                                   ShownRows(), medianSeconds("ListFill") / medianSeconds("RawQueryShownRows"),
                                   kRawRatioBar);
        if (ran("ListAllRows") && ran("RawQuery"))
            std::printf("estimates list all rows/raw query: %.2f\n", seconds("ListAllRows") / seconds("RawQuery"));
        if (ran("ListQuery") && ran("RawQuery"))
            std::printf("list query/raw query: %.2f\n", seconds("ListQuery") / seconds("RawQuery"));
        if (ran("ListFilterAndSort"))
            benchsupport::PrintBar("BAR estimates list filter and sort (median): %#.3g <= %.1f\n",
                                   medianSeconds("ListFilterAndSort"), kFirstRowsBarSeconds);
        if (ran("NumberProposal"))
            std::printf("number proposal: %.3f s\n", seconds("NumberProposal"));
        if (ran("RecordQuotation"))
            benchsupport::PrintBar("BAR quotation record (median): %#.3g <= %.2f\n", medianSeconds("RecordQuotation"),
                                   kRecordBarSeconds);
    }
};

} // namespace

BENCHMARK(ListFirstRows)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(ListAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(ListFilterAndSort)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(ListQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(RawQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(NumberProposal)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordQuotation)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

int main(int argc, char** argv)
{
    benchsupport::BenchApplication bench(argc, argv);
    if (!bench.argumentsKnown())
        return 1;
    startup::Globals& g = startup::G();
    g.UserSettingsFolder = bench.folder() + QStringLiteral("settings/");
    QDir().mkpath(g.UserSettingsFolder);
    BasePath() = bench.folder() + QStringLiteral("Base.TRC");
    if (!MakeBase(BasePath())) {
        std::fprintf(stderr, "the management base could not be made\n");
        return 1;
    }
    g.ManagementDatabaseFile = BasePath();
    for (int round = 0; round < kFillRounds; ++round) {
        benchmark::RegisterBenchmark("ListFill", ListFill)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("RawQueryShownRows", RawQueryShownRows)->Unit(benchmark::kMillisecond);
    }
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    return 0;
}
