// The requests benchmark's summaries: each source file registers what it
// prints after the run (its BAR lines), from the times the run kept.
#pragma once

#include <functional>
#include <string>

namespace benchrequests {

// The median real time of a benchmark's runs per iteration, in seconds; 0 when it did not run.
using SecondsOf = std::function<double(const std::string& name)>;
using Summary = std::function<void(const SecondsOf& seconds)>;

// Registers a summary; returns true so that a file can register at static initialisation.
bool AddSummary(Summary summary);

} // namespace benchrequests
