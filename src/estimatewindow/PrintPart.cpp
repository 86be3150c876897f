// What the printing subsystem reads and changes of the estimate window.
#include "estimate/calc/EnvironPriceCheck.h"
#include "estimatewindow/Poste.h"

namespace estimatewindow {

reports::PrintEstimateSettings Poste::PrintSettings() const
{
    return {Options.PVMode, Options.SharedFlagForcedMinute, Options.EnvirWord, Options.FourthEnvirWord,
            int(Options.FreeBottomLines)};
}

bool Poste::EnvironPricesDiffer()
{
    double gap = 0;
    return calc::CheckEnvironPrices(*this, gap);
}

void Poste::MarkEnvironChanged()
{
    SetNeedToSave();
    NeedAnEnvironRefresh(true);
    UnloadIsOver = false;
    RecordEnvironSheet = true;
}

} // namespace estimatewindow
