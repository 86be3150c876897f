// The bars of the requests benchmark: each part of it registers a printer of
// its "BAR <what>: <value> <= <limit>" lines, run after the console report
// with the seconds per iteration of every benchmark, by name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchrequests {

using Seconds = std::map<std::string, double>;
using BarPrinter = std::function<void(const Seconds& seconds)>;

inline std::vector<BarPrinter>& BarPrinters()
{
    static std::vector<BarPrinter> printers;
    return printers;
}

struct RegisterBar {
    explicit RegisterBar(BarPrinter printer) { BarPrinters().push_back(std::move(printer)); }
};

} // namespace benchrequests
