// The CPU time a benchmark's thread has taken: on a machine loaded by others, a figure that
// does not count the time spent waiting for a processor.
#pragma once

#include <ctime>

namespace benchsupport {

// CPU seconds of this thread so far.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace benchsupport
