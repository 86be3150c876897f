// What the estimate window's other parts, its options and its recalculations ask
// of the minute view: the minute sheet laid out again, its lines and cursor, the
// open task, the cell edits and the menus it carries out.
#pragma once

#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteRowProtection.h"

#include <QString>

class QTimer;

namespace calc {
struct MinutePosition;
}

namespace startup {
class EstimateWindowBase;
}

namespace minute {

// The estimate window's minute view answers it.
class MinuteViewService {
public:
    virtual ~MinuteViewService() = default;

    // --- the minute sheet laid out again
    // Rebuilds the minute rows, keeping the position.
    virtual void QuicklyRebindTheODBC() = 0;
    // In view M, the rows rebuilt and the task of the current line made the open one.
    virtual void RebindMinuteKeepingPosition() = 0;
    // Lays the minute sheet out (mapOnly: the column map only when a full build is due).
    virtual void BindToODBC(bool mapOnly) = 0;
    virtual void DefineIfRowsShouldBeShown(bool onlyThisMinute) = 0;
    // The open minute needs a recalculation: its totals panel says so, the line tools follow.
    virtual void SetMinuteWrong() = 0;

    // The open minute's totals shown in the panel above the sheet.
    virtual void ShowMinuteTotals() = 0;

    // --- lines and the cursor
    // Puts the minute recordset on the line of the active row (moveDown: the next
    // line row first); false, with its message, on a row that is no minute line.
    virtual bool SetTheMinuteRecordset(bool moveDown) = 0;
    // The user columns standing for the quantity, the unit price and the time per unit.
    virtual SubstitutionFields ShownSubstitutes() const = 0;
    // Puts MinuteRecordset on the line of a minute sheet row: false when the row holds none.
    virtual bool SeekMinuteLineOfRow(int row) = 0;
    // LastLineInMinute from the open task's last line; unchanged when the seek fails.
    virtual void SetLastLineInMinute() = 0;
    // FirstSelLine..LastSelLine: the lines of the whole sheet rows selected, 0 when none.
    virtual void AssignSelLines() = 0;
    virtual calc::MinutePosition KeptMinutePosition() const = 0;
    virtual int CurrentMinuteLine() const = 0;
    // Deletes `count` lines from `first` and takes their totals off the minute's.
    virtual DeletedMinuteLines DeleteLinesOfOpenTask(int first, int count) = 0;
    // Whether the selected minute rows lie within one group of lines.
    virtual bool RowIsOnAGroup() = 0;
    // A value typed into the minute sheet: checked, stored, the line recalculated
    // and shown, the totals refreshed. `text` becomes what the cell keeps.
    virtual void StoreTypedMinuteValue(QString& text) = 0;

    // --- the open task
    // Writes the open minute's totals into its header line and its task; giveBackControl
    // also forgets the open task. fromSaving: a save closes it.
    virtual void CloseTheTask(bool giveBackControl, bool fromSaving = false) = 0;
    // Within the minute view: the open minute closed, its undo point ended, `key`'s opened.
    virtual void SwitchMinuteTo(const QString& key, bool openTheHat) = 0;
    // Recalculates the open task's whole minute and lays the sheet out again, keeping the place.
    virtual void MinuteRecalcTask() = 0;
    // Makes the task of the active minute line the open one (view M).
    virtual void OpenTaskOfCurrentLine() = 0;
    // After a click in the tree, the minute view shows the clicked task's minute.
    virtual void FollowTreeInMinute() = 0;
    // The key of the master task whose minute the linked task `key` copies; empty when it is not linked to another.
    virtual QString MasterTaskOf(const QString& key) = 0;

    // --- cell edits of the minute sheet
    virtual void F1Book2_StartEdit(QString& editString, int& cancel) = 0;
    virtual void F1Book2_EndEdit(QString& editString, int& cancel) = 0;
    virtual void F1Book2_SelChange() = 0;
    // The deferred jump of the minute to the current line's task.
    virtual QTimer* MTimer2() = 0;

    // --- menus
    // The automatic modifications on the scope the caller put in DialogParam3..5.
    virtual void ModifAutomatique() = 0;
    // The request window in its extraction kind (the Data menu of the prices).
    virtual void ExtractLinesToNewBase() = 0;
};

// The minute view of `window`; std::logic_error for a window without one.
MinuteViewService& MinuteViewOf(startup::EstimateWindowBase& window);

} // namespace minute
