// The fonts and alignments of the three row levels of the bordereau (simple
// task, sub-total, grand total), kept in sample cells of its first row.
#pragma once

#include "platform/sheet/CellFormat.h"

namespace sheet {
class Workbook;
}

namespace sheetcommands {

struct LevelStyle {
    sheet::Font font;
    sheet::Alignment alignment;
};

// Arial 8 bold, right-aligned, wrapped and vertically centred until read;
// the simple task's font is regular black.
struct LevelStyles {
    LevelStyles();
    LevelStyle SimpleTask; // NTp...
    LevelStyle SubTotal;   // STp..., STHAlign, STbWordWrap, STVAlign, STnOrientation
    LevelStyle GrandTotal; // MTp... and the grand-total alignment
};

// The sample cells in row 1 of the bordereau sheet.
inline constexpr int SubTotalSampleColumn = 17;   // Q1
inline constexpr int GrandTotalSampleColumn = 18; // R1
inline constexpr int SimpleTaskSampleColumn = 19; // S1

// The tree widths (twips) beside the task sheet, the bordereau and the minute.
struct TreeWidths {
    int& TaskView;
    int& Bordereau;
    int& Minute;
};

// Reads the three level styles from their sample cells of the bordereau
// (sheet 2 of `book`), and the stored tree widths above 0 (row 1 columns 21
// and 22, row 2 column 23). A workbook without a bordereau changes nothing.
void ReadLevelFontsFromSheet(const sheet::Workbook& book, LevelStyles& styles, const TreeWidths& widths);

// What the level styles need of the estimate window beside the workbook.
struct LevelBands {
    int MaxiTotalLine = 0;   // total rows under the grand total
    int FreeBottomLines = 0; // free rows under the grand total
    sheet::Color ForcedCellsColor = 0xFFFF;
};

// Applies the three level styles to the rows of the bordereau (sheet 2 of
// `book`): sub-total rows (column B beginning with text 6130), the grand-total
// rows (from the row in M1, MaxiTotalLine more) and the simple-task and blank
// rows outside the grand total and its free rows. Price cells E..I of a simple
// task keep their text colour, red and bold where filled with the forced-cell
// colour; the lowest sub-total, the grand total and the first simple task
// become the samples Q1, R1 and S1 (their point size as text, marked with
// pattern 5). The bordereau becomes the current sheet.
void X_AssignFontsAndAlignment(sheet::Workbook& book, const LevelStyles& styles, const LevelBands& bands);

// The three row levels, as SetTheFontsMenu names them.
enum RowLevel : qint16 { SimpleTaskLevel = 0, SubTotalLevel = 1, GrandTotalLevel = 2 };

// The sample column of a level.
int SampleColumnOfLevel(qint16 level);

// Writes the styles into the samples not marked with pattern 5 (the simple task's in
// black, bold), so that each sample shows its level's look before it is changed.
void MarkUnsetLevelSamples(sheet::Workbook& book, const LevelStyles& styles);

} // namespace sheetcommands
