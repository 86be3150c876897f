// The console report of a benchmark run that keeps each benchmark's time, so
// that a benchmark's summary can print ratios between them after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// The middle one of `times` (the mean of the middle two for an even count).
inline double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 != 0 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

class TimingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const Timing timing{run.GetAdjustedRealTime(),
                                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit)};
            // a repeated benchmark keeps its fastest repetition
            const auto [kept, added] = runs_.try_emplace(run.run_name.function_name, timing);
            if (!added && timing.seconds < kept->second.seconds)
                kept->second = timing;
            repetitions_[run.run_name.function_name].push_back(timing.seconds);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintSummary();
    }

protected:
    // What the benchmark prints after the console report.
    virtual void PrintSummary() = 0;
    // A benchmark's real time per iteration in its own time unit (of its fastest repetition);
    // 0 when it did not run.
    double time(const std::string& name) const { return at(name).time; }
    // The same in seconds.
    double seconds(const std::string& name) const { return at(name).seconds; }
    bool ran(const std::string& name) const { return runs_.count(name) != 0; }
    // The median of a benchmark's runs in seconds; 0 when it did not run.
    double medianSeconds(const std::string& name) const
    {
        const auto found = repetitions_.find(name);
        return found == repetitions_.end() ? 0 : Median(found->second);
    }

private:
    struct Timing {
        double time = 0;
        double seconds = 0;
    };
    Timing at(const std::string& name) const
    {
        const auto found = runs_.find(name);
        return found == runs_.end() ? Timing{} : found->second;
    }
    std::map<std::string, Timing> runs_;
    std::map<std::string, std::vector<double>> repetitions_;
};

} // namespace benchsupport
