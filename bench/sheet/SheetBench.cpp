// Spreadsheet engine: a sheet of 100,000 rows by 5 columns of formulas that refer to
// their own row, plus a SUM under each column. Measures building it, reading it from a
// .VTS file, a full recalculation and the recalculation after one edit, against the same
// arithmetic written in C++ as the baseline.
#include "platform/sheet/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace sheet;

namespace {

constexpr int kRows = 100000;
constexpr int kFormulaCols = 5;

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
        s.setFormula(kRows + 1, c, QStringLiteral("SUM(") + col + QStringLiteral("1:") + col + QString::number(kRows) +
                                       QLatin1Char(')'));
    }
}

// The same arithmetic in C++: what a recalculation costs at the least.
double Native()
{
    double sums[5] = {};
    for (int r = 1; r <= kRows; ++r) {
        const double a = r, b = r * 0.5;
        const double c = a * b, d = c + a, e = d > 100 ? d - b : d;
        const double f = std::round(e / 3 * 100) / 100, g = a + b + c + d + e + f;
        sums[0] += c;
        sums[1] += d;
        sums[2] += e;
        sums[3] += f;
        sums[4] += g;
    }
    return sums[0] + sums[1] + sums[2] + sums[3] + sums[4];
}

struct Figures {
    double textsSeconds = 0;
    double loadSeconds = 0;
    double nativeSeconds = 0;
    double fullSeconds = 0;
    double editSeconds = 0;
    quint64 fullFormulas = 0;
    quint64 editFormulas = 0;
} figures;

Workbook& Shared()
{
    static Workbook* wb = [] {
        auto* w = new Workbook;
        Build(*w);
        w->recalcAll();
        w->setAutoRecalc(true);
        return w;
    }();
    return *wb;
}

void BM_Native(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Native());
        figures.nativeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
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

void BM_LoadVts(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.vts"));
    Shared().write(path);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Workbook wb;
        wb.read(path);
        benchmark::DoNotOptimize(wb.sheet(1).lastRow());
        figures.loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["cells/s"] =
        benchmark::Counter(double(kRows * 7) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadVts)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FullRecalc(benchmark::State& state)
{
    Workbook& wb = Shared();
    for (auto _ : state) {
        const quint64 before = wb.evaluationCount();
        const auto t0 = std::chrono::steady_clock::now();
        wb.recalcAll();
        figures.fullSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        figures.fullFormulas = wb.evaluationCount() - before;
    }
    state.counters["formulas/s"] =
        benchmark::Counter(double(figures.fullFormulas) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRecalc)->Unit(benchmark::kMillisecond)->Iterations(3);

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.loadSeconds > 0 && figures.textsSeconds > 0)
        std::printf("\nload of the .VTS file: %.2f s, %.1fx the time to make the formula texts alone\n",
                    figures.loadSeconds, figures.loadSeconds / figures.textsSeconds);
    if (figures.fullFormulas > 0) {
        const double rate = figures.fullFormulas / figures.fullSeconds;
        std::printf("\nfull recalculation: %llu formulas in %.3f s = %.0f formulas/s (bar: 500,000 in 1 s: %s)\n",
                    static_cast<unsigned long long>(figures.fullFormulas), figures.fullSeconds, rate,
                    rate >= 500000 ? "met" : "NOT met");
        if (figures.nativeSeconds > 0)
            std::printf("ratio to the same arithmetic in C++: %.0fx\n", figures.fullSeconds / figures.nativeSeconds);
        std::printf("one edit: %llu formulas recalculated in %.3f ms (its dependents only: %s)\n",
                    static_cast<unsigned long long>(figures.editFormulas), figures.editSeconds * 1000,
                    figures.editFormulas == 10 ? "yes" : "NO");
    }
    return 0;
}
