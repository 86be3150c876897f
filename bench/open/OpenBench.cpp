// Opening large estimates: estimates of 100 to 20,000 tasks made of the sample's
// tasks (under the root, lots of 50 chapters of 19 tasks with their minutes), as
// packed by the program and the same after a save through the estimate window. Each
// is opened through the main window's File Open command up to the estimate window
// laid out and painted offscreen, in a child process of its own that reports the
// time and its peak memory (VmHWM). The growth exponent between 5,000 and 20,000
// tasks is printed at the end: 1 is linear. Each estimate is opened five times in
// turn, each time in a copy of the home as made, and the figures are the medians. The bars: the packed 20,000-task
// estimate opens within 1.2 s of the process's CPU time (which a busy machine does not stretch) and a peak memory of
// 250 MB.
#include "estimatewindow/Poste.h"
#include "mainwindow/SampleEstimates.h"
#include "startup/ApplicationSetup.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "../BarLine.h"
#include "../EstimateSession.h"
#include "../Median.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

constexpr double kOpenBarCpuSeconds = 1.2;
constexpr double kOpenBarPeakMB = 250;
constexpr int kOpens = 5;

QString EstimatePath(const QString& home)
{
    return home + QStringLiteral("jobs/Estimate.dvz");
}

long PeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// ------------------------------------------------------------ the child's side

// Writes the estimate of `count` tasks as the program packs it; `saved`: then
// opened, saved and closed through the estimate window's File commands.
int Make(const QString& home, int count, bool saved)
{
    benchsupport::EstimateSession session(home);
    const QString archive = EstimatePath(home);
    if (!session.ready() || !mainwindow::WriteLargeSample(archive, count))
        return 1;
    if (!saved)
        return 0;
    estimatewindow::Poste* window = session.open(archive);
    if (!window)
        return 1;
    window->NeedToSave = true;
    qint16 save = 4;
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(save);
    qint16 close = 3;
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(close);
    return 0;
}

int Open(const QString& home)
{
    benchsupport::EstimateSession session(home);
    if (!session.ready())
        return 1;
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t cpu0 = std::clock();
    estimatewindow::Poste* window = session.open(EstimatePath(home));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpuSeconds = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    if (!window)
        return 1;
    std::printf("%.6f %ld %.6f\n", seconds, PeakKilobytes(), cpuSeconds);
    return 0;
}

// ------------------------------------------------------------ the benchmark's side

struct Figure {
    double seconds = 0;
    double peakMB = 0;
    double cpuSeconds = 0; // the time a busy machine does not stretch
};
std::map<std::pair<int, bool>, Figure> figures;

bool RunChild(const QStringList& arguments, QByteArray* output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    if (output)
        *output = child.readAllStandardOutput();
    return true;
}

// Copies the files under `from` to `to`, keeping their relative paths.
bool CopyFolder(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

void BM_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool saved = state.range(1) != 0;
    QTemporaryDir home;
    const QString folder = home.path() + QLatin1Char('/');
    if (!RunChild({QStringLiteral("make"), folder, QString::number(count), QString::number(int(saved))}, nullptr)) {
        state.SkipWithError("the estimate could not be made");
        return;
    }
    std::vector<double> seconds, peakMB, cpuSeconds;
    for (auto _ : state) {
        // Each open starts from the home as made: an open leaves its working copy
        // in the cache, which the next open would take up instead of unpacking.
        QTemporaryDir run;
        const QString runFolder = run.path() + QLatin1Char('/');
        QByteArray output;
        if (!CopyFolder(folder, runFolder) || !RunChild({QStringLiteral("open"), runFolder}, &output)) {
            state.SkipWithError("the estimate did not open");
            return;
        }
        const QList<QByteArray> parts = output.trimmed().split(' ');
        seconds.push_back(parts.value(0).toDouble());
        peakMB.push_back(parts.value(1).toDouble() / 1024);
        cpuSeconds.push_back(parts.value(2).toDouble());
        state.SetIterationTime(seconds.back());
    }
    const Figure figure{benchsupport::Median(seconds), benchsupport::Median(peakMB), benchsupport::Median(cpuSeconds)};
    figures[{count, saved}] = figure;
    state.counters["peak_MB"] = figure.peakMB;
    state.counters["cpu_s"] = figure.cpuSeconds;
    state.SetLabel(saved ? "after a save" : "as packed");
}
BENCHMARK(BM_Open)
    ->ArgsProduct({{100, 1000, 5000, 20000}, {0, 1}})
    ->ArgNames({"tasks", "saved"})
    ->UseManualTime()
    ->Iterations(kOpens)
    ->Unit(benchmark::kMillisecond);

void PrintGrowth()
{
    for (const bool saved : {false, true}) {
        const auto small = figures.find({5000, saved}), large = figures.find({20000, saved});
        if (small == figures.end() || large == figures.end() || small->second.seconds <= 0)
            continue;
        const auto exponent = [](double small, double large) { return std::log(large / small) / std::log(4.0); };
        std::printf("%s: 20,000 tasks in %.2f s (%.2f s CPU), peak %.0f MB; growth exponent 5,000 -> 20,000 "
                    "tasks: %.2f (CPU %.2f)\n",
                    saved ? "After a save" : "As packed", large->second.seconds, large->second.cpuSeconds,
                    large->second.peakMB, exponent(small->second.seconds, large->second.seconds),
                    exponent(small->second.cpuSeconds, large->second.cpuSeconds));
    }
    if (const auto packed = figures.find({20000, false}); packed != figures.end()) {
        benchsupport::PrintBar("BAR packed 20,000-task open (CPU s, median): %.2f <= %.1f\n", packed->second.cpuSeconds,
                               kOpenBarCpuSeconds);
        benchsupport::PrintBar("BAR packed 20,000-task open peak memory (MB, median): %.0f <= %.0f\n",
                               packed->second.peakMB, kOpenBarPeakMB);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && (qstrcmp(argv[1], "make") == 0 || qstrcmp(argv[1], "open") == 0)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*.warning=false"); // the offscreen platform's notes
        qputenv("ZERADERU_HOME", argv[2]);
        QApplication app(argc, argv);
        startup::SetUpApplication();
        const QString home = QString::fromLocal8Bit(argv[2]);
        if (qstrcmp(argv[1], "open") == 0)
            return Open(home);
        return argc >= 5 ? Make(home, std::atoi(argv[3]), std::atoi(argv[4]) != 0) : 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGrowth();
    return 0;
}
