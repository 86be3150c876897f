// A workbook of 100,000 rows and 500,000 formulas with empty cached values (as other
// programs save them), generated as .xlsx, read, recalculated and written as CSV by the
// spreadsheet engine, each run in a process of its own so that its wall time and peak memory
// are its alone; when installed, LibreOffice headless converting the same file to CSV with a
// profile made and warmed by one conversion beforehand, the two programs' runs taken in turn,
// and the two files' values compared.
// Bars, on the medians of the runs: our wall time at most 0.08x LibreOffice's, our peak
// memory at most 0.35x its own.
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Workbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "../BarLine.h"
#include "../FormulaWorkbook.h"
#include "../Median.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr double kTimeBar = 0.08;
constexpr double kMemoryBar = 0.35;
constexpr int kRepetitions = 5;
const char* const kRunOption = "--run";

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The child's side: reads the .xlsx file (the read calculates every formula) and writes the
// CSV file, printing the time of each step.
int RunPipeline(const QString& xlsx, const QString& csv)
{
    try {
        auto t0 = std::chrono::steady_clock::now();
        sheet::Workbook wb;
        wb.read(xlsx);
        const double read = Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        sheet::CsvOptions options;
        options.separator = QLatin1Char(',');
        options.asShown = false; // the values in full, as the other program writes them
        sheet::WriteCsv(wb, csv, options);
        std::printf("  read with the calculation %.3f s, CSV %.3f s\n", read, Seconds(t0));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

struct Measure {
    bool ran = false;
    double seconds = 0;
    double cpuSeconds = 0; // user and system, of every thread
    double peakBytes = 0;
};

// Runs a program and waits for it: its wall time and peak resident memory.
Measure Run(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& a : arguments)
        texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    Measure m;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.seconds = Seconds(t0);
    m.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // the largest of the process and the children it waited for (LibreOffice's worker)
    m.peakBytes = double(usage.ru_maxrss) * 1024;
    m.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// Writes the workbook in a process of its own, so that this one stays small: the peak memory of
// a run it starts counts this process's resident memory at the fork (kept across exec).
bool WriteWorkbook(const QString& xlsx)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(benchsupport::WriteFormulaWorkbook(xlsx, kRows, true) ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The fields of a CSV file, line by line (no quoted fields in these files).
std::vector<QList<QByteArray>> CsvFields(const QString& path)
{
    QFile file(path);
    std::vector<QList<QByteArray>> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    QByteArray all = file.readAll();
    if (all.startsWith("\xEF\xBB\xBF"))
        all.remove(0, 3);
    for (const QByteArray& line : all.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.isEmpty())
            lines.push_back(l.split(','));
    }
    return lines;
}

// Whether two CSV files hold the same values: the same texts, or numbers equal to the
// digits written.
bool SameValues(const QString& ours, const QString& theirs)
{
    const auto a = CsvFields(ours), b = CsvFields(theirs);
    if (a.size() != b.size() || a.empty())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (qsizetype j = 0; j < a[i].size(); ++j) {
            if (a[i][j] == b[i][j])
                continue;
            bool okA = false, okB = false;
            const double x = a[i][j].toDouble(&okA), y = b[i][j].toDouble(&okB);
            if (!okA || !okB || std::fabs(x - y) > 1e-9 * std::max(1.0, std::fabs(x)))
                return false;
        }
    }
    return true;
}

// A profile for LibreOffice that recalculates every formula of an .xlsx file it opens (by
// default it shows the values stored in the file, which the generated file leaves at 0).
bool WriteOfficeProfile(const QString& folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/user")))
        return false;
    QFile file(folder + QStringLiteral("/user/registrymodifications.xcu"));
    return file.open(QIODevice::WriteOnly) && file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)") > 0;
}

