// Cut, copy and paste on the bordereau (sheet 2 of the estimate workbook): free
// moves in the free area and the columns past Z; in the bill itself only texts
// into the description column (cleaned of formulas, fills and locks first) and
// one unit into the unit column.
#pragma once

#include "estimate/sheet/FreeArea.h"

#include <QString>

#include <functional>

class QDialog;

namespace sheet {
class Workbook;
}

namespace sheetcommands {

// What the bordereau's clipboard commands need of the estimate window.
struct BordereauClipboardContext {
    sheet::Workbook& book; // the estimate workbook, its bordereau current
    FreeAreaBands bands;
    bool rowHeightsByHand = false; // SetRowManual: no height is fitted
    qint16& lineSpacing;           // GlobalInterligne, for the blank rows
    bool& runningRecall;
    // Records the look of the bordereau rows of the task owning `row` into that task.
    std::function<void(int row)> recordRowFormat;
    // Stores `unit` as typed into the unit cell of bordereau row `row`.
    std::function<void(const QString& unit, int row)> storeUnit;
    std::function<void(QDialog&)> runModal;
};

// C_Copy: the selection of the bordereau to the clipboard; nothing on another sheet.
void C_Copy(const sheet::Workbook& book);
// C_Cut: the selection to the clipboard and emptied, in the free area, the columns past Z
// or the description column of the bill's rows (then bordered and unlocked again). False
// when refused (with its message) or nothing changed.
bool C_Cut(BordereauClipboardContext& context);
// C_Paste: into the free area or past Z what the PasteSpecial dialog chooses; into the bill
// the clipboard's first column as plain bordered, unlocked texts in the description column,
// or one unit stored as typed. False when refused (with its message) or nothing pasted.
bool C_Paste(BordereauClipboardContext& context);

} // namespace sheetcommands
