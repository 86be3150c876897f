/*
 * Keeps one heap-allocated Globals; ResetGlobals swaps in a fresh one, after which references
 * obtained earlier from G() are invalid.
 */
#include "startup/Globals.h"

#include <memory>

namespace startup {

namespace {
std::unique_ptr<Globals> g_globals = std::make_unique<Globals>();
}

Globals& G()
{
    return *g_globals;
}

void ResetGlobals()
{
    g_globals = std::make_unique<Globals>();
}

QString Text(int n)
{
    if (n < FirstTextNumber || n > LastTextNumber)
        return {};
    return G().LanguageStrings[std::size_t(n)];
}

} // namespace startup
