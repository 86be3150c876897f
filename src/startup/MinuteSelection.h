// Where the minute's current row and selection stand, as the article windows,
// the configurator and the estimate window's other parts ask it.
#pragma once

namespace startup {

// The estimate window's minute answers it; the defaults: outside any block, on a line.
class MinuteSelection {
public:
    virtual ~MinuteSelection() = default;
    // Where the minute's selection stands against the configuration blocks:
    // 0 outside any, 1 on one line of a block, -2 a whole block; other values cut a block.
    virtual int OnAconfig() { return 0; }
    // True, after its own message, when the minute's current row holds no
    // line (the task's header row).
    virtual bool OnLineZero() { return false; }
    // Puts the minute recordset on the line of the active row (moveDown: the next line row
    // first), ending the line being typed; false, told, when it cannot (no minute: false).
    virtual bool SetTheMinuteRecordset(bool /*moveDown*/) { return false; }
};

} // namespace startup
