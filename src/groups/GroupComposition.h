// The composition of the group shown in a group window: its rows on a sheet,
// laid out from the base, checked as they are typed, cleared, cut and pasted,
// filled by articles and groups dropped from other windows, and written back
// to the base when the window leaves the group. The window holds it and
// answers the few questions of CompositionHost.
#pragma once

#include "database/GroupDatabase.h"
#include "groups/GroupCompositionRows.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QTabBar;
class QTimer;
class QWidget;

namespace dao {
class Database;
class Workspace;
} // namespace dao

namespace sheet {
class Sheet;
class SheetView;
class Workbook;
} // namespace sheet

namespace transfer {
struct GroupComponent;
}

namespace groups {

inline constexpr std::size_t LegendCount = 6;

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
    // The group base's full path (cache files of calculation workbooks).
    virtual QString GroupBasePath() const = 0;
    // The group shown is marked for insertion; it is locked.
    virtual bool ShownGroupMarked() const = 0;
    virtual bool ShownGroupLocked() const = 0;
    // The composition's undo step changed: the window's undo tool follows.
    virtual void UndoChanged() = 0;
    // A group check runs: it tells of an unreadable workbook itself.
    virtual bool CheckRunning() const = 0;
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

    QWidget* Panel = nullptr;                 // caption, sheet and information
    QLabel* Label4 = nullptr;                 // caption above the sheet
    sheet::SheetView* F1BookGROUP1 = nullptr; // the composition sheet
    QTabBar* SheetTabs = nullptr;             // its sheets, shown for a calculation group
    QFrame* Frame2 = nullptr;                 // where dropped rows will go
    QComboBox* Combo2 = nullptr;              // the labour option of the current row
    QComboBox* Combo3 = nullptr;              // a field name of a virtual row
    QComboBox* Combo4 = nullptr;              // the kind of a virtual row
    QTimer* Timer6 = nullptr;                 // formats a calculation-sheet column
    // Information on the group shown: name, reference, unit, selling price.
    QFrame* Frame7 = nullptr;
    std::array<QLabel*, 4> Labels53To56{};
    QLabel* Image2 = nullptr; // the lock
    // The article keys of plain-base rows (with Label6), or Label10 without such rows.
    std::array<QCheckBox*, 5> SSCheck1{};
    QLabel* Label6 = nullptr;
    QLabel* Label10 = nullptr;
    // The legend pictures above the sheet, one shown for the kind of group and the mode.
    QWidget* Legend = nullptr;
    std::array<QLabel*, LegendCount> Image1{};
    int LegendShown() const;
    void ShowLegend();
    // The keys the insertion finds articles by; at least one stays ticked.
    std::array<bool, 5> ArticleKeys() const;
    // The keys kept by the last window; all five when none was kept.
    void RestoreArticleKeys();

    // The rows sheet: sheet 1, or sheet 2 of a calculation group.
    sheet::Sheet& Rows() const;
    bool PriceBookBase() const { return priceBook_; }
    // The group shown is a calculation group: its workbook is the composition's.
    bool IntelliGroup = false;
    const RowsLayout& Layout() const { return layout_; }

    // Shows the rows of group `groupIndex` (MasterGroupIndex); 0 shows none.
    // The caller saves the group shown so far first.
    void ShowGroup(int groupIndex);
    // The key of the group shown (0: none) and a new show of its stored rows.
    int ShownGroupIndex() const { return shownGroupIndex_; }
    // The calculation workbook a minute line kept, read from `path`, shown in
    // place of the group's own; false with the failure's text, the sheet then
    // unchanged.
    bool ShowRetrievedWorkbook(const QString& path, QString& error);
    void ReloadComposition();

    // Unsaved changes of the composition.
    bool BooklWasChanged = false;
    // Set on entering edit mode: the next save only clears it.
    bool SkipNextGroupRecording = false;
    void MarkChanged() { BooklWasChanged = true; }

    // Writes the rows back in edit mode after a change. `fromGroupRecording`:
    // the window leaves the group. Returns CancelRecordProcess: true when the
    // group shown could not be found (the rows are then not written).
    // A calculation group's workbook is stored then too (RecordTheSpreadsheet).
    bool RecordTheCurrentGroupShown(bool fromGroupRecording);
    // A calculation group's workbook: into the base in edit mode; in browse
    // mode into its cache file while the group is marked (else the file goes).
    void RecordTheSpreadsheet();

    // Undo of the last composition command ("ID_Cancel"). Each command opens
    // its step with its text; an empty text leaves nothing to undo.
    void CommitAndBeginSheetTrans(const QString& text);
    bool CanUndo() const { return undo_ != nullptr; }
    const QString& UndoText() const { return undoText_; }
    void UndoLastCommand();
    // Tools of a calculation group's sheet 1: "ID_FindReplace" (edit mode) a
    // find-and-replace dialog; "ID_PasteName" a name into the active cell;
    // "ID_WriteVar" (edit mode) an estimate variable bound to the active cell.
    void FindAndReplaceInGroupCalc();
    // "ID_FromBaseToGroup": the current row's article in an article window.
    void GoToArticleOfGroupRow();
    void PasteNameInGroupCalc();
    void WriteVariableInGroupCalc();

    // Edit mode, the rows sheet of a calculation group: a virtual row before the
    // current row (after it when asked on the last row). False when refused: the
    // caller beeps.
    bool InsertVirtualRow();
    // Edit mode: the current row deleted once confirmed; false when refused.
    bool KillCurrentRow();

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
    void SSCheck1_Click(std::size_t index);
    void SetUpSheetTabs();
    void SetUpLegend(QWidget* parent);
    void RefreshSheetTabs();
    void Combo2_Click(int position);
    void ComboText_Click(QComboBox* combo, bool upper);
    void PlaceCombo(QComboBox* combo, int row, int col, int width);
    void Timer6_Timer();
    void ShowInformation(int groupIndex, bool plainBaseRow);
    void ApplySeparator();
    // The workbook as it was before a command the user may undo.
    void KeepUndoStep(std::unique_ptr<sheet::Workbook> before, const QString& text);
    void RunNameDialog(bool binding, const QString& command);
    void DragOver(int x, int y, int state);
    void DragDrop(int x, int y);
    void InsertRows(int afterRow, const std::vector<database::NewGroupRow>& rows);
    void DeleteEmptyRows();
    void FinishLayout(int lastRow);
    // The sheet's rows: the composition, and room below it in edit mode.
    void SetRowCount(int lastRow);
    void HideBar();
    // A drop this near the top of the sheet (twips) goes before the row pointed at.
    int TopZone() const;
    bool IsVirtualRow(int row) const;
    bool OnRowsSheet() const;

    CompositionHost& host_;
    int shownGroupIndex_ = 0;
    bool priceBook_ = false;
    RowsLayout layout_;
    QString cellTextBeforeEdit_;
    int dropAfterRow_ = -1;
    bool combo2Filling_ = false;
    bool comboFilling_ = false;
    int ExtraColumnToFormat = 0;
    // The workbook before the last command, and that command's text.
    std::unique_ptr<sheet::Workbook> undo_;
    std::unique_ptr<sheet::Workbook> editStart_;
    QString undoText_;
};

} // namespace groups
