// What the other parts of the estimate window ask of its task tree and the
// task records behind it.
#pragma once

#include "estimatewindow/EstimateSession.h"

namespace estimatewindow {

class TaskTreeService {
public:
    virtual ~TaskTreeService() = default;
    virtual SelectedTaskFacts SelectedTask() const = 0;
    // The progress box of a reindex, shown or hidden.
    virtual void ShowProgress(bool visible) = 0;
    // Re-reads the selected task into the window (mode 0).
    virtual void ReadInformation(int mode) = 0;
    virtual void ReloadingTree() = 0;
    virtual void ResetTreePosition(int forceChange, int passAway) = 0;
};

} // namespace estimatewindow
