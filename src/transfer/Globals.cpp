/*
 * Keeps the transfer's one shared Globals value, built on first use and resettable to defaults.
 */
#include "transfer/Globals.h"

namespace transfer {

namespace {
Globals& TransferGlobalsInstance()
{
    static Globals globals;
    return globals;
}
} // namespace

Globals& G()
{
    return TransferGlobalsInstance();
}

void ResetGlobals()
{
    TransferGlobalsInstance() = Globals();
}

} // namespace transfer
