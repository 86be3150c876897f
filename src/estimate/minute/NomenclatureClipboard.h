// Copy and paste in the nomenclature: one cell's text kept, a whole row's minute line
// into the buffer database; the text pasted into one cell as if typed, or down one
// text column of many rows, each row's minute line written directly.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QString>

#include <functional>

namespace sheet {
class Sheet;
}

namespace minute {

// What the nomenclature's copy and paste need of the window.
struct NomenclatureClipboardContext {
    sheet::Sheet& sheet; // the minute sheet showing the nomenclature
    int slot = 0;        // the estimate's slot: its column definitions
    qint16 groupTheRows = 0; // NomGroupTheRows; 2: the rows are grouped
    bool nameFirst = false;  // the codes shown after their labels, in square brackets
    sheet::Color defaultTextColor = sheet::AutoColor; // of cells that show a stored value
    // The Minute field a sheet column shows; below 1 when none.
    std::function<int(int col)> fieldOfColumn;
    // The minute sheet's start- and end-edit handlers, which check and store an entry.
    std::function<void(QString& text, int& cancel)> startEdit;
    std::function<void(QString& text, int& cancel)> endEdit;
    // Writes `text` into `field` of the minute line (`key`, `line`); false when it is gone.
    std::function<bool(const QString& key, int line, int field, const QString& text)> writeLineField;
    // The minute line of the row into the buffer database.
    std::function<void(int row)> copyRowToBuffer;
};

// The row of a selection of one whole row; 0 for any other selection.
int WholeRowSelected(const sheet::Sheet& sheet);

// The copy of the nomenclature: a whole row copies its minute line (a beep on a row
// without one), one cell its text; any other selection is told.
void CopyInNomenclature(NomenclatureClipboardContext& context);

// PasteInNOM: the copied text into the selected cell through the edit handlers, or into
// each row of a selected text column; refusals beep and tell their cause.
void PasteInNOM(NomenclatureClipboardContext& context);

// What a cell of `field` stores of a pasted `text`: the code of a code or list column.
QString NomenclaturePasteValue(const QString& text, int slot, int field, bool nameFirst);

} // namespace minute
