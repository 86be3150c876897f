// The work follow-up export of an estimate of 5,000 tasks: the checks, the 220-line values
// file, the estimate workbook (task sheet and bordereau of one row a task) trimmed, written
// in our workbook format and read back, and the program started (a script that ends at once).
// Prints the bar as "BAR <what>: <value> <= <limit>".
#include "estimate/sheet/LevelFonts.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/TrailingRows.h"
#include "exchange/followup/FollowUpWindow.h"
#include "exchange/followup/WorkFollowUp.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "printing/ReportWindow.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include "../BarLine.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

// Times followup::ExportToWorkFollower on a window made in memory, without a database or a visible
// form. Window answers for three interfaces at once and passes itself from one to another, so the
// export sees one workbook and one set of options whichever way it asks. Most other answers are
// constants or do nothing. main prepares the folders and the program to start before the
// benchmarks run, and Export builds a new Window for each repetition.
constexpr int kTasks = 5000;
constexpr double kBarSeconds = 5;

// The estimate window as the export sees it: its workbook of 5,000 task rows, settled prices.
class Window : public startup::EstimateWindowBase, public reports::ReportWindow, public followup::FollowUpWindow {
public:
    Window() : view(&estimate)
    {
        QuotationID = 0;
        options.EnvirWord = 0x800;
        // The loop below fills sheets 1 and 2, so the second has to be there first.
        estimate.insertSheets(1, 1);
        for (int sheet = 1; sheet <= 2; ++sheet) {
            sheet::Sheet& s = estimate.sheet(sheet);
            for (int row = 3; row < 3 + kTasks; ++row) {
                // Labels come from the row number: row 250 gives 2.50 and the last row, 5002,
                // gives 50.2.
                s.setText(row, 1, QStringLiteral("%1.%2").arg(row / 100).arg(row % 100));
                s.setText(row, 2, QStringLiteral("Fourniture et pose, tâche %1 du lot électricité").arg(row));
                s.setText(row, 3, QStringLiteral("u"));
                // Each cell gets its own number: row 3, column 4 holds 3 * 1.25 + 4 = 7.75.
                for (int col = 4; col <= 12; ++col)
                    s.setNumber(row, col, row * 1.25 + col);
            }
        }
        // These two must follow the loop, which put 9.75 and 12.75 in the same cells.
        estimate.sheet(1).setNumber(3, 6, 100);
        estimate.sheet(1).setNumber(3, 9, 150);
    }

    // followup::FollowUpWindow
    reports::ReportWindow& FollowUpPrinting() override { return *this; }
    const estimatefile::EstimateOptions& FollowUpOptions() const override { return options; }
    const sheetcommands::LevelStyle& SubTotalStyle() const override { return styles.SubTotal; }
    bool SellingPriceFieldsShown() const override { return false; }
    // Does the real trimming, unlike the empty methods around it, so its cost is part of the
    // measured time.
    void TrimEstimateWorkbook() override { estimatefile::RemoveBottomLinesRightCols(estimate, 0); }
    // The timer methods do nothing, so no timer is started or stopped on this window during a
    // measurement.
    void StopFollowUpTimer() override {}
    void ArmFollowUpTimer(int) override {}
    void GiveFocusToOtherWindow() override {}

