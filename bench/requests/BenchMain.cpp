// Benchmarks of requests: the shared main, which prints every registered summary after the run.
#include "BenchSummaries.h"

#include "../TimingReporter.h"

#include "startup/LanguageTable.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

#include <vector>

namespace benchrequests {

namespace {

// Source files add their summaries during static initialisation, and these collect in one
// function-local vector, which exists from its first use whatever order those files initialise in.
// main prepares the environment, Qt and the language texts, then runs the benchmarks with
// Reporter, which hands each summary a lookup of median seconds.
std::vector<Summary>& Summaries()
{
    static std::vector<Summary> summaries;
    return summaries;
}

class Reporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const SecondsOf secondsOf = [this](const std::string& name) { return medianSeconds(name); };
        for (const Summary& summary : Summaries())
            summary(secondsOf);
    }
};

} // namespace

bool AddSummary(Summary summary)
{
    Summaries().push_back(std::move(summary));
    return true;
}

} // namespace benchrequests

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Both variables are set before QApplication is built, as Qt picks its platform then. The
    // request benchmarks put their databases under this home.
    qputenv("ZERADERU_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the discount lookup's estimate window is a widget
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString languageFile = QCoreApplication::applicationDirPath() + QStringLiteral("/TRResFR.dll");
    // Request texts are built from this table, so a failed read ends the run before a benchmark
    // starts.
    if (startup::ReadLanguageFile(languageFile) != startup::LanguageFileRead::Loaded) {
        std::fprintf(stderr, "Cannot read the language file %s\n", qPrintable(languageFile));
        return 1;
    }
    benchrequests::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
