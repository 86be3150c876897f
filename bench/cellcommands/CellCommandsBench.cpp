// Cell commands on the bordereau of an estimate of 20,000 tasks made of the sample's, opened
// through the main window and shown in the bordereau view. One benchmark per measure:
// - Find of a value that no cell holds, row by row over every column of the whole bordereau
//   (the find dialog's button, up to its message); the bar prints as "BAR <what>: <value> <= <limit>";
// - the spreadsheet engine's own insert of one row at the top of the bordereau's body, the
//   baseline of the commands that insert rows;
// - the bordereau's Insert and Delete commands on the second task (a row above its blank row,
//   then that row deleted), each against a bar and as a ratio to the raw insert.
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

#include "../BenchApplication.h"
#include "../EstimateSession.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kTasks = 20000;
constexpr double kFindBarSeconds = 0.2;
constexpr double kRowCommandBarSeconds = 0.05;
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

void BM_RawRowInsert(benchmark::State& state)
{
    sheet::Sheet& bill = Bordereau();
    for (auto _ : state) {
        bill.insertRows(kBodyFirstRow, 1);
        state.PauseTiming();
        bill.deleteRows(kBodyFirstRow, 1);
        state.ResumeTiming();
    }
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

// Both measures check that each insert added a row and each delete took it out.
void BM_BordereauRowInsert(benchmark::State& state)
{
    const int rows = Bordereau().lastRow();
    for (auto _ : state) {
        InsertAboveSecondTask();
        state.PauseTiming();
        const bool inserted = Bordereau().lastRow() == rows + 1;
        DeleteInsertedRow();
        state.ResumeTiming();
        if (!inserted || Bordereau().lastRow() != rows) {
            state.SkipWithError("the row was not inserted and deleted");
            break;
        }
    }
}

void BM_BordereauRowDelete(benchmark::State& state)
{
    const int rows = Bordereau().lastRow();
    for (auto _ : state) {
        state.PauseTiming();
        InsertAboveSecondTask();
        const bool inserted = Bordereau().lastRow() == rows + 1;
        state.ResumeTiming();
        DeleteInsertedRow();
        if (!inserted || Bordereau().lastRow() != rows) {
            state.SkipWithError("the row was not inserted and deleted");
            break;
        }
    }
}

class Summary : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        if (ran("BM_FindWholeBordereau"))
            std::printf("BAR find whole bordereau: %.3f <= %.1f\n", seconds("BM_FindWholeBordereau"), kFindBarSeconds);
        if (ran("BM_RawRowInsert"))
            std::printf("raw row insert at the top of the bordereau: %.3f ms\n", seconds("BM_RawRowInsert") * 1000);
        for (const char* name : {"BM_BordereauRowInsert", "BM_BordereauRowDelete"}) {
            if (!ran(name))
                continue;
            const char* what = name == std::string("BM_BordereauRowInsert") ? "insert" : "delete";
            std::printf("BAR bordereau row %s: %.3f <= %.2f\n", what, seconds(name), kRowCommandBarSeconds);
            if (ran("BM_RawRowInsert"))
                std::printf("BAR bordereau row %s/raw insert: %.2f <= %.1f\n", what,
                            seconds(name) / seconds("BM_RawRowInsert"), kRowCommandBarRatio);
        }
    }
};

} // namespace

BENCHMARK(BM_FindWholeBordereau)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRowInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BordereauRowInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BordereauRowDelete)->Unit(benchmark::kMillisecond);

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
