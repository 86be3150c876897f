// Formula columns and line workbooks in the global recalculation: an estimate
// of 5,000 tasks of 20 lines with three user formula columns and 500 lines
// driven by a calculation workbook, against the same run without formulas
// and workbooks, each run five times in turn with the other. Bar: the median
// within 2x that run's.
#include "attachments/LineAttachments.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../CalcEstimate.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The estimate has 5,000 x 20 = 100,000 lines, and one workbook per 200 lines gives 500. One
// factor is widened to qint64 before the multiplication.
constexpr int kTasks = 5000;
constexpr int kLinesPerTask = 20;
constexpr int kWorkbookEvery = 200; // one line in 200: 500 workbooks
constexpr qint64 kLines = qint64(kTasks) * kLinesPerTask;
constexpr double kBar = 2.0;
constexpr int kRounds = 5; // runs of each, in turn

// Valid only once TempFolder is set, which main does before it builds the fixture. File names are
// appended directly, so the folder has to end with a separator.
QString Folder()
{
    return startup::G().TempFolder;
}

// Each caption in row 1 has its formula below it in row 2; the first, 6*2, comes to 12. One file
// serves all the lines that get a workbook.
QString MakeWorkbook()
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    const int captions[] = {3512, 5756, 6277, 5558};
    for (int c = 0; c < 4; ++c)
        s.setText(1, c + 1, startup::Text(captions[c]));
    s.setFormula(2, 1, QStringLiteral("6*2"));
    s.setFormula(2, 2, QStringLiteral("0.05"));
    s.setFormula(2, 3, QStringLiteral("0.25"));
    s.setFormula(2, 4, QStringLiteral("3"));
    const QString path = Folder() + QStringLiteral("line.VTS");
    book.write(path);
    return path;
}

struct Fixture {
    QString path;

    Fixture()
    {
        path = Folder() + QStringLiteral("formulas.DEV");
        benchsupport::WriteCalcEstimate(path, kTasks, kLinesPerTask);
        dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
        dao::Database db = workspace.OpenDatabase(path);
        workspace.BeginTrans();
        const QString workbook = MakeWorkbook();
        dao::Recordset lines = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
        lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        // Because 200 is a multiple of 20, the line number is 1 each time and the task moves on by
        // ten: n = 0 gives task 1, n = 200 task 11, n = 99,800 task 4,991.
        for (qint64 n = 0; n < kLines; n += kWorkbookEvery) {
            lines.Seek(u"=", {benchsupport::CalcTaskKey(int(n / kLinesPerTask) + 1), int(n % kLinesPerTask) + 1});
            // The record found by Seek has to be in edit mode before its fields are changed, and
            // the changes are stored only by Update.
            lines.Edit();
            attachments::StoreLineAttachment(lines(u"DataTextString"), lines(u"FreeField"), workbook, true);
            lines.Update();
        }
        workspace.CommitTrans();
        db.Close();
    }
};

// Built on the first call and shared by both benchmarks. main makes that call before the runs,
// which keeps the building out of the measured time.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

calc::FormulaSetup Formulas()
{
    calc::FormulaSetup setup;
    setup.FieldColumns.assign(256, -1);
    setup.ColumnKinds.assign(256, -1);
    const std::pair<int, int> shown[] = {{4, 5}, {5, 6}, {17, 7}, {36, 8}, {37, 9}, {38, 10}};
    int position = 0;
    // The two tables are inverses of each other and have to stay so: slot 36 gets position 4,
    // FieldColumns[36] = 8 and ColumnKinds[8] = 36. Entries not listed here keep -1.
    for (const auto& [slot, column] : shown) {
        setup.Definitions[std::size_t(slot)].PositionOfField = qint16(++position);
        setup.FieldColumns[std::size_t(slot)] = qint16(column);
        setup.ColumnKinds[std::size_t(column)] = qint16(slot);
    }
    setup.Definitions[36].ColumnFormula = QStringLiteral("E2*2");
    setup.Definitions[37].ColumnFormula = QStringLiteral("G2/MAX(E2,1)");
    setup.Definitions[38].ColumnFormula = QStringLiteral("ROUND(H2+I2*F2,2)");
    setup.AddedColumns = setup.HandlesFormulas = true;
    return setup;
}

calc::CalcContext Context(const dao::Database& db, bool formulas)
{
    // The formula setup is the one difference between the two variants; both recalculate the same
    // database in full.
    calc::CalcContext context = benchsupport::CalcRunContext(db);
    context.Costing.CalcReallyEverything = true;
    if (formulas)
        context.Formulas = Formulas();
    return context;
}

// One global recalculation; every workbook is evaluated again (the minutes' marks are cleared).
void Run(benchmark::State& state, bool formulas)
{
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    dao::Database db = workspace.OpenDatabase(Data().path);
    for (auto _ : state) {
        db.Execute(QStringLiteral("UPDATE Minute SET FreeDouble2 = 0 WHERE LineNumber = 0"));
        calc::CalcContext context = Context(db, formulas);
        benchsupport::RequestRecalculation({});
        workspace.BeginTrans();
        calc::RecalculateTasks(context, false);
        workspace.CommitTrans();
        if (startup::G().DialogValue6 != -1)
            state.SkipWithError("run failed");
    }
    // The counter takes the lines of one iteration and scales them by the iterations: 2 s per
    // iteration shows as 50,000 lines/s.
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
    db.Close();
}

void WithFormulasAndWorkbooks(benchmark::State& state)
{
    Run(state, true);
}

void WithoutFormulas(benchmark::State& state)
{
    Run(state, false);
}

class RatioReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const double with = medianSeconds("WithFormulasAndWorkbooks");
        const double without = medianSeconds("WithoutFormulas");
        // A benchmark without a positive median, for instance one left out by a filter, gives no
        // ratio and so no division by zero.
        if (with > 0 && without > 0) {
            std::printf("\nGlobal recalculation with formulas and workbooks: %.2f s, without: %.2f s (medians)\n", with,
                        without);
            benchsupport::PrintBar("BAR formulas and workbooks / plain recalculation (medians): %.2f <= %.2f\n",
                                   with / without, kBar);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchApplication app(argc, argv);
    if (!app.argumentsKnown())
        return 1;
    startup::G().TempFolder = app.folder();
    Data();
    // The names given here are the keys the reporter looks its medians up by, so they have to
    // change together.
    benchsupport::RegisterInTurn(
        kRounds, {{"WithoutFormulas", WithoutFormulas}, {"WithFormulasAndWorkbooks", WithFormulasAndWorkbooks}});
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
