/*
 * Keeps one shared instance, created on first use; a reset assigns defaults into it, so references
 * already taken stay valid.
 */
#include "estimate/minute/Globals.h"

namespace minute {

Globals& G()
{
    static Globals globals;
    return globals;
}

void ResetGlobals()
{
    G() = Globals();
}

} // namespace minute
