// The requests benchmark's run: the console report, then the bars of its parts.
#include "BenchBars.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// Runs the registered benchmarks with the usual console output while BarReporter keeps one time
// for each benchmark function, then passes that map to the registered printers once the runs are
// over.
class BarReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const benchrequests::BarPrinter& print : benchrequests::BarPrinters())
            print(seconds_);
    }

private:
    benchrequests::Seconds seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
