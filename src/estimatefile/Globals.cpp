/*
 * Holds the one Globals instance, created at the first call.
 */
#include "estimatefile/Globals.h"

namespace estimatefile {

Globals& G()
{
    static Globals globals;
    return globals;
}

void ResetGlobals()
{
    G() = Globals();
}

} // namespace estimatefile
