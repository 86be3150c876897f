// How long an article window waits, idle, before it shrinks and then closes
// its base: from the setting BaseWindowRefreshInterval (seconds).
#pragma once

namespace articles {

struct IdleSchedule {
    int intervalMs = 60000; // Timer10
    int ticksToAct = 2;     // IdleTicksToAct; 65535 = never
};
inline constexpr int IdleNever = 65535;

IdleSchedule IdleScheduleFor(int refreshIntervalSeconds);

} // namespace articles
