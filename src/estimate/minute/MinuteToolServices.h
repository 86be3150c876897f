// What the estimate window's other parts ask of the minute's tools: the outside
// programs they follow, the picker lists and the insertions into a task's minute.
#pragma once

#include <QString>

#include <functional>

namespace minute {

// The estimate window's minute tools answer it.
class MinuteToolServices {
public:
    virtual ~MinuteToolServices() = default;
    // The outside program `caller` is no longer followed; the timer stops when none is.
    virtual void StopOutsideProgramTimer(const QString& caller) = 0;
    // An edit started with the cell's content (F2, double click) in a list column opens
    // the list instead: true when it did, and the edit is refused.
    virtual bool PickerListInsteadOfEdit(const QString& editString) = 0;
    // Fills the closed minute of task `key` through `insertFromSource`; the task then takes its totals.
    virtual bool InsertIntoTaskMinute(const QString& key, const std::function<bool()>& insertFromSource) = 0;
};

} // namespace minute
