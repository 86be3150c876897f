// A bench's bar line, "BAR <what>: <value> <= <limit>": printed with its
// figures in C notation whatever locale the application took from the
// environment (a French one would print "1,25").
#pragma once

#include <cstdarg>
#include <cstdio>

#include <locale.h>

namespace benchsupport {

[[gnu::format(printf, 1, 2)]] inline void PrintBar(const char* format, ...)
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = uselocale(c);
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    uselocale(previous);
    freelocale(c);
}

} // namespace benchsupport
