// Services on any sheet control: saving its workbook to a file with fallbacks
// that prove the file reads back, the Chinese character set, the keypad keys
// typed into a sheet, and the custom mouse cursors of the sheets.
#pragma once

#include <QCursor>
#include <QString>

#include <functional>

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace startup {

// The main window's cursor pictures that sheets show (pointer code 99).
struct SheetCursorIcons {
    QCursor InsertIcon;
    QCursor ArrowIcon;
    QCursor ColSelect;
    QCursor ColMove;
    QCursor RowSelect;
    QCursor defaulticon;
};

// The cursor pictures of the main window, the same for every sheet.
const SheetCursorIcons& MainCursorIcons();

// The main window's buffer workbook 1 (its hidden F1BookBuffer(1)); set by the main
// window. While none is set, the services use a scratch workbook of their own.
void SetBufferWorkbook(sheet::SheetView* buffer);
// Runs `work` on buffer workbook 1, cleared (and given its character set) before and after.
void WithBufferWorkbook(const std::function<void(sheet::Workbook&)>& work);
// Whether the main window's Num Lock panel shows "on"; set by the main window. While
// none is set, Num Lock counts as on (keypad digits only arrive with it on).
void SetNumLockIndicator(std::function<bool()> isOn);

// Deletes the file at `path` before it is replaced; false when an existing file cannot go
// (read-only, in use or not deletable).
bool RemoveReplaceableFile(const QString& path);
// Writes the control's workbook to `path` in format `format` (11 Excel, 12 our own
// workbook file, 4 an older format tried as Excel too), deleting an existing file first.
// True when the file could not be written (or an existing one is read-only or in use).
bool SaveWorkbookToFile(sheet::SheetView& control, const QString& path, int format);
// True when the file reads back into the buffer workbook (always for a buffer workbook).
bool VerifyWorkbookFile(sheet::SheetView& control, const QString& path);

// The workbook shows numbers and reads typed ones with the program's decimal and
// thousands separators (DecimalSeparator, ThousandsSeparator); formulas and
// stored values stay as they are.
void ApplyProgramSeparators(sheet::Workbook& workbook);
// `value` through the number format `format` (such as "#,##0.00") with the program's separators.
QString FormatShownNumber(double value, const QString& format);

// With the Chinese language table: the control's character set becomes 134 (GB2312).
void SetSheetChineseCharset(sheet::SheetView& control);
// With the Chinese language table: every text or empty cell of the used area of sheet
// `sheetNumber` gets its font again in character set 134, at its size in whole points.
void ApplyChineseFontToSheet(sheet::SheetView& control, int sheetNumber);
// The same on a workbook whose character set is already set (the buffer workbook).
void ApplyChineseFontToSheet(sheet::Workbook& workbook, int sheetNumber);

// Keypad keys to the character codes they type: digits (with Num Lock on), * + - /,
// and the decimal key, comma and period keys to "," (`useComma`) or the decimal separator.
void TranslateKeypadKeyCode(int& keyCode, bool useComma);

// The pointer a sheet shows at (x, y) in twips, from its mouse-move event: the insertion
// cursor near the current cell in SheetCursorMode, the resize arrow at the edges, the column
// or row selection cursors over the headings (switching the protection off there unless
// `protectionFixed`), else the default one.
void SetSheetMouseCursor(sheet::SheetView& sheet, int x, int y, bool rowSelectionAllowed, bool columnHeadingActions,
                         bool protectionFixed, const SheetCursorIcons& mainWindow, bool columnSelect);

} // namespace startup
