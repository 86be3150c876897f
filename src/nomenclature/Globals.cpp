/*
 * Keeps the nomenclature view's shared values in one function-local static instance.
 */
#include "nomenclature/Globals.h"

namespace nomenclature {

Globals& G()
{
    static Globals globals;
    return globals;
}

void ResetGlobals()
{
    G() = Globals();
}

} // namespace nomenclature
