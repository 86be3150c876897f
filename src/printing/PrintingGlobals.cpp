/*
 * Keeps one instance, built on first use; a reset assigns the defaults in place, so references to
 * it stay valid.
 */
#include "printing/PrintingGlobals.h"

namespace reports {

PrintingGlobals& G()
{
    static PrintingGlobals globals;
    return globals;
}

void ResetPrintingGlobals()
{
    G() = PrintingGlobals();
}

} // namespace reports
