/*
 * Saves workbooks with several fallbacks, formats numbers with the program's separators, and sets
 * fonts, key codes and mouse pointers for sheet views. Saving and checking a file share one buffer
 * workbook, reached through WithBufferWorkbook, which empties it before and after each use. A view
 * registered with SetBufferWorkbook supplies that buffer; without one a temporary workbook stands
 * in. The buffer control therefore needs its own treatment wherever its contents could be wiped by
 * this.
 */
#include "startup/SpreadsheetServices.h"

#include "platform/sheet/view/SheetView.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFileInfo>
#include <QPointer>

#include <cmath>
#include <memory>

namespace startup {

namespace {

constexpr int ChineseCharset = 134;
constexpr int ExcelFormat = 11;
constexpr int OlderFormat = 4;
// Numbers of a write that reports a notice although the file was written.
constexpr int WrittenWithNotice1 = 20061;
constexpr int WrittenWithNotice2 = 20054;

// A QPointer, so a destroyed view reads as null and WithBufferWorkbook falls back to a temporary
// workbook.
QPointer<sheet::SheetView>& Buffer()
{
    static QPointer<sheet::SheetView> buffer;
    return buffer;
}

std::function<bool()>& NumLockIndicator()
{
    static std::function<bool()> indicator;
    return indicator;
}

bool IsChineseTable()
{
    return Text(7078).trimmed() == QLatin1String("CN");
}

void SetProgramSeparators(sheet::FormatSettings& settings)
{
    const Globals& g = G();
    // Only the first character of a separator counts, and an empty one gives ".". The decimal
    // separator is settled first because a missing thousands separator is derived from it.
    settings.decimalSeparator = g.DecimalSeparator.isEmpty() ? QLatin1Char('.') : g.DecimalSeparator.at(0);
    settings.thousandsSeparator =
        g.ThousandsSeparator.isEmpty()
            ? sheet::FormatSettings::ForDecimalSeparator(settings.decimalSeparator).thousandsSeparator
            : g.ThousandsSeparator.at(0);
}

bool IsBufferControl(const sheet::SheetView& control)
{
    return control.objectName().trimmed().toUpper() == QLatin1String("F1BOOKBUFFER") || control.Index() == 1;
}


// One write attempt: a failure numbered as a notice counts as written; otherwise, without a
// failure, the write holds when `check` (if any) agrees.
bool Attempt(const std::function<void()>& write, const std::function<bool()>& check)
{
    try {
        write();
    } catch (const sheet::Error& e) {
        // A notice ends the attempt as a success without running `check`; another number makes the
        // caller try its next way.
        return e.number() == WrittenWithNotice1 || e.number() == WrittenWithNotice2;
    } catch (const std::exception&) {
        return false;
    }
    // An empty `check` accepts each write that did not throw.
    return !check || check();
}

bool MovingFromTotalInActiveEstimate()
{
    const Globals& g = G();
    const auto& windows = g.Estimates.EstimateWindows;
    // The stored number may point to no window, so it is checked before it is used as an index.
    if (g.CurrentQuotationID < 0 || g.CurrentQuotationID >= int(windows.size()))
        return false;
    const auto* window = dynamic_cast<const EstimateWindowBase*>(windows[size_t(g.CurrentQuotationID)].data());
    return window && window->MovingFromTotal;
}

void ShowIcon(sheet::SheetView& sheet, const QCursor& icon)
{
    sheet.setMouseIcon(icon);
    sheet.setMousePointer(sheet::SheetView::CustomPointer);
}

} // namespace

// True means the path is free for a new file, either because nothing was there or because the old
// file was deleted.
bool RemoveReplaceableFile(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, yet such a link still
    // occupies the name; hence the second test.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!(info.permissions() & QFileDevice::WriteOwner))
        return false;
    // The answer is inverted: true from DeleteFileIfExists means the path could not be cleared.
    return !DeleteFileIfExists(path, true);
}

// The view is only referred to, not owned. Null brings back the temporary workbook.
void SetBufferWorkbook(sheet::SheetView* buffer)
{
    Buffer() = buffer;
}

// `work` must not call this again: with a registered view the inner call would clear the same
// workbook under the outer one. Whatever `work` leaves in the buffer is lost on return.
void WithBufferWorkbook(const std::function<void(sheet::Workbook&)>& work)
{
    sheet::SheetView* view = Buffer();
    std::unique_ptr<sheet::Workbook> scratch;
    if (!view)
        scratch = std::make_unique<sheet::Workbook>();
    sheet::Workbook& workbook = view ? view->workbook() : *scratch;
    const auto reset = [&] {
        workbook.clear();
        if (view)
            SetSheetChineseCharset(*view);
    };
    reset();
    try {
        work(workbook);
    } catch (...) {
        // The buffer is emptied on failure too, so the next user does not find half-finished
        // contents; the exception then goes on to the caller.
        reset();
        throw;
    }
    reset();
}

void SetNumLockIndicator(std::function<bool()> isOn)
{
    NumLockIndicator() = std::move(isOn);
}

// Returns true on failure and false once the file is written. Up to four ways are tried in turn,
// and the path is cleared before each, so that no remains of a failed attempt are taken for the
// result.
bool SaveWorkbookToFile(sheet::SheetView& control, const QString& path, int format)
{
    const auto verify = [&] { return VerifyWorkbookFile(control, path); };
    const auto writeAs = [&](int code) {
        // `code` is captured by value because the returned function runs after writeAs has ended
        // and its parameter is gone.
        return [&, code] { sheet::WriteWorkbookFile(control.workbook(), path, code); };
    };

    if (!RemoveReplaceableFile(path))
        return true;
    if (Attempt(writeAs(format), verify))
        return false;
    // Only format 4 gets a second try in format 11, so a successful save may leave a file in
    // another format than the one asked for.
    if (format == OlderFormat) {
        if (!RemoveReplaceableFile(path))
            return true;
        if (Attempt(writeAs(ExcelFormat), verify))
            return false;
    }
    if (!RemoveReplaceableFile(path))
        return true;
    if (Attempt([&] { control.WriteEx(path, format); }, verify))
        return false;
    // The buffer control cannot take this way: WithBufferWorkbook clears the buffer first, which
    // would empty the very workbook to be saved.
    if (!IsBufferControl(control)) {
        if (!RemoveReplaceableFile(path))
            return true;
        const auto throughBuffer = [&] {
            WithBufferWorkbook([&](sheet::Workbook& buffer) {
                buffer.copyFrom(control.workbook());
                sheet::WriteWorkbookFile(buffer, path, format);
            });
        };
        // No check is passed here, so a copy written without an exception counts as saved.
        if (Attempt(throughBuffer, nullptr))
            return false;
    }
    return true;
}

bool VerifyWorkbookFile(sheet::SheetView& control, const QString& path)
{
    // Reading the file back would overwrite the buffer's own contents, so its files are accepted
    // unread.
    if (IsBufferControl(control))
        return true;
    if (!QFileInfo(path).isFile())
        return false;
    try {
        // The test is that the file can be read; its contents are not compared with the control's.
        WithBufferWorkbook([&](sheet::Workbook& buffer) { buffer.read(path); });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void ApplyProgramSeparators(sheet::Workbook& workbook)
{
    // Starts from the workbook's own settings, so everything but the two separators is kept.
    sheet::FormatSettings settings = workbook.formatSettings();
    SetProgramSeparators(settings);
    workbook.setFormatSettings(settings);
}

QString FormatShownNumber(double value, const QString& format)
{
    static sheet::FormatSettings settings; // made once; listings format most of their texts here
    // Set on each call, so a change of the program's separators takes effect at once. The object
    // is shared between calls, which must therefore not run on several threads at a time.
    SetProgramSeparators(settings);
    return sheet::FormatValue(sheet::Value::number(value), format, settings).text;
}

void SetSheetChineseCharset(sheet::SheetView& control)
{
    if (IsChineseTable())
        control.setCharSet(ChineseCharset);
}

void ApplyChineseFontToSheet(sheet::SheetView& control, int sheetNumber)
{
    if (!G().ChineseLanguage || !IsChineseTable())
        return;
    control.setCharSet(ChineseCharset);
    ApplyChineseFontToSheet(control.workbook(), sheetNumber);
}

void ApplyChineseFontToSheet(sheet::Workbook& workbook, int sheetNumber)
{
    if (!G().ChineseLanguage || !IsChineseTable())
        return;
    // Repainting and the current sheet are noted here and put back at the end, also when the sheet
    // number turns out not to exist.
    const bool repaint = workbook.repaint();
    workbook.setRepaint(false);
    const int current = workbook.currentSheet();
    try {
        if (sheetNumber != current)
            workbook.setCurrentSheet(sheetNumber);
        sheet::Sheet& s = workbook.current();
        const int lastRow = s.lastRow(), lastCol = s.lastCol();
        for (int row = 1; row <= lastRow; ++row)
            for (int col = 1; col <= lastCol; ++col) {
                // Numeric cells keep their font: 12.5 is skipped by its value and a zero by its
                // text "0". A zero shown as "0.00" passes both tests and is changed.
                if (s.number(row, col) != 0 || s.text(row, col).trimmed() == QLatin1String("0"))
                    continue;
                s.modifyFormat(sheet::Range::cell(row, col), [](sheet::CellFormat& format) {
                    format.font.charset = ChineseCharset;
                    // Rounds the size to a multiple of 20, with halves going up: 210 / 20 = 10.5
                    // becomes 11, so 220.
                    format.font.size = int(std::lround(format.font.size / 20.0)) * 20;
                });
            }
    } catch (const sheet::Error&) {
        // a sheet number the workbook does not have: nothing to do
    }
    if (workbook.currentSheet() != current)
        workbook.setCurrentSheet(current);
    workbook.setRepaint(repaint);
}

void TranslateKeypadKeyCode(int& keyCode, bool useComma)
{
    if (keyCode >= 96 && keyCode <= 105) {
        const auto& numLock = NumLockIndicator();
        // Code 99 becomes '3'. Without an indicator Num Lock counts as on; when it is off the code
        // stays as it is.
        if (!numLock || numLock())
            keyCode = '0' + (keyCode - 96);
        return;
    }
    switch (keyCode) {
    case 106: keyCode = '*'; break;
    case 107: keyCode = '+'; break;
    case 109: keyCode = '-'; break;
    case 111: keyCode = '/'; break;
    case 110:
    case 188:
    case 190: {
        const QString& separator = G().DecimalSeparator;
        // All three codes give the same character: a comma when `useComma` is set, else the
        // program's decimal separator, or "." if that is empty.
        keyCode = useComma ? ',' : separator.isEmpty() ? '.' : separator.at(0).unicode();
        break;
    }
    default: break;
    }
}

const SheetCursorIcons& MainCursorIcons()
{
    // Built on the first call and then shared. Cursors need a running GUI application, so the
    // first call must not come before it exists.
    static const SheetCursorIcons icons{QCursor(Qt::IBeamCursor),   QCursor(Qt::ArrowCursor),
                                        QCursor(Qt::SizeVerCursor), QCursor(Qt::SizeAllCursor),
                                        QCursor(Qt::SizeHorCursor), QCursor(Qt::ArrowCursor)};
    return icons;
}

void SetSheetMouseCursor(sheet::SheetView& sheet, int x, int y, bool rowSelectionAllowed, bool columnHeadingActions,
                         bool protectionFixed, const SheetCursorIcons& mainWindow, bool columnSelect)
{
    // The tests run from the most to the least specific and the first match decides, so their
    // order matters. While the active estimate is moving from a total, the pointer is left alone.
    if (MovingFromTotalInActiveEstimate())
        return;
    if (G().SheetCursorMode) {
        int left = 0, top = 0, width = 0, height = 0;
        sheet.RangeToTwips(sheet.Row(), sheet.Col(), sheet.Row(), sheet.Col(), left, top, width, height);
        // The active cell is widened by 50 on each side: with a left of 1000 and a width of 900, x
        // from 950 to 1950 matches.
        if (x >= left - 50 && x <= left + width + 50 && y >= top - 50 && y <= top + height + 50) {
            ShowIcon(sheet, mainWindow.InsertIcon);
            return;
        }
    }
    if (sheet.Selection().isEmpty() || (sheet.ShowEditBar() && y < 400)) {
        sheet.setMousePointer(0);
        return;
    }
    // With `protectionFixed` the sheet's protection stays untouched and only the pointer changes.
    const auto protect = [&](bool on) {
        if (!protectionFixed)
            sheet.setEnableProtection(on);
    };
    // The last 300 at the right and the bottom count as the edge: with a width of 9000, x above
    // 8700.
    const bool edge = x > sheet.Width() - 300 || y > sheet.Height() - 300;
    if (!sheet.AllowResize()) {
        if (edge) {
            ShowIcon(sheet, mainWindow.ArrowIcon);
        } else {
            protect(true);
            ShowIcon(sheet, mainWindow.defaulticon);
        }
        return;
    }
    if (edge) {
        ShowIcon(sheet, mainWindow.ArrowIcon);
        return;
    }
    const double scale = sheet.ViewScale() / 100.0;
    const double top = sheet.ShowEditBar() ? 430 : 0;
    // At 100 percent, with the edit bar shown and a heading height of 300, the column headings lie
    // between y = 430 and y = 730.
    const double bottom = scale * sheet.HdrHeight() + top;
    const double rowHeadingWidth = scale * sheet.HdrWidth() / 2.2;
    if (top < y && y < bottom && x > rowHeadingWidth + 20) {
        if (columnHeadingActions) {
            // Protection is lifted only while the mouse is over a heading that may be used, and
            // comes back once it moves over the cells.
            protect(false);
            ShowIcon(sheet, columnSelect ? mainWindow.ColSelect : mainWindow.ColMove);
        } else {
            protect(true);
            ShowIcon(sheet, mainWindow.defaulticon);
        }
        return;
    }
    // Starts 20 below the column headings; the strip between falls to the default icon with
    // protection on.
    if (x < rowHeadingWidth && y > bottom + 20 && rowSelectionAllowed) {
        protect(false);
        ShowIcon(sheet, mainWindow.RowSelect);
    } else {
        protect(true);
        ShowIcon(sheet, mainWindow.defaulticon);
    }
}

} // namespace startup
