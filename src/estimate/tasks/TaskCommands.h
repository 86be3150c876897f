// The task tree's commands of the main window: structure, bookmarks, Data menu, reorganise view,
// progress statements.
#pragma once

#include <QString>

namespace tasks {

// The estimate window implements it; the main window's dispatcher reaches it
// through the active window. The defaults do nothing.
class TaskCommands {
public:
    virtual ~TaskCommands() = default;

    // Expands every branch of the task tree and shows every task row.
    virtual void MnuEditItemDevelop_Click() {}
    // Data menu: 20 reindexes the estimate.
    virtual void MnuDataItem_Click(qint16& /*index*/) {}
    // The task structure commands of the task and bordereau views.
    virtual void NewTask() {}
    virtual void NewUnderTask() {}
    virtual void MnuEditItemKillTask_Click() {}
    virtual void MnuEditItemCut_Click() {}
    virtual void MnuEditItemCopy_Click() {}
    virtual void MnuEditItemPaste_Click() {}
    virtual void Renumerote() {}
    // The estimate's option that forbids structure changes.
    virtual bool StructureIsLocked() const { return false; }
    // The branch chooser of the nomenclature (SelectTree), opened from the ID_SelectTheTree list.
    virtual void ShowNomenclatureBranchChooser() {}
};

// The bookmarks of the minute view.
class BookmarkCommands {
public:
    virtual ~BookmarkCommands() = default;
    // One added on the current minute line, the removal dialog, and the line of entry
    // `index` reached once the toolbar box has finished its change.
    virtual void AddBookmark() {}
    virtual void RemoveZeBookmark() {}
    virtual void ReachBookmarkLater(int /*index*/) {}
};

// The tools of the reorganise view.
class ReorganiseCommands {
public:
    virtual ~ReorganiseCommands() = default;
    // A task added after the selected one, and the mark or unmark of the selected task's branch.
    virtual void NewTaskTreeView() {}
    virtual void DeleteTree() {}
};

// The progress statements.
class StatementCommands {
public:
    virtual ~StatementCommands() = default;
    // Turns the estimate into a progress statement (true) or a statement back into an estimate.
    virtual void TransformTracking(bool /*toWorkTrack*/) {}
};

} // namespace tasks
