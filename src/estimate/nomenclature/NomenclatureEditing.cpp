/*
 * Sends the request to open the current row's task to the nomenclature or to the minute view, by
 * TheWhereAmIString.
 */
#include "estimate/nomenclature/NomenclatureEditing.h"

#include "estimate/minute/MinuteViewService.h"
#include "startup/WindowSlots.h"

namespace nomview {

void OpenTaskOfCurrentLine(startup::EstimateWindowBase& window)
{
    if (window.TheWhereAmIString == QLatin1String("N"))
        window.Find<NomenclatureEditing>()->OpenTaskOfNomenclatureLine();
    else
        minute::MinuteViewOf(window).OpenTaskOfCurrentLine();
}

} // namespace nomview
