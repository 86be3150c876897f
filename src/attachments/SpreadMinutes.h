// The calculation workbook window: one workbook read from and written to the
// work file XLMINFILE.VTS, its return cells (A1:C2 the unit price, discount and
// time per unit, D1:D2 the quantity) handed back to the caller, the estimate's
// variables and the line's values defined as names.
//
// Parameters (startup globals, set before the modal show): DialogReply "LOAD"
// reads the work file; DialogParam1 the caption; DialogParam2 "LOCKALL" locks;
// DialogParam3 "ABASE": the line came from a base (editing asks the application password).
// Results: DialogReply "PICKTHEFILE" once saved, DialogParam1 "PICKCALC",
// "ANDQUANTITY" or both, DialogValue2..5 the returned numbers.
#pragma once

#include "sheetdialogs/SheetTools.h"

#include <QDialog>
#include <QString>

#include <array>
#include <map>
#include <memory>

class QAction;
class QComboBox;
class QToolBar;

namespace sheet {
class SheetView;
class Workbook;
struct Range;
} // namespace sheet

namespace attachments {

// The values of the line a workbook is opened for, in the order of the minute
// fields Description, Unit, Quantity (a number with "." as point), Reference,
// Supplier, Familly, UserDefinedField, FreeUSERTextField.
struct WorkbookLine {
    bool fromMinute = false;
    std::array<QString, 8> values;
    // The open task as its tree node reads, and the line's number: the printout's header.
    QString task;
    QString lineNumber;
    // The active estimate's variables (names and values, as typed).
    std::vector<std::pair<QString, QString>> variables;
};

// The minute fields (slots of the field dictionary) whose captions name the line's values.
inline constexpr std::array<int, 8> WorkbookLineFieldSlots{2, 3, 4, 19, 18, 20, 21, 34};

// Whether the first sheet holds the price return cells (A1:C1 titled), the quantity one (D1).
bool HasPriceReturnCells(const sheet::Workbook& book);
bool HasQuantityReturnCell(const sheet::Workbook& book);
// Whether the workbook is a group's calculation workbook: exactly two sheets,
// named with texts 5574 and 1054 (case-blind).
bool IsGroupCalcWorkbook(const sheet::Workbook& book);
// The work file's name in TempFolder.
QString WorkbookWorkFile();

class SpreadMinutes : public QDialog, private sheetcommands::SheetToolHost {
    Q_OBJECT

public:
    explicit SpreadMinutes(WorkbookLine line, QWidget* parent = nullptr);
    ~SpreadMinutes() override;

    std::unique_ptr<sheet::Workbook> Book;
    sheet::SheetView* F1Book1 = nullptr;
    QToolBar* Editing = nullptr;
    QToolBar* Formatting = nullptr; // styles, alignment, fonts and zoom
    QAction* ID_Edit = nullptr;
    QAction* ID_ReturnCells = nullptr;
    QAction* ID_ReturnQty = nullptr;
    QAction* ID_Save = nullptr;

    bool WorkbookIsLocked = false;
    bool EditModeIsOff = true;
    bool LineComesFromBase = false; // DialogParam3 "ABASE": the line came from a base
    bool PasswordWasGiven = false;  // the application password was given once in this window
    bool ToolEventsSuppressed = false;
    QComboBox* ID_Font = nullptr;
    QComboBox* ID_Size = nullptr;
    QComboBox* ID_Zoom = nullptr;

    // The editing tools by id ("ID_Bold", "ID_Cancel"...); null for an id the window has not.
    QAction* Tool(const QString& id) const;
    // A click on an editing tool; nothing while tool events are suppressed. The format,
    // dialog and print tools are the sheet tools shared with the other workbook windows.
    void SSActiveToolBars1_ToolClick(const QString& id);
    // The Delete key: the contents of the selection cleared, formats kept.
    void C_Clear();

    // The start: the work file read, the names defined, the return cells shown.
    void Timer1_Timer();
    void ID_Edit_Click();
    void ID_ReturnCells_Click();
    void ID_ReturnQty_Click();
    // Saves the workbook to the work file and hands the return cells back; stays open on a fault.
    void ID_Save_Click();

private:
    // What the sheet tools ask of the window.
    sheet::SheetView& ToolView() override;
    QWidget* ToolOwner() override;
    void SheetUndoPoint(const QString& label) override;
    void SheetToolDone(bool changed) override;
    QString NameDestination() const override;
    QPoint ColorPalettePlace() const override;
    void BeforePrint() override;
    // The editing tools, their tips and their combos (SpreadMinutesTools.cpp).
    void CreateEditingTools();
    // The edit tools work in edit mode only; the export works in every state.
    void EnableEditingTools();
    // One level of undo: the workbook as it stands, named `label` in the undo tool's tip;
    // an empty label (and the locked state) leaves nothing to undo.
    void SetUndoPoint(const QString& label);
    void ID_Cancel_Click();
    // The style, alignment and font tools show the selection's format.
    void RefreshFormatTools();
    void ApplyZoomFromCombo();
    void ApplyFontNameFromCombo();
    void ApplyFontSizeFromCombo();
    // The workbook designer over a copy of the workbook, kept when accepted.
    void ShowWorkbookDesigner();
    void ImportExcelWorkbook();
    void ExportWorkbookToExcel();
    // The selection of the current sheet (its first area).
    sheet::Range SelectedRange() const;
    void GiveFocusToSheet();
    // Return cells checked again after an edit of the first sheet.
    void RefreshReturnCellsOnFirstSheet();

    // False, told, when the work file cannot be read (the window then closes, nothing changed).
    bool LoadWorkbookFile();
    void DefineWorkbookNames();
    void RefreshReturnCells();
    // Whether the first sheet's `cell` (row 2) holds a number; else told with `text` and selected.
    bool CheckReturnCell(int col, int text);

    WorkbookLine line_;
    std::map<QString, QAction*> tools_;
    std::unique_ptr<sheet::Workbook> undo_;
};

} // namespace attachments
