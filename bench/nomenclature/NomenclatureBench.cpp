// View N of a generated estimate of 100,000 minute lines over 5,000 tasks and 2,000
// articles, opened through the main window. One benchmark per measure:
// - the view built in totals mode, one row per line, grouped by supplier;
// - the same after a change of the first key (by description, then back);
// - the view entered again from its cache: from the bordereau (the sheet still holds it), and
//   from the minute view (the view comes back from its files);
// - the floor: the same lines read in the view's order (supplier, description, unit,
//   reference) and their values written into plain cells of a new sheet, without formats,
//   in the columns the view gives them (task key, line number, then its fields);
// - a raw GROUP BY of the same lines by supplier and article, walked whole (for reference).
// The build and its floor run five times in turn; their bar takes the medians.
// The bars print as "BAR <what>: <value> <= <limit>".
// With ZERADERU_NOM_DUMP set to a folder, the view is built in several settings and each
// result is dumped cell for cell there instead (one file per setting), for comparing builds.
#include "database/DatabaseCreation.h"
#include "database/EstimateDatabase.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "estimatewindow/Poste.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <QDir>

#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../EstimateSession.h"
#include "../InTurn.h"
#include "../TimingReporter.h"
#include "ViewDump.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kTasks = 5000;
constexpr int kArticles = 2000;
constexpr int kLeavesPerBranch = 99;
constexpr double kBuildBarSeconds = 1.0;
constexpr double kBuildBarRatio = 2.0;
constexpr double kReenterBarSeconds = 0.2;

estimatewindow::Poste* gWindow = nullptr;

// The root, branches of 99 leaves, and the lines spread over the leaves, each line one of
// the articles (its supplier one of 40).
bool WriteEstimate(const QString& path)
{
    database::CreateEstimateDatabase(path, true, false, false);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("DELETE FROM WordProc"));
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    const int branches = (kTasks + kLeavesPerBranch - 1) / kLeavesPerBranch;
    db.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                              "VALUES ('0100000000000000', 0, 'Devis', 'U', 1)"));
    db.Execute(QStringLiteral("WITH RECURSIVE b(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM b WHERE i < ?) "
                              "INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                              "SELECT printf('01%02d000000000000', i), 1 + (i - 1) * 100, 'Lot ' || i, 'U', 1 FROM b"),
               {branches});
    db.Execute(
        QStringLiteral("WITH RECURSIVE t(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM t WHERE i < ? - 1) "
                       "INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                       "SELECT printf('01%02d%02d0000000000', i / ? + 1, i % ? + 1), 1 + (i / ?) * 100 + i % ? + 1, "
                       "'Tâche ' || i, 'U', 1 + i % 3 FROM t"),
        {kTasks, kLeavesPerBranch, kLeavesPerBranch, kLeavesPerBranch, kLeavesPerBranch});
    db.Execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                       "INSERT INTO Minute (TaskIndex, LineNumber, Quantity, Description, Unit, Supplier, Reference, "
                       "PricePerUnit, PriceOff, CoeffOnPrice, CoeffOnTime) "
                       "SELECT printf('01%02d%02d0000000000', (i % ?) / ? + 1, (i % ?) % ? + 1), i / ? + 1, 1 + i % 7, "
                       "'Article ' || (i * 7 % ?), 'U', 'Fournisseur ' || (i * 7 % ? % 40), 'R' || (i * 7 % ?), "
                       "1 + i * 7 % ? % 50, 10, 1, 1 FROM n"),
        {kLines, kTasks, kLeavesPerBranch, kTasks, kLeavesPerBranch, kTasks, kArticles, kArticles, kArticles,
         kArticles});
    db.Close();
    return true;
}

void Build()
{
    gWindow->NeedANomRefresh = true;
    gWindow->NomenclatureView().GroupTheRowsInNom();
}

void BM_BuildBySupplier(benchmark::State& state)
{
    gWindow->Options.TheKeyOne = 0;
    for (auto _ : state)
        Build();
    if (gWindow->Workbooks[2]->sheet(1).lastRow() < kLines)
        state.SkipWithError("the view does not hold every line");
}

void BM_KeyChange(benchmark::State& state)
{
    constexpr qint16 byDescription = 3;
    for (auto _ : state) {
        gWindow->Options.TheKeyOne = gWindow->Options.TheKeyOne == 0 ? byDescription : 0;
        Build();
    }
    gWindow->Options.TheKeyOne = 0;
}

void BM_ReenterFromCache(benchmark::State& state)
{
    Build();
    const int rows = gWindow->Workbooks[2]->sheet(1).lastRow();
    for (auto _ : state) {
        state.PauseTiming();
        gWindow->MenuStrip(QStringLiteral("B"));
        state.ResumeTiming();
        gWindow->MenuStrip(QStringLiteral("N"));
    }
    if (gWindow->Workbooks[2]->sheet(1).lastRow() != rows || gWindow->TheWhereAmIString != QLatin1String("N"))
        state.SkipWithError("the view did not come back whole");
}

