// Opening and closing a task's minute in the estimate window.
#pragma once

#include <QString>

namespace minute {

// What closing a minute needs of the estimate window.
class MinuteHost {
public:
    virtual ~MinuteHost() = default;
    // The key of the task whose minute is open (TaskCurrentlyOpen); empty when none.
    virtual QString& OpenMinuteTaskKey() = 0;
};

// Closes the open minute; nothing when none is open. With `giveBackControl`
// the window no longer has a minute open. (The minute sheet, its totals and
// `hideMinute` belong to the minute view.)
void CloseTheTask(MinuteHost& window, bool giveBackControl, bool hideMinute, bool fromSaving);

} // namespace minute
