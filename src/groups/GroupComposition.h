// The composition of the group shown in a group window: its rows on a sheet,
// laid out from the base, checked as they are typed, cleared, cut and pasted,
// filled by articles and groups dropped from other windows, and written back
// to the base when the window leaves the group. The window holds it and
// answers the few questions of CompositionHost.
#pragma once

#include "database/GroupDatabase.h"

#include <QObject>
#include <QString>

#include <vector>

class QComboBox;
class QFrame;
class QWidget;

namespace dao {
class Database;
class Workspace;
} // namespace dao

namespace sheet {
class Sheet;
class SheetView;
} // namespace sheet

namespace transfer {
struct GroupComponent;
}

namespace groups {

// What the composition asks of its window.
class CompositionHost {
public:
    virtual ~CompositionHost() = default;
    virtual bool InEditMode() const = 0;
    virtual dao::Workspace& GroupWorkspace() = 0;
    virtual const dao::Database& Base() const = 0;
    virtual void ReinitTimer10() = 0;
    // The window's own slot among the group windows.
    virtual int WindowSlot() const = 0;
    // Window and toolbar disabled while the rows are written.
    virtual void SetCompositionBusy(bool busy) = 0;
};

// A group row made from a group of another window.
struct SubGroupRow {
    double quantity = 0;
    QString name;
    QString reference;
    int directory = 0;
    QString baseFile; // file name only
};

class GroupComposition : public QObject {
    Q_OBJECT

public:
    GroupComposition(CompositionHost& host, QWidget* parent);
    ~GroupComposition() override;

    sheet::SheetView* F1BookGROUP1 = nullptr; // the composition sheet
    QFrame* Frame2 = nullptr;                 // where dropped rows will go
    QComboBox* Combo2 = nullptr;              // the labour option of the current row

    // The rows sheet.
    sheet::Sheet& Rows() const;
    bool PriceBookBase() const { return priceBook_; }

    // Shows the rows of group `groupIndex` (MasterGroupIndex); 0 shows none.
    // The caller saves the group shown so far first.
    void ShowGroup(int groupIndex);
    // The key of the group shown (0: none) and a new show of its stored rows.
    int ShownGroupIndex() const { return shownGroupIndex_; }
    void ReloadComposition();

    // Unsaved changes of the composition.
    bool BooklWasChanged = false;
    // Set on entering edit mode: the next save only clears it.
    bool SkipNextGroupRecording = false;
    void MarkChanged() { BooklWasChanged = true; }

    // Writes the rows back in edit mode after a change. `fromGroupRecording`:
    // the window leaves the group. Returns CancelRecordProcess: true when the
    // group shown could not be found (the rows are then not written).
    bool RecordTheCurrentGroupShown(bool fromGroupRecording);

    // Cell commands of the composition sheet.
    void C_Clear();
    void CutInCompositionSheet();
    void CopyInCompositionSheet();
    void PasteInCompositionSheet();
    void EraseInCompositionSheet();

    // Dropped rows: inserted after row `afterRow` (0: at the top), the empty
    // rows removed, then the group saved.
    void InsertSubGroupRows(int afterRow, const std::vector<SubGroupRow>& rows);
    void InsertArticleRows(int afterRow, const std::vector<transfer::GroupComponent>& rows);

    // The row after which a drop at (x, y), twips of the sheet, puts its rows; -1 outside rows.
    int DropRowAt(int x, int y) const;

private:
    void StartEdit(QString& text, int& cancel);
    void EndEdit(QString& text, int& cancel);
    void KeyDown(int& keyCode, int& shift);
    void SelChange();
    void Combo2_Click(int position);
    void DragOver(int x, int y, int state);
    void DragDrop(int x, int y);
    void InsertRows(int afterRow, const std::vector<database::NewGroupRow>& rows);
    void DeleteEmptyRows();
    void FinishLayout(int lastRow);
    // The sheet's rows: the composition, and room below it in edit mode.
    void SetRowCount(int lastRow);
    void HideBar();

    CompositionHost& host_;
    int shownGroupIndex_ = 0;
    bool priceBook_ = false;
    QString cellTextBeforeEdit_;
    int dropAfterRow_ = -1;
    bool combo2Filling_ = false;
};

} // namespace groups