// The same after a visit of the minute view, which took the sheet: the view comes from its files.
void BM_ReenterFromCacheFiles(benchmark::State& state)
{
    Build();
    const int rows = gWindow->Workbooks[2]->sheet(1).lastRow();
    for (auto _ : state) {
        state.PauseTiming();
        gWindow->MenuStrip(QStringLiteral("M"));
        state.ResumeTiming();
        gWindow->MenuStrip(QStringLiteral("N"));
    }
    if (gWindow->Workbooks[2]->sheet(1).lastRow() != rows || gWindow->TheWhereAmIString != QLatin1String("N"))
        state.SkipWithError("the view did not come back whole");
}

void BM_RawGroupBy(benchmark::State& state)
{
    for (auto _ : state) {
        dao::Recordset groups = gWindow->WPRObject.OpenRecordset(
            QStringLiteral("SELECT m.Supplier, m.Description, m.Unit, m.Reference, "
                           "SUM(m.Quantity * w.WPRInternalQuantity), "
                           "SUM(m.Quantity * w.WPRInternalQuantity * m.PricePerUnit * (1 - m.PriceOff / 100)) "
                           "FROM Minute m JOIN WordProc w ON w.WPRIndex = m.TaskIndex "
                           "WHERE m.LineNumber > 0 AND (m.PricePerUnit <> 0 OR m.TimePerUnit <> 0) "
                           "GROUP BY m.Supplier, m.Description, m.Unit, m.Reference "
                           "ORDER BY m.Supplier, m.Description, m.Unit, m.Reference"),
            {}, dao::dbOpenSnapshot);
        int count = 0;
        for (; !groups.EOF_(); groups.MoveNext())
            benchmark::DoNotOptimize(groups(4).Value().toDouble() + ++count);
    }
}

// The sheet columns of the view's fields that are minute table fields, with their names.
std::vector<std::pair<int, QString>> ViewFieldColumns()
{
    const minute::ColumnMap& map = gWindow->Minute.Map;
    const QStringList fields = database::FieldNames(gWindow->WPRObject, QStringLiteral("Minute"));
    std::vector<std::pair<int, QString>> columns;
    for (int col = nomview::FirstFieldColumn; col <= map.LastBuiltColumn; ++col) {
        const QString& name = map.ColumnFieldNames[std::size_t(col)];
        if (!name.isEmpty() && fields.contains(name, Qt::CaseInsensitive))
            columns.emplace_back(col, name);
    }
    return columns;
}

// The floor of the build: the lines in the view's order, their values into plain cells of a
// new sheet, a row at a time in one bulk write; the new workbook is made and dropped outside the
// timing.
void BM_OrderedLinesIntoCells(benchmark::State& state)
{
    const std::vector<std::pair<int, QString>> columns = ViewFieldColumns();
    QString select = QStringLiteral("SELECT m.TaskIndex, m.LineNumber");
    for (const auto& column : columns)
        select += QStringLiteral(", m.[%1]").arg(column.second);
    select += QStringLiteral(" FROM Minute m JOIN WordProc w ON w.WPRIndex = m.TaskIndex "
                             "WHERE m.LineNumber > 0 AND (m.PricePerUnit <> 0 OR m.TimePerUnit <> 0) "
                             "ORDER BY m.Supplier, m.Description, m.Unit, m.Reference");
    int rows = 0;
    std::vector<std::pair<int, sheet::Value>> cells;
    for (auto _ : state) {
        state.PauseTiming();
        auto book = std::make_unique<sheet::Workbook>();
        book->insertSheets(1, 1);
        state.ResumeTiming();
        sheet::Sheet& sheet = book->sheet(1);
        book->beginBulkWrite();
        dao::RowReader lines = gWindow->WPRObject.ReadRows(select);
        rows = 0;
        while (lines.Next()) {
            ++rows;
            cells.emplace_back(nomview::TaskKeyColumn, sheet::Value::text(lines.Text(0)));
            cells.emplace_back(nomview::LineNumberColumn, sheet::Value::number(lines.Value(1).toDouble()));
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const QVariant value = lines.Value(int(i) + 2);
                if (value.typeId() == QMetaType::QString)
                    cells.emplace_back(columns[i].first, sheet::Value::text(value.toString()));
                else if (!value.isNull())
                    cells.emplace_back(columns[i].first, sheet::Value::number(value.toDouble()));
            }
            sheet.setRowValues(rows, cells);
        }
        book->endBulkWrite();
        benchmark::DoNotOptimize(sheet.lastRow());
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(rows) * double(columns.size() + 2);
}

