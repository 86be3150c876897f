// The sheets' format, layout and cell commands of the main window (views A, B and M).
#pragma once

#include "startup/WindowSlots.h"

#include <QString>

namespace sheetcommands {

// The sheet layout of the estimate window answers them; the main window's
// dispatcher reaches it through the active window. The defaults do nothing.
class SheetCommands {
public:
    virtual ~SheetCommands() = default;

    // The highlighter tools: colour 1..6 or 0 (the eraser), and the marker icon.
    virtual void SetStabilo(qint16 /*color*/, qint16 /*icon*/) {}
    // The tick of the main window's StabiloTimer: the mark the user drew is laid.
    virtual void ApplyHighlighterMark() {}
    // The grid switch of the task and bordereau sheets: -1 shows, 0 hides.
    virtual void SheetShowGridLines(qint16 /*show*/) {}
    // The bold, italic and underline tools outside the minute: "BOLD", "NOBOLD",
    // "ITALIC", "NOITALIC", "UNDERLINE" or "NOUNDERLINE".
    virtual void TheToolFormat(const QString& /*code*/) {}
    // A font name (`twentieths` 0) or a size in twentieths of a point (`name` empty) chosen in
    // the font boxes, for the bordereau's selection.
    virtual void FontBoxChange(const QString& /*name*/, int /*twentieths*/) {}
    // The alignment tools: 0 left, 1 right, 2 centred, 3 centred across the selection.
    virtual void ToolAlign(qint16 /*index*/) {}
    // The number-format buttons on the estimate workbook's selection: 0 currency, 1 percent,
    // 2 thousands separator, 3 date.
    virtual void ToolFormatCell(qint16 /*code*/) {}
    // The format dialogs of the bordereau: font, text colour, alignment, number format, borders,
    // fill and cell protection; the column width of the task sheet and the bordereau.
    virtual void FontMnu_Click() {}
    virtual void FontMnuColor_Click() {}
    virtual void AlignMnu_Click() {}
    virtual void FmnNumberMnu_Click() {}
    virtual void BorderMnu_Click() {}
    virtual void FillMnu_Click() {}
    virtual void ProtectMnu_Click() {}
    virtual void ColumnWidth() {}
    // The bordereau's row heights: the row-height dialog on the selection, manual (true) or
    // automatic heights, the line-spacing dialog.
    virtual void RowHeight() {}
    virtual void AutoRowSettings(bool /*manual*/) {}
    virtual void SetInterligne() {}
    // Freezes the bordereau's title rows or the minute's columns up to the current one, or
    // releases them.
    virtual void FreesPanesToggle() {}
    // The size and grid lines of the environment's current sheet (the SheetGrid dialog).
    virtual void TheSheetGrid() {}
    // The areas frozen at the next progress statement (the FreezeArea dialog).
    virtual void ShowFreezeArea() {}
    // The font (forAlignment false) or alignment dialog of a bordereau row level: 0 simple
    // tasks, 1 subtotals, 2 grand total.
    virtual void SetTheFontsMenu(qint16 /*kind*/, bool /*forAlignment*/) {}
    // The styles dialog of the eight task depths, stamping them onto the tasks' labels.
    virtual void ShowDepthStyles() {}
    // The bordereau's special columns: a summary column in the current column (main
    // menu) or in the column picked by a right click on the headings (pop-up), and a
    // merge column in either.
    virtual void AssignSpecCols() {}
    virtual void InsertSpecialCols() {}
    virtual void InsertSpecialColumn(startup::MergeColumn /*kind*/, bool /*fromMainMenu*/) {}

    // The bordereau's insert and delete of whole rows or of whole columns past Z (view B).
    virtual void InsertMnu_Click() {}
    virtual void KillMnu_Click() {}
    // Cut, copy and paste of the bordereau's cells (view B); one value of the task sheet
    // copied, and pasted as if typed (view A); a defined name pasted into the bordereau.
    virtual void CutMnu_Click() {}
    virtual void CopyMnu_Click() {}
    virtual void PasteMnu_Click() {}
    virtual void CopyAValueIn1() {}
    virtual void PasteAValueIn1() {}
    virtual void BpasteNameMnu_Click() {}
};

// The bordereau's cell commands that the pricing of the estimate window answers.
// The defaults do nothing.
class BordereauPriceCommands {
public:
    virtual ~BordereauPriceCommands() = default;

    // The bordereau's clear (view B).
    virtual void DeleteMnu_Click() {}
    // The roll-up formulas of the active special column (remembered) or of the last one.
    virtual void InsertSpecialFormulas(bool /*fromTheMainMenu*/) {}
};

} // namespace sheetcommands
