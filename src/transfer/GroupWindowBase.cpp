/*
 * Gives the retrieved workbook's path; TempFolder must already end in a separator.
 */
#include "transfer/GroupWindowBase.h"

#include "startup/Globals.h"

namespace transfer {

QString RetrievedGroupWorkbookFile()
{
    return startup::G().TempFolder + QStringLiteral("ChkGroup.vts");
}

} // namespace transfer
