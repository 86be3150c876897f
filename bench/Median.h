// The median of a benchmark's repetitions.
#pragma once

#include <algorithm>
#include <vector>

namespace benchsupport {

// The middle figure (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    const size_t n = figures.size();
    return n == 0 ? 0 : n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
}

} // namespace benchsupport
