// The undo point of the minute's edits, as the main window's commands reach it.
#pragma once

#include <QString>

namespace startup {

// The estimate window's minute answers it; the defaults do nothing, for windows without one.
class MinuteUndo {
public:
    virtual ~MinuteUndo() = default;
    // Commits the pending minute transaction and begins the next one.
    virtual void CommitAndBeginTrans(qint16 /*mode*/, const QString& /*text*/) {}
    // Undo of the last minute command: rolls its transaction back.
    virtual void RollBackTheTrans() {}
    // Whether the undo tool has something to take back.
    virtual bool UndoOffered() const { return false; }
};

} // namespace startup