// The medians of a program's runs.
struct Runs {
    std::vector<Measure> measures;
    void add(const Measure& m) { measures.push_back(m); }
    double median(double Measure::*figure) const
    {
        std::vector<double> figures;
        for (const Measure& m : measures)
            figures.push_back(m.*figure);
        return benchsupport::Median(figures);
    }
    void print(const char* what) const
    {
        std::printf("%s, median of %zu runs: %.3f s wall, %.3f s CPU, %.0f MB peak memory\n", what, measures.size(),
                    median(&Measure::seconds), median(&Measure::cpuSeconds), median(&Measure::peakBytes) / 1e6);
    }
};

void PrintRun(const char* who, const Measure& m)
{
    std::printf("  %s: %.3f s wall, %.3f s CPU, %.0f MB peak memory\n", who, m.seconds, m.cpuSeconds,
                m.peakBytes / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kRunOption) == 0)
        return RunPipeline(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QTemporaryDir folder;
    const QString xlsx = folder.filePath(QStringLiteral("pipeline.xlsx"));
    if (!folder.isValid() || !WriteWorkbook(xlsx)) {
        std::fprintf(stderr, "the workbook could not be written\n");
        return 1;
    }
    std::printf("workbook: %d rows, %d formulas\n", kRows, kRows * benchsupport::kFormulaColumns + 5);

    const QString ourCsv = folder.filePath(QStringLiteral("ours.csv"));
    const auto runOurs = [&] {
        return Run(QCoreApplication::applicationFilePath(), {QLatin1String(kRunOption), xlsx, ourCsv});
    };
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) {
        std::printf("ours: .xlsx read, recalculation, CSV write\n");
        std::fflush(stdout);
        const Measure ours = runOurs();
        if (!ours.ran) {
            std::fprintf(stderr, "our pipeline failed\n");
            return 1;
        }
        PrintRun("ours", ours);
        std::printf("LibreOffice is not installed: its comparison is skipped\n");
        return 0;
    }
    const QString out = folder.filePath(QStringLiteral("office"));
    const QString profile = folder.filePath(QStringLiteral("profile"));
    if (!QDir().mkpath(out) || !WriteOfficeProfile(profile)) {
        std::fprintf(stderr, "the folders of LibreOffice's run could not be made\n");
        return 1;
    }
    const QString theirCsv = QDir(out).filePath(QStringLiteral("pipeline.csv"));
    const auto runTheirs = [&] {
        QFile::remove(theirCsv);
        return Run(office,
                   {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                    QStringLiteral("--convert-to"), QStringLiteral("csv"), QStringLiteral("--outdir"), out, xlsx});
    };
    // the profile's first use fills it (not timed), as a user's LibreOffice has done long before
    if (!runTheirs().ran || !QFile::exists(theirCsv)) {
        std::printf("LibreOffice did not convert the file: its comparison is skipped\n");
        return 0;
    }
    std::printf("ours: .xlsx read, recalculation, CSV write; LibreOffice headless --convert-to csv; in turn\n");
    std::fflush(stdout);
    Runs ours, theirs;
    for (int i = 0; i < kRepetitions; ++i) {
        const Measure m = runOurs();
        if (!m.ran) {
            std::fprintf(stderr, "our pipeline failed\n");
            return 1;
        }
        PrintRun("ours", m);
        ours.add(m);
        const Measure t = runTheirs();
        if (!t.ran || !QFile::exists(theirCsv)) {
            std::fprintf(stderr, "LibreOffice failed on a run after its first\n");
            return 1;
        }
        PrintRun("LibreOffice", t);
        theirs.add(t);
    }
    ours.print("ours");
    theirs.print("LibreOffice");
    const bool same = SameValues(ourCsv, theirCsv);
    std::printf("CSV values equal: %s\n", same ? "yes" : "NO");
    benchsupport::PrintBar("BAR pipeline wall time/LibreOffice: %#.3g <= %.2f\n",
                           ours.median(&Measure::seconds) / theirs.median(&Measure::seconds), kTimeBar);
    benchsupport::PrintBar("BAR pipeline peak memory/LibreOffice: %.3f <= %.2f\n",
                           ours.median(&Measure::peakBytes) / theirs.median(&Measure::peakBytes), kMemoryBar);
    return same ? 0 : 1;
}
