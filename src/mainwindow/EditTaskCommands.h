// Commands of the dispatcher that edit minute cells and lines, the bordereau's
// user data and the position in the task tree.
#pragma once

namespace mainwindow {

struct Command;

// "ID_CopyCell": one minute cell copied, in view M.
void CopyCellCommand(const Command& c);
// "ID_PasteCell": the copied value pasted into the current minute cell after an undo point.
void PasteCellCommand(const Command& c);

// "ID_EffacerTout": the user's data of the bordereau cleared, in view B.
void ClearBordereauCommand(const Command& c);

// "ID_ReachParent": from a linked task to its master task, in views A, B and M.
void ReachParentCommand(const Command& c);

// "ID_Premierelignedubordereau": the task's bordereau wording into the current minute line, after an undo point.
void BordereauLineToMinuteCommand(const Command& c);

} // namespace mainwindow
