// The task link tools of the main toolbar, which the bordereau coefficient option governs.
#pragma once

#include <QtGlobal>

namespace sheet {
class Workbook;
}
namespace toolbar {
class ToolBarModel;
}
namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

// With the bordereau coefficient option (0x800 of `envirWord`) every link tool
// is disabled; without it "remove all links" is enabled and the automatic link
// tool keeps its state. The tools that act on one link are disabled either way.
void SetLinkTools(toolbar::ToolBarModel& tools, qint16 envirWord);

// Writes `price` into the unit price (E) of every other task row of the link group of the
// active row's task (column AU of the task sheet); nothing for an unlinked task, a parent
// reached from the bordereau, or while the bordereau coefficients are in use.
void CopyUnitPriceToLinkedRows(startup::EstimateWindowBase& window, double price);

// Link marks: red lines on the sheet shown (task sheet or bordereau) from the task of
// task-sheet row `linkedTaskRow` to every other task carrying `linkNumber`; the
// marks of an earlier call are replaced. Nothing with links off (0x800 of `envirWord`).
void DrawLinkMarks(sheet::Workbook& book, int linkedTaskRow, double linkNumber, qint32 envirWord);
// Deletes the link marks of both sheets; with links off only when `force`d.
void DeleteLinkedLines(sheet::Workbook& book, qint32 envirWord, bool force);

} // namespace bordereau
