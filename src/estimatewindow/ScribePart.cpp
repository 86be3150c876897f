/*
 * Answers the file name for the scribe export from the window's slot.
 */
#include "estimatewindow/ScribePart.h"

#include "startup/WindowSlots.h"

namespace estimatewindow {

QString ScribePart::ScribeEstimateFileName() const
{
    return startup::GetEstimateFileName(session_.Window->QuotationID);
}

} // namespace estimatewindow
