// The estimate workbook (task sheet "Arborescence" and bordereau "Edition"):
// its template, its rebuild from the task records, the parent roll-ups, and
// the fonts and captions of parent rows.
#pragma once

#include "estimate/bordereau/TaskSheetRow.h"
#include "estimate/tasks/TaskTree.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace sheet {
class Workbook;
class Sheet;
struct Range;
} // namespace sheet

namespace tasks {

inline const QString TemplateFileName = QStringLiteral("PstSheet.VTS");

// The template workbook, made by code: both sheets with their names, header
// rows, column widths and formats, the level-font sample cells Q1:S1 and the
// price template cells U1:Z2 of the bordereau.
void BuildPstSheetTemplate(sheet::Workbook& book);

// The template could not be loaded (or the palette and outline not set).
class TemplateUnusable : public std::runtime_error {
public:
    explicit TemplateUnusable(const QString& why) : std::runtime_error(why.toStdString()) {}
};

struct RebuildSettings {
    int FreeBottomLines = 0;
    sheet::Color GenHeaderColor = 0xC0C0C0;
    sheet::Color ForcedCellsColor = 0xFFFF;
    sheet::Color UnForcedCellsColor = 0xC0FFFF;
    QString MasterMoney;
    bool SetRowManual = false;
    bool ChineseLanguage = false;
    sheet::HAlign GrandTotalAlignment = sheet::HAlign::Right;
    bordereau::RowWriterSettings Row;
};

struct RebuildResult {
    int grandTotalRow = 0;
    int lastRow = 0;               // the bordereau's last row ("LAST ROW")
    int lastTaskRow = 0;           // the task sheet's last task row
    bool formatsCompacted = false; // a stored row format was too long and was compacted
};

// Progress of the record passes: position and label of the task being written.
using RebuildProgress = std::function<void(int position, const QString& label)>;

// Rebuilds `book` from the template at `templatePath` and the task records
// of `records` (walked on "ScreenIndex", its index given back at the end),
// the tree telling which tasks have sub-tasks. The new content is built aside
// and replaces the old one only once complete: on any failure (TemplateUnusable,
// a record or a sheet error) `book` is left untouched.
RebuildResult X_ScanDataFillSpreadSheet(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                                        const RebuildSettings& settings, const QString& templatePath,
                                        const RebuildProgress& progress = {});

// A new task and the task selected when it was made.
struct NewTaskPlace {
    int referencePosition = 0;
    int newPosition = 0;
    bool subTask = false;              // made under the reference task, else at its level after its branch
    bool referenceHadChildren = false; // before the new task
};

// The rows of a new (leaf) task, inserted without a rebuild: one task-sheet
// row and its bordereau rows, placed after the reference task's bordereau row
// (after its sub-total for a task at the level of a parent); a leaf given its
// first sub-task becomes a heading row with a sub-total row after the new
// task. The references of every formula follow the inserted rows; positions
// and keys of the other task rows are brought up to date and the parent
// roll-ups written again. `tree` already holds the new task.
void InsertNewTaskRows(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                       const RebuildSettings& settings, const NewTaskPlace& place);

// A task taking sub-tasks: its price cells E..I on task-sheet row `row` are
// no longer typed, plain white with regular black text.
void PaintParentPricesWhite(sheet::Sheet& taskSheet, int row);

// The sub-total row `w` of the bordereau for the parent task of task-sheet row `r`.
void WriteSubTotalRow(sheet::Sheet& tasks, sheet::Sheet& bordereau, const RebuildSettings& settings, int r, int w);

// Writes again the task-sheet row and the bordereau rows of the task at
// `position` (its bordereau row: column M of its task-sheet row) as a rebuild
// writes them.
void RewriteTaskRows(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                     const RebuildSettings& settings, int position);

// Whether `range` of sheet `number` of an estimate workbook holds a cell that
// shows a task record (label, unit, quantity, prices, description or
// sub-total): in columns A..I, the rows under the headings of the task sheet,
// and those of the bordereau but its free rows under the grand total.
bool ShowsTaskRecord(const sheet::Workbook& book, int number, const sheet::Range& range, int freeBottomLines);

// The H and I formulas of the task rows first..last (swapped when reversed)
// and the roll-ups of every parent row among them. A first row below 3 is
// reported and the walk runs as asked.
void WriteTaskRowFormulas(sheet::Sheet& taskSheet, int& firstRow, int& lastRow);

// Parent rows of the task sheet bold and coloured by depth over A:D, other
// rows Arial 8 regular black.
void ColourParentRowsByDepth(sheet::Sheet& taskSheet, const TaskTree& tree);

// Chinese only: the sub-total captions of parent tasks as plain texts.
void WriteSubTotalCaptions(sheet::Workbook& book, const TaskTree& tree, bool chineseLanguage);

// The colour of a parent row of depth 1..7 (0x00BBGGRR).
sheet::Color DepthColour(int depth);

} // namespace tasks
