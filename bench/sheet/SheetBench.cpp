// Spreadsheet engine: a sheet of 100,000 rows by 5 columns of formulas that refer to
// their own row, plus a SUM under each column, written as .xlsx by libxlsxwriter.
// Measures building it, reading it from .xlsx and .VTS (time and heap per cell), a full
// recalculation, the recalculation after one edit and writing the values as CSV, against
// the same arithmetic written in C++ over the same values.
#include "platform/sheet/files/Files.h"
#include "platform/sheet/LargeHeap.h"
#include "platform/sheet/Workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "../BarLine.h"
#include "../CpuClock.h"
#include "../FormulaWorkbook.h"
#include "../Median.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace sheet;

namespace {

constexpr int kRows = 100000;
constexpr int kFormulaCols = benchsupport::kFormulaColumns;
constexpr double kCells = double(kRows) * 7 + kFormulaCols;
constexpr double kRecalcToNative = 50;
// Runs of the full recalculation, each after as many runs of the same arithmetic in C++.
constexpr int kRecalcRuns = 15;
constexpr int kNativeRunsPerRecalc = 20;
constexpr double kVtsCellsPerCpuSecond = 3e6;
constexpr double kXlsxCellsPerCpuSecond = 1.5e6;
constexpr double kBytesPerCell = 130;
constexpr int kLoadRuns = 5; // of each file, the medians kept

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU seconds of the process so far (user and system, every thread): on a loaded machine
// a figure steadier than the wall time.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Heap bytes in use (small blocks and mapped ones).
double HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

void Build(Workbook& wb)
{
    wb.setAutoRecalc(false);
    Sheet& s = wb.sheet(1);
    for (int r = 1; r <= kRows; ++r) {
        s.setNumber(r, 1, r);
        s.setNumber(r, 2, r * 0.5);
        s.setFormula(r, 3, QStringLiteral("A%1*B%1").arg(r));
        s.setFormula(r, 4, QStringLiteral("C%1+A%1").arg(r));
        s.setFormula(r, 5, QStringLiteral("IF(D%1>100,D%1-B%1,D%1)").arg(r));
        s.setFormula(r, 6, QStringLiteral("ROUND(E%1/3,2)").arg(r));
        s.setFormula(r, 7, QStringLiteral("SUM(A%1:F%1)").arg(r));
    }
    for (int c = 3; c <= 7; ++c) {
        const QString col = ColumnName(c);
        s.setFormula(kRows + 1, c,
                     QStringLiteral("SUM(") + col + QStringLiteral("1:") + col + QString::number(kRows) +
                         QLatin1Char(')'));
    }
}

// The loads of one file: the seconds of the last, the CPU seconds and heap per cell of each.
struct Loads {
    double seconds = 0;
    std::vector<double> cpuSeconds;
    std::vector<double> bytesPerCell;
};

struct Figures {
    double textsSeconds = 0;
    Loads xlsx;
    Loads vts;
    double csvSeconds = 0;
    double nativeSeconds = 0;
    std::vector<double> nativeCpuSeconds; // of the runs in turn with the recalculation, this thread's
    double fullSeconds = 0;
    std::vector<double> fullCpuSeconds; // the same
    double editSeconds = 0;
    quint64 fullFormulas = 0;
    quint64 editFormulas = 0;
} figures;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The same sheet as .xlsx.
const QString& XlsxPath()
{
    static const QString path = [] {
        const QString p = Folder().filePath(QStringLiteral("bench.xlsx"));
        if (!benchsupport::WriteFormulaWorkbook(p, kRows))
            std::abort();
        return p;
    }();
    return path;
}

// A workbook read from the .xlsx file, recalculated by the read.
Workbook& Shared()
{
    static Workbook* wb = [] {
        auto* w = new Workbook;
        w->read(XlsxPath());
        return w;
    }();
    return *wb;
}

const benchsupport::FormulaInputs& Inputs()
{
    static const benchsupport::FormulaInputs inputs(kRows);
    return inputs;
}

// One run of the arithmetic in C++: its CPU seconds.
double RunNative()
{
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = benchsupport::ThreadCpuSeconds();
    benchmark::DoNotOptimize(benchsupport::NativeArithmetic(Inputs()));
    figures.nativeSeconds = Seconds(t0);
    return benchsupport::ThreadCpuSeconds() - cpu0;
}

void BM_Native(benchmark::State& state)
{
    for (auto _ : state)
        RunNative();
    state.counters["formulas/s"] =
        benchmark::Counter(double(kRows * kFormulaCols) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Native)->Unit(benchmark::kMillisecond);

// What a load must do at the least: keep the text of each formula (memory bound here).
void BM_FormulaTexts(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<QString> texts;
        texts.reserve(size_t(kRows) * kFormulaCols);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kFormulaCols; ++c)
                texts.push_back(QStringLiteral("IF(D%1>100,D%1-B%1,D%1)").arg(r));
        benchmark::DoNotOptimize(texts.data());
        figures.textsSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
}
BENCHMARK(BM_FormulaTexts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Build(benchmark::State& state)
{
    for (auto _ : state) {
        Workbook wb;
        Build(wb);
        benchmark::DoNotOptimize(wb.sheet(1).lastRow());
    }
    state.counters["cells/s"] =
        benchmark::Counter(double(kRows * 7) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reads the file into a new workbook, its figures added to `loads`.
void Load(const QString& path, Loads& loads)
{
    const double heap = HeapBytes();
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    Workbook wb;
    wb.read(path);
    const double seconds = Seconds(t0);
    const double cpu = CpuSeconds() - cpu0;
    const double bytes = (HeapBytes() - heap) / kCells;
    loads.seconds = seconds;
    loads.cpuSeconds.push_back(cpu);
    loads.bytesPerCell.push_back(bytes);
    benchmark::DoNotOptimize(wb.sheet(1).lastRow());
}

void PrintLoads(const char* file, const Loads& loads, double cellsBar)
{
    const double cpu = benchsupport::Median(loads.cpuSeconds), bytes = benchsupport::Median(loads.bytesPerCell);
    std::printf("load of the %s file (medians of %zu loads): %.2f s = %.0f cells/s (the last), %.0f cells per CPU "
                "second, %.1f bytes/cell\n",
                file, loads.cpuSeconds.size(), loads.seconds, kCells / loads.seconds, kCells / cpu, bytes);
    benchsupport::PrintBar("BAR %s load cells per CPU second: %.0f >= %.0f\n", file, kCells / cpu, cellsBar);
    benchsupport::PrintBar("BAR %s load bytes per cell: %.1f <= %.0f\n", file, bytes, kBytesPerCell);
}

void BM_LoadXlsx(benchmark::State& state)
{
    const QString& path = XlsxPath();
    for (auto _ : state)
        Load(path, figures.xlsx);
    state.counters["cells/s"] = benchmark::Counter(kCells * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells/CPU s"] = kCells / benchsupport::Median(figures.xlsx.cpuSeconds);
    state.counters["bytes/cell"] = benchsupport::Median(figures.xlsx.bytesPerCell);
}
BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond)->Iterations(kLoadRuns);

void BM_LoadVts(benchmark::State& state)
{
    const QString path = Folder().filePath(QStringLiteral("bench.vts"));
    Shared().write(path);
    for (auto _ : state)
        Load(path, figures.vts);
    state.counters["cells/s"] = benchmark::Counter(kCells * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells/CPU s"] = kCells / benchsupport::Median(figures.vts.cpuSeconds);
    state.counters["bytes/cell"] = benchsupport::Median(figures.vts.bytesPerCell);
}
BENCHMARK(BM_LoadVts)->Unit(benchmark::kMillisecond)->Iterations(kLoadRuns);

// The recalculation runs in turn with runs of the arithmetic in C++ (not timed by the
// benchmark), so that the medians of either side come from the same stretch of time: the
// speed of this machine's cores swings by half from one second to the next under load.
void BM_FullRecalc(benchmark::State& state)
{
    Workbook& wb = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kNativeRunsPerRecalc; ++i)
            figures.nativeCpuSeconds.push_back(RunNative());
        state.ResumeTiming();
        const quint64 before = wb.evaluationCount();
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = benchsupport::ThreadCpuSeconds();
        wb.recalcAll();
        figures.fullSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        figures.fullCpuSeconds.push_back(benchsupport::ThreadCpuSeconds() - cpu0);
        figures.fullFormulas = wb.evaluationCount() - before;
    }
    state.counters["formulas/s"] =
        benchmark::Counter(double(figures.fullFormulas) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRecalc)->Unit(benchmark::kMillisecond)->Iterations(kRecalcRuns);

void BM_EditRecalc(benchmark::State& state)
{
    Workbook& wb = Shared();
    int k = 0;
    for (auto _ : state) {
        const quint64 before = wb.evaluationCount();
        const auto t0 = std::chrono::steady_clock::now();
        wb.sheet(1).setNumber(kRows / 2, 1, 1000 + (k++ % 7));
        figures.editSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        figures.editFormulas = wb.evaluationCount() - before;
    }
    state.counters["formulas/edit"] = double(figures.editFormulas);
}
BENCHMARK(BM_EditRecalc)->Unit(benchmark::kMicrosecond);

// The values as CSV, the text each cell shows, through the engine's writer.
void BM_WriteCsv(benchmark::State& state)
{
    const QString path = Folder().filePath(QStringLiteral("values.csv"));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        WriteCsv(Shared(), path);
        figures.csvSeconds = Seconds(t0);
    }
}
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The heap as the program prepares it for an estimate's workbooks. Else the allocator
    // maps each 2 MB slab of formulas apart with as much again of address space for its
    // alignment, never touched, which the heap figure counts; and whether it does depends on
    // the blocks freed by the benchmarks run before.
    sheet::PrepareHeapForLargeWorkbooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.xlsx.seconds > 0) {
        std::printf("\n");
        PrintLoads(".xlsx", figures.xlsx, kXlsxCellsPerCpuSecond);
    }
    if (figures.vts.seconds > 0) {
        PrintLoads(".VTS", figures.vts, kVtsCellsPerCpuSecond);
        if (figures.textsSeconds > 0)
            std::printf("  %.1fx the time to make the formula texts alone\n",
                        figures.vts.seconds / figures.textsSeconds);
    }
    if (figures.fullFormulas > 0) {
        const double rate = figures.fullFormulas / figures.fullSeconds;
        std::printf("\nfull recalculation: %llu formulas in %.3f s = %.0f formulas/s (bar: 500,000 in 1 s: %s)\n",
                    static_cast<unsigned long long>(figures.fullFormulas), figures.fullSeconds, rate,
                    rate >= 500000 ? "met" : "NOT met");
        if (!figures.nativeCpuSeconds.empty()) {
            const double native = benchsupport::Median(figures.nativeCpuSeconds);
            const double full = benchsupport::Median(figures.fullCpuSeconds);
            std::printf("the same arithmetic in C++: %.3f ms of CPU, the recalculation %.3f ms (the medians of %zu and "
                        "%zu runs, taken in turn)\n",
                        native * 1000, full * 1000, figures.nativeCpuSeconds.size(), figures.fullCpuSeconds.size());
            benchsupport::PrintBar("BAR full recalculation/the same arithmetic in C++ (CPU, medians): %#.3g <= %.0f\n",
                                   full / native, kRecalcToNative);
        }
        std::printf("one edit: %llu formulas recalculated in %.3f ms (its dependents only: %s)\n",
                    static_cast<unsigned long long>(figures.editFormulas), figures.editSeconds * 1000,
                    figures.editFormulas == 10 ? "yes" : "NO");
    }
    if (figures.csvSeconds > 0)
        std::printf("CSV of the values: %.3f s\n", figures.csvSeconds);
    return 0;
}