    // reports::ReportWindow
    QWidget* SSPanel5() const override { return &panel; }
    // Only index 0 has a view; any other index gives null.
    sheet::SheetView* F1Book1(int index) const override { return index == 0 ? &view : nullptr; }
    startup::EstimateWindowBase& PrintBase() override { return *this; }
    sheet::Workbook& PrintEstimateBook() override { return estimate; }
    sheet::Workbook& PrintEnvironBook() override { return estimate; }
    reports::PrintEstimateSettings PrintSettings() const override { return {}; }
    bool EnvironPricesDiffer() override { return false; }
    bool& PrintRunningRecall() override { return recall; }
    void MarkEnvironChanged() override {}
    // Task and minute records are one recordset, which this class never opens.
    dao::Recordset& PrintTaskRecords() override { return records; }
    dao::Recordset& PrintMinuteRecords() override { return records; }
    bool PrintTaskHasSubTasks(int) const override { return false; }
    QString& SharedDCPFile() override { return dcpFile; }
    void SetPrintDialogOpen(bool) override {}
    void RecalculateCostPrices() override {}
    void RecalculateAllPrices() override {}
    void RedistributeSellingPrices() override {}
    bool SellingPriceColumnsShown() const override { return false; }
    reports::RecapEstimateSettings RecapSettings() const override { return {}; }
    // The same object as FollowUpOptions gives, here open to change, so a change made through one
    // is seen through the other.
    estimatefile::EstimateOptions& ReportOptions() override { return options; }
    reports::ReportWindowValues ReportValues() const override { return {}; }
    void RefreshEstimateVariables() override {}
    bool CloseMinuteForReport() override { return true; }
    dao::Recordset& ReportTaskRecords() override { return records; }
    int TaskRecordCount() override { return kTasks; }
    std::optional<bool> TaskNodeHasChildren(int) const override { return false; }
    void FormatColumnsRounded() override {}
    void BringWindowsToFront() override {}
    void StopReportTimer() override {}
    void ArmReportTimer(int) override {}

    // Must stay declared before view, which is built on its address: members are built in this
    // order and destroyed in reverse.
    sheet::Workbook estimate;
    // Mutable because the const methods F1Book1 and SSPanel5 hand out non-const pointers to view
    // and panel.
    mutable sheet::SheetView view;
    mutable QLabel panel;
    estimatefile::EstimateOptions options;
    sheetcommands::LevelStyles styles;
    dao::Recordset records;
    QString dcpFile;
    bool recall = false;
};

// Made at the first call and removed when the program's statics are destroyed, after main has
// returned, so the folder outlasts every window and file used in the runs.
QTemporaryDir& Home()
{
    static QTemporaryDir home;
    return home;
}

void Export(benchmark::State& state)
{
    // Filling the 120,000 cells stays outside the timed loop. The window holds widgets, so the
    // QApplication must already exist.
    Window window;
    for (auto _ : state)
        followup::ExportToWorkFollower(window, false);
    // Read after the timing, from the file the export left in TempFolder. A missing file shows as
    // 0 bytes.
    state.counters["bytes"] =
        double(QFileInfo(QDir(startup::G().TempFolder).filePath(followup::FollowUpWorkbookFile)).size());
}

class BarReporter : public benchsupport::TimingReporter {
protected:
    void PrintSummary() override
    {
        // A filter on the command line can leave the benchmark out, and then there is no median to
        // print. The # in the format keeps trailing zeros, so half a second prints as 0.500.
        if (ran("Export"))
            benchsupport::PrintBar("\nBAR follow-up export %d tasks (median): %#.3g <= %.0f\n", kTasks,
                                   medianSeconds("Export"), kBarSeconds);
    }
};

} // namespace

// One iteration a repetition means that every timed export starts from a workbook not yet trimmed.
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is shown
    // Set before the first call to startup::G(), with the temporary folder as its value.
    qputenv("ZERADERU_HOME", Home().path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    startup::Globals& g = startup::G();
    g.TempFolder = Home().filePath(QStringLiteral("Temp/"));
    g.ProgramFolder = Home().filePath(QStringLiteral("program/"));
    QDir().mkpath(g.TempFolder);
    // QFile creates no directories, so the folder has to exist before the script is written.
    QDir().mkpath(g.ProgramFolder);
    QFile program(followup::FollowUpProgram());
    if (program.open(QIODevice::WriteOnly))
        program.write("#!/bin/sh\n");
    program.close();
    // A newly written file is not executable, and the system would refuse to start it without this
    // permission.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
