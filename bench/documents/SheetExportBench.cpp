// The minute view of an estimate of 5,000 tasks and 100,000 lines written as a workbook:
// every row selected and only the selection asked for, so the whole minute goes out through
// the buffer workbook with its headings, borders, names and print settings. The floor is a
// raw libxlsxwriter write of the same cells, each written five times in turn with the export.
// Prints the ratio of their medians and the bar as "BAR view M export/raw write: <ratio> <= 1.5".
#include "exchange/excel/MacroWindow.h"
#include "exchange/excel/SheetExport.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteSelection.h"
#include "startup/WindowSlots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>

namespace {

constexpr int kTasks = 5000;
constexpr int kLinesPerTask = 20;
constexpr int kCols = 12;
constexpr int kDescriptionCol = 5;
constexpr double kBarRatio = 1.5;
constexpr int kRounds = 5; // of each write, in turn

QTemporaryDir& Home()
{
    static QTemporaryDir home;
    return home;
}

// The estimate window as the export sees it: a minute sheet of one block a task, each
// ended by its end row.
struct MinuteWindow : QWidget,
                      startup::EstimateWindowBase,
                      excel::MacroMinute,
                      excel::MacroEnvironment,
                      startup::MinuteSelection {
    MinuteWindow() : minute(new sheet::SheetView(this))
    {
        sheet::Workbook& book = minute->workbook();
        sheet::Sheet& s = book.sheet(1);
        book.beginBulkWrite();
        int row = 1;
        for (int task = 1; task <= kTasks; ++task) {
            for (int line = 1; line <= kLinesPerTask; ++line, ++row) {
                s.setText(row, 4, QStringLiteral("REF-%1-%2").arg(task).arg(line));
                s.setText(row, kDescriptionCol, QStringLiteral("Fourniture et pose du câble %1 de l'ouvrage %2").arg(line).arg(task));
                s.setText(row, 6, QStringLiteral("m"));
                for (int col = 7; col <= kCols; ++col)
                    s.setNumber(row, col, row * 0.25 + col);
            }
            s.setText(row++, kDescriptionCol, startup::Text(6324));
        }
        book.endBulkWrite();
        for (int col = 1; col <= kCols; ++col)
            s.setColHeading(col, QStringLiteral("Titre %1").arg(col));
        s.setColWidthChars256(1, kCols, 2560);
        s.setSelection(sheet::Range{1, 1, row - 1, sheet::MaxCols});
    }
    sheet::SheetView* F1Book1(int index) const override { return index == 2 ? minute : nullptr; }
    int GetTheColFromField(int slot) const override { return slot == 2 ? kDescriptionCol : -1; }
    bool SetTheMinuteRecordset(bool) override { return true; }
    void PublishVariablesInto(sheet::Workbook& book) override
    {
        book.defineName(QStringLiteral("VAR_Fichier"), QStringLiteral("\"Chantier.dvz\""));
    }
    void XportToExcel() override {}
    sheet::SheetView* minute;
};

MinuteWindow* Window = nullptr;

void Export(benchmark::State& state)
{
    const QString path = Home().filePath(QStringLiteral("minute.xlsx"));
    ui::ScriptedUi answers;
    ui::SetBackend(&answers);
    for (auto _ : state) {
        answers.expectBox(startup::Text(6080), ui::vbYes);
        QString target = path;
        if (!excel::ExportSheetToExcel(Window->minute->workbook(), target))
            state.SkipWithError("not written");
    }
    ui::SetBackend(nullptr);
    state.counters["bytes"] = double(QFileInfo(path).size());
}

// The same cells written straight through libxlsxwriter: headings, texts and numbers.
void RawWrite(benchmark::State& state)
{
    const QByteArray path = Home().filePath(QStringLiteral("raw.xlsx")).toUtf8();
    const sheet::Sheet& s = Window->minute->workbook().sheet(1);
    for (auto _ : state) {
        lxw_workbook* book = workbook_new(path.constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (int col = 1; col <= kCols; ++col)
            worksheet_write_string(sheet, 0, lxw_col_t(col - 1), s.colHeading(col).toUtf8().constData(), nullptr);
        s.visitCells({1, 1, s.lastRow(), kCols}, [&](int row, const sheet::Cell& cell) {
            const auto r = lxw_row_t(row);
            const auto c = lxw_col_t(cell.col - 1);
            if (cell.value.isNumber())
                worksheet_write_number(sheet, r, c, cell.value.asNumber(), nullptr);
            else if (cell.value.isText())
                worksheet_write_string(sheet, r, c, cell.value.asText().toUtf8().constData(), nullptr);
        });
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("not written");
    }
}

class BarReporter : public benchsupport::TimingReporter {
protected:
    void PrintSummary() override
    {
        if (ran("Export") && ran("RawWrite"))
            std::printf("BAR view M export/raw write: %.2f <= %.1f\n",
                        medianSeconds("Export") / medianSeconds("RawWrite"), kBarRatio);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("ZERADERU_HOME", Home().path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    startup::Globals& g = startup::G();
    g.TempFolder = Home().filePath(QStringLiteral("Temp/"));
    QDir().mkpath(g.TempFolder);
    auto& e = g.Estimates;
    e.resize(1);
    MinuteWindow window;
    Window = &window;
    window.QuotationID = 0;
    window.TheWhereAmIString = QStringLiteral("M");
    e.EstimateWindows[0] = &window;
    e.EstimateSlotInUse[0] = true;
    g.CurrentQuotationID = 0;
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("RawWrite", RawWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark("Export", Export)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    e.EstimateWindows[0] = nullptr;
    e.EstimateSlotInUse[0] = false;
    return 0;
}
