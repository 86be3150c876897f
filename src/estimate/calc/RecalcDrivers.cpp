#include "estimate/calc/RecalcDrivers.h"

#include "database/Globals.h"
#include "platform/ui/Ui.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

namespace calc {

void MarkAllTasksForRecalc(startup::EstimateWindowBase& window, const dao::Database& estimate)
{
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    const QString mark = QStringLiteral("UPDATE Minute SET Unit = 'RECALC!' WHERE LineNumber = 0");
    estimate.Execute(mark);
    // Without the buffer (not open) there is nothing of it to mark.
    dao::ErrorNumberOf([&] { database::G().BufferDatabase.Execute(mark); });
    window.WriteRecalcInAllWPRRecords();
    window.SetNeedToSave();
    startup::SetGlobalPVIsWrong(window, true);
}

} // namespace calc