class Summary : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        if (ran("BM_BuildBySupplier")) {
            benchsupport::PrintBar("BAR nomenclature build by supplier (median): %.3f <= %.1f\n",
                                   medianSeconds("BM_BuildBySupplier"), kBuildBarSeconds);
            if (ran("BM_OrderedLinesIntoCells"))
                benchsupport::PrintBar(
                    "BAR nomenclature build/ordered lines into plain cells (medians): %.2f <= %.1f\n",
                    medianSeconds("BM_BuildBySupplier") / medianSeconds("BM_OrderedLinesIntoCells"), kBuildBarRatio);
            if (ran("BM_RawGroupBy"))
                std::printf("nomenclature build/raw group by: %.2f\n",
                            medianSeconds("BM_BuildBySupplier") / medianSeconds("BM_RawGroupBy"));
        }
        if (ran("BM_KeyChange"))
            benchsupport::PrintBar("BAR nomenclature key change (median): %.3f <= %.1f\n",
                                   medianSeconds("BM_KeyChange"), kBuildBarSeconds);
        if (ran("BM_ReenterFromCache"))
            benchsupport::PrintBar("BAR nomenclature re-entered from its cache (median): %#.3g <= %.1f\n",
                                   medianSeconds("BM_ReenterFromCache"), kReenterBarSeconds);
        if (ran("BM_ReenterFromCacheFiles"))
            std::printf("nomenclature re-entered from its cache files: %.3f s\n", seconds("BM_ReenterFromCacheFiles"));
        if (ran("BM_RawGroupBy"))
            std::printf("raw group by of the lines: %.3f s\n", seconds("BM_RawGroupBy"));
    }
};

// One build per setting that takes its own path through the build, each dumped.
bool DumpViews(const QString& folder)
{
    struct Setting {
        const char* name;
        qint16 keyOne, keyTwo, grouping, displayWhat;
        bool lineMode, grid;
    };
    const Setting settings[] = {
        {"supplier", 0, 0, 0, 0, false, false},     {"description", 3, 0, 0, 0, false, false},
        {"two-keys", 0, 4, 0, 0, false, false},     {"line-mode", 0, 0, 0, 0, true, false},
        {"articles", 0, 0, 1, 0, false, false},     {"keys-only", 0, 0, 2, 0, false, false},
        {"grid", 0, 0, 0, 0, false, true},          {"keep-zero", 0, 0, 0, 6, false, false},
        {"articles-grid", 3, 0, 1, 0, false, true}, {"line-mode-grid", 3, 0, 0, 0, true, true},
    };
    QDir().mkpath(folder);
    auto& o = gWindow->Options;
    for (const Setting& s : settings) {
        o.TheKeyOne = s.keyOne;
        o.TheKeyTwo = s.keyTwo;
        o.NomGroupTheRows = s.grouping;
        o.DisplayWhatInNoms = s.displayWhat;
        o.NomRowMode = s.lineMode;
        o.NomShowGrid = s.grid;
        Build();
        if (!benchsupport::WriteSheetDump(gWindow->Workbooks[2]->sheet(1),
                                          folder + QLatin1Char('/') + QLatin1String(s.name) + QStringLiteral(".txt")))
            return false;
    }
    return true;
}

} // namespace

// The build, its floor, the raw query and a key change (both directions) are timed in turn,
// five rounds, so that the machine's load weighs on each alike.
constexpr int kRounds = 5;
BENCHMARK(BM_ReenterFromCache)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReenterFromCacheFiles)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchsupport::BenchApplication bench(argc, argv);
    if (!bench.argumentsKnown())
        return 1;
    const QString folder = bench.folder();
    benchsupport::EstimateSession session(folder);
    startup::BuildMinuteFieldTable(); // as the program's start does
    QDir().mkpath(folder + QStringLiteral("jobs"));
    const QString path = folder + QStringLiteral("jobs/Nomenclature.DEV");
    if (!session.ready() || !WriteEstimate(path)) {
        std::fprintf(stderr, "the estimate could not be made\n");
        return 1;
    }
    gWindow = session.open(path);
    if (!gWindow) {
        std::fprintf(stderr, "the estimate did not open\n");
        return 1;
    }
    gWindow->MenuStrip(QStringLiteral("N"));
    if (const QString dump = qEnvironmentVariable("ZERADERU_NOM_DUMP"); !dump.isEmpty())
        return DumpViews(dump) ? 0 : 1;
    benchsupport::RegisterInTurn(kRounds, {{"BM_BuildBySupplier", BM_BuildBySupplier, 0},
                                           {"BM_OrderedLinesIntoCells", BM_OrderedLinesIntoCells, 0},
                                           {"BM_RawGroupBy", BM_RawGroupBy, 0},
                                           {"BM_KeyChange", BM_KeyChange, 2}});
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
