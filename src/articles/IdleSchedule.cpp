/*
 * Maps a refresh interval in seconds to a timer period and tick count, rounding up to the next
 * step: 90 seconds give 2 ticks of 60000 ms.
 */
#include "articles/IdleSchedule.h"

namespace articles {

IdleSchedule IdleScheduleFor(int seconds)
{
    if (seconds <= 0)
        return {60000, 2};
    if (seconds <= 30)
        return {30000, 1};
    if (seconds <= 60)
        return {60000, 1};
    if (seconds <= 120)
        return {60000, 2};
    if (seconds <= 180)
        return {60000, 3};
    if (seconds <= 300)
        return {60000, 5};
    if (seconds <= 600)
        return {60000, 10};
    return {60000, IdleNever};
}

} // namespace articles
