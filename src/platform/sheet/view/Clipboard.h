// Copy, cut and paste of ranges, within a workbook and between workbooks.
#pragma once

#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Formula.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Value.h"

#include <QPointer>
#include <QString>

#include <vector>

namespace sheet {

class Workbook;

struct ClipCell {
    int row = 0; // offset from the top-left cell of the copied range
    int col = 0;
    Value value;
    QString formula; // without "="; empty for constants
    CellFormat format;
};

struct ClipData {
    Range source;          // row1 0: nothing copied
    QPointer<Workbook> workbook;
    QString sheetName;
    bool cut = false;
    std::vector<ClipCell> cells;
    std::vector<int> rowHeights; // of whole rows copied (-1 default), else empty
    std::vector<int> colWidths;
    bool isEmpty() const { return source.row1 == 0; }
};

ClipData CopyRange(const Sheet& sheet, const Range& range);
// Pastes at (row, col): the cells of the destination area are replaced; formulas move
// their relative references by the distance from the source and refer to sheets of the
// destination workbook by name.
void PasteRange(Sheet& destination, const ClipData& data, int row, int col, PasteKind kind = PasteKind::All);
// What PasteRange(destination, CopyRange(from, range), row, col, kind) does, without the copy
// between; `from` belongs to another workbook than `destination`.
void CopyCells(const Sheet& from, const Range& range, Sheet& destination, int row, int col,
               PasteKind kind = PasteKind::All);

// The edit commands of the sheets, over one clipboard shared by every workbook of the program;
// copies and cuts also go to the system clipboard, and a paste takes what another program put
// there since (SystemClipboard.h).
void EditCopy(const Sheet& sheet, const Range& range);
void EditCut(const Sheet& sheet, const Range& range);
// A cut range moves (formulas pointing at it follow when it stays in its workbook).
void EditPaste(Sheet& destination, int row, int col, PasteKind kind = PasteKind::All);
const ClipData& ClipboardData();
void ReplaceClipboard(ClipData data);
void ClearClipboard();

} // namespace sheet
