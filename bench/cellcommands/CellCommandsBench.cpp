// Cell commands on the bordereau of an estimate of 20,000 tasks made of the sample's, opened
// through the main window and shown in the bordereau view. One benchmark per measure:
// - Find of a value that no cell holds, row by row over every column of the whole bordereau
//   (the find dialog's button, up to its message); the bar prints as "BAR <what>: <value> <= <limit>";
// - in turn, the spreadsheet engine's own insert of one row at the top of the bordereau's body
//   (the least the commands that insert rows do), and the bordereau's Insert and Delete commands
//   on the second task (a row above its blank row, then that row deleted): the median of each
//   against a bar and as a ratio to the median of the raw insert, and the median CPU time of each
//   (the wall time of a loaded machine also counts the waits for a processor).
#include "estimate/sheet/SheetCommands.h"
#include "estimatewindow/Poste.h"
#include "mainwindow/SampleEstimates.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "sheetdialogs/FindDlg.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../CpuClock.h"
#include "../EstimateSession.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kTasks = 20000;
constexpr double kFindBarSeconds = 0.2;
constexpr double kRowCommandBarSeconds = 0.04;
constexpr int kRowRuns = 9; // of each row measure, in turn
constexpr double kRowCommandBarRatio = 2.0;
constexpr int kBodyFirstRow = 3;

benchsupport::EstimateSession* gSession = nullptr;
estimatewindow::Poste* gWindow = nullptr;

sheet::Sheet& Bordereau()
{
    return gWindow->EstimateBook().sheet(2);
}

void BM_FindWholeBordereau(benchmark::State& state)
{
    sheet::SheetView& view = *gWindow->F1Book1(0);
    Bordereau().setSelection(sheet::Range::cell(kBodyFirstRow, 1));
    sheetcommands::FindDlg dialog(view, true, gWindow->RunningRecall);
    dialog.FindText->setText(QStringLiteral("nulle part"));
    dialog.SearchCombo->setCurrentIndex(0);
    const QString nothingFound = startup::Text(5257);
    for (auto _ : state) {
        gSession->boxes().expectBox(nothingFound);
        dialog.FindButton->click();
    }
    if (!gSession->boxes().pending().isEmpty())
        state.SkipWithError("the search did not end fruitless");
}

// The second task row of the bordereau (its key in column 10): rows cannot go above the first.
int SecondTaskRow()
{
    const sheet::Sheet& bill = Bordereau();
    int found = 0;
    for (int row = kBodyFirstRow; row <= bill.lastRow(); ++row)
        if (!bill.text(row, 10).trimmed().isEmpty() && ++found == 2)
            return row;
    return 0;
}

// Insert on a task adds a row above its blank row; Delete takes that row out again.
void InsertAboveSecondTask()
{
    const int row = SecondTaskRow();
    Bordereau().setSelection(sheet::Range::rows(row, row));
    gWindow->Find<sheetcommands::SheetCommands>()->InsertMnu_Click();
}
void DeleteInsertedRow()
{
    const int row = SecondTaskRow() - 2;
    Bordereau().setSelection(sheet::Range::rows(row, row));
    gWindow->Find<sheetcommands::SheetCommands>()->KillMnu_Click();
}

// Seconds of each run of one row measure: wall time, and this thread's CPU time (on a machine
// loaded by others, the wall time also counts the waits for a processor).
struct RowRuns {
    std::vector<double> wall;
    std::vector<double> cpu;

    template <class F> void time(F&& run)
    {
        const double cpu0 = benchsupport::ThreadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(benchsupport::ThreadCpuSeconds() - cpu0);
    }
};

// The row measures, taken in turn.
struct RowFigures {
    RowRuns raw;
    RowRuns insert;
    RowRuns remove;
} gRows;

// Each iteration times in turn the engine's own insert at the top of the bordereau's body (its
// row deleted again untimed), the bordereau's Insert (its row deleted untimed) and its Delete
// (of a row inserted untimed), and checks that each insert added a row and each delete took it out.
void BM_RowCommandsInTurn(benchmark::State& state)
{
    sheet::Sheet& bill = Bordereau();
    const int rows = bill.lastRow();
    for (auto _ : state) {
        gRows.raw.time([&] { bill.insertRows(kBodyFirstRow, 1); });
        bill.deleteRows(kBodyFirstRow, 1);

        gRows.insert.time(InsertAboveSecondTask);
        bool inserted = bill.lastRow() == rows + 1;
        DeleteInsertedRow();

        InsertAboveSecondTask();
        inserted = inserted && bill.lastRow() == rows + 1;
        gRows.remove.time(DeleteInsertedRow);
        if (!inserted || bill.lastRow() != rows) {
            state.SkipWithError("the row was not inserted and deleted");
            break;
        }
    }
}

class Summary : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        if (ran("BM_FindWholeBordereau"))
            benchsupport::PrintBar("\nBAR find whole bordereau (median): %#.3g <= %.1f\n",
                                   medianSeconds("BM_FindWholeBordereau"), kFindBarSeconds);
        const size_t runs = gRows.raw.wall.size();
        if (runs == 0 || gRows.insert.wall.size() != runs || gRows.remove.wall.size() != runs)
            return;
        const double raw = benchsupport::Median(gRows.raw.wall);
        std::printf("raw row insert at the top of the bordereau: %.3f ms (median of %zu)\n", raw * 1000, runs);
        std::printf("CPU time of the row measures (medians): raw insert %.3f ms, insert %.3f ms, delete %.3f ms\n",
                    benchsupport::Median(gRows.raw.cpu) * 1000, benchsupport::Median(gRows.insert.cpu) * 1000,
                    benchsupport::Median(gRows.remove.cpu) * 1000);
        for (const auto& [what, measure] : {std::pair{"insert", &gRows.insert}, std::pair{"delete", &gRows.remove}}) {
            const double median = benchsupport::Median(measure->wall);
            benchsupport::PrintBar("BAR bordereau row %s (median of %zu, in turn with the raw insert): %#.3g <= %.2f\n",
                                   what, runs, median, kRowCommandBarSeconds);
            benchsupport::PrintBar("BAR bordereau row %s/raw insert (medians): %.2f <= %.1f\n", what, median / raw,
                                   kRowCommandBarRatio);
        }
    }
};

} // namespace

BENCHMARK(BM_FindWholeBordereau)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_RowCommandsInTurn)->Unit(benchmark::kMillisecond)->Iterations(kRowRuns);

int main(int argc, char** argv)
{
    benchsupport::BenchApplication bench(argc, argv);
    if (!bench.argumentsKnown())
        return 1;
    const QString folder = bench.folder();
    const QString archive = folder + QStringLiteral("jobs/Estimate.dvz");
    benchsupport::EstimateSession session(folder);
    if (!session.ready() || !mainwindow::WriteLargeSample(archive, kTasks)) {
        std::fprintf(stderr, "the estimate of %d tasks could not be made\n", kTasks);
        return 1;
    }
    gSession = &session;
    gWindow = session.open(archive);
    if (!gWindow) {
        std::fprintf(stderr, "the estimate did not open\n");
        return 1;
    }
    gWindow->MenuStrip(QStringLiteral("B"));
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
