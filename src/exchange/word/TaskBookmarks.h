// Each task's bookmark in the estimate's document: its name kept in the task
// record behind the owner ("USER12[\T12"), the heading fonts by the depth of
// the task tree, and the placement of the word processor's cursor.
#pragma once

#include <QString>

namespace sheet {
class Sheet;
}

namespace word {

class WordAutomation;
class WordDocumentWindow;

// The task sheet's rows of tasks under the root: from row 4 down, the task's key
// (16 characters) in column 10, its label in column 1, its designation in column 2,
// its unit and quantity in columns 3 and 4, its unit and total selling prices in
// columns 8 and 9.
inline constexpr int FirstTaskRow = 4;
inline constexpr int TaskKeyColumn = 10;
inline constexpr int TaskLabelColumn = 1;
inline constexpr int TaskDesignationColumn = 2;
inline constexpr int TaskUnitColumn = 3;
inline constexpr int TaskQuantityColumn = 4;
inline constexpr int TaskSellingUnitColumn = 8;
inline constexpr int TaskSellingTotalColumn = 9;
// The last task row: the list ends before the first row without a key.
int LastTaskRowOf(const sheet::Sheet& tasks);
// The heading level of a task by the depth of its key: 1 to 7, else 1.
int HeadingLevelOfKey(const QString& key);

// The marker between a task's owner and its bookmark name.
inline constexpr char BookmarkMarker[] = "[\\";

// The owner field with the bookmark name put behind the marker (an earlier name replaced).
QString OwnerWithBookmark(const QString& owner, const QString& name);
// The bookmark name of an owner field: the up to 10 characters after the marker, trimmed.
QString BookmarkOfOwner(const QString& owner);

void SetTaskWordBookmark(WordDocumentWindow& w, const QString& key, const QString& name);
QString GetTaskWordBookmark(WordDocumentWindow& w, const QString& key);

// The deepest task level of the task sheet less one (-1 without task rows).
int DeepestHeadingLevel(WordDocumentWindow& w);
// The heading styles sized by how deep the task tree goes, unless the options hold "I".
void ApplyHeadingStylesByDepth(WordDocumentWindow& w, WordAutomation& document);

// With the option letter T, the cursor of the document open in the office suite
// placed at the current task: in view A the active row's task, in view B the
// task of the bordereau's active row, in view M the open task, or with G or X
// the active minute line's row of the task's table.
void SelectCurrentTaskInWordDocument(WordDocumentWindow& w);

} // namespace word
