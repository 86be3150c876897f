// SetProgressPercentage: in a progress statement, the minute lines in scope
// brought to a percentage of their base quantity, with their percentage or
// period quantity columns.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <utility>

namespace minute {

// The user columns the command reads and writes (their slots, -1 when not shown).
struct ProgressColumns {
    int base = -1;       // text 7461, the first
    int percentage = -1; // text 7838, the first
    int previous = -1;   // text 7831, the last
    int period = -1;     // text 8234, the last
};

ProgressColumns FindProgressColumns(int slot);

// The line `line` stands on brought to `percent` % (step 7 of the command), in its own edit.
void ApplyProgressToLine(dao::Recordset& line, const ProgressColumns& columns, double percent);

// What the command needs of the estimate window.
class ProgressPercentageWindow {
public:
    virtual ~ProgressPercentageWindow() = default;
    virtual int ProgressSlot() const = 0;
    virtual QString ProgressView() const = 0;
    // View M: the selection widened to whole groups of lines.
    virtual void WidenSelectionToGroups() = 0;
    // View M: the key of the task whose minute is open.
    virtual QString OpenProgressTask() const = 0;
    // View M: the first and last selected lines, 0 when no whole line is selected.
    virtual std::pair<int, int> SelectedLines() = 0;
    // Views A and B: the key of the current task (empty when none) and its caption for the question.
    virtual QString ProgressTaskKey() = 0;
    virtual QString ProgressTaskCaption(const QString& key) = 0;
    virtual dao::Database ProgressDatabase() = 0;
    // The window's recordset on table Minute, in its index order (task, line).
    virtual dao::Recordset& ProgressMinuteTable() = 0;
    virtual void MarkAllTasksForRecalc() = 0;
    // View M: the open minute recalculated, its totals kept.
    virtual void RecalculateProgressMinute() = 0;
    virtual void GiveProgressFocus() = 0;
};

// The command behind "ID_Reach100".
void SetProgressPercentage(ProgressPercentageWindow& window);

// The command as the main window's dispatcher reaches it; the default does nothing.
class ProgressPercentageCommands {
public:
    virtual ~ProgressPercentageCommands() = default;
    // The progress percentage of the minute lines of a progress statement (asked, then set).
    virtual void SetProgressPercentage() {}
};

} // namespace minute
