/*
 * Keeps one program-wide Globals, built on first use, reset by assignment.
 */
#include "database/Globals.h"

namespace database {

Globals& G()
{
    static Globals globals;
    return globals;
}

void ResetGlobals()
{
    G() = Globals();
}

} // namespace database
