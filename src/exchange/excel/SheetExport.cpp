/*
 * Writes the estimate's sheets to workbook files and opens them in the office program. Most
 * exports fill a buffer workbook with a trimmed copy, usually values in place of formulas, and
 * write that, so the estimate's own sheets keep their content; the environment is the exception,
 * as its workbook is itself trimmed first. ExportSheetToExcel chooses the route by the current
 * view, and XportToExcel handles the environment alone. Both remove the old target before writing,
 * keep the estimate windows disabled meanwhile and start the office program only after a
 * successful write.
 */
#include "exchange/excel/SheetExport.h"

#include "exchange/excel/MacroWindow.h"
#include "exchange/excel/PrintNamesSetAside.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteSelection.h"
#include "startup/OfficePaths.h"
#include "startup/SpreadsheetServices.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <optional>

namespace excel {

namespace {

using startup::Text;

constexpr int MinuteEndTextEntry = 6324;
constexpr int DescriptionFieldSlot = 2;
constexpr int NarrowestKeptColumn = 100; // in 1/256 of a character
// The copy starts in row 2 under the headings, so source row 65535 lands in row 65536 at the
// furthest.
constexpr int LastCopiedRow = 65535;
constexpr int HeadingRowHeight = 900; // twips
constexpr sheet::Color TaskSheetHeadColor = 12640511;
constexpr int WriteFailureText = 9486;
constexpr int FirstAddedObjectId = 7; // objects 1 to 6 are the bordereau's own
constexpr sheet::Color WhiteColor = 16777215;
constexpr int OlderExcelFormat = 4;

// The minute sheet's last row of a task block: column 2 empty and the description column
// showing the block's end text.
bool IsMinuteBlockEnd(const sheet::Sheet& minute, int row, int description)
{
    // When no column shows the description, its number is -1 and no row counts as a block end.
    return description > 0 && minute.text(row, 2).isEmpty() && minute.text(row, description) == Text(MinuteEndTextEntry);
}

// The rows and columns CopyMinuteSheetToBuffer copies; row1 0 when there is no block.
sheet::Range MinuteRowsToCopy(const sheet::Sheet& minute, int description, bool selectionOnly, bool nomenclature)
{
    const int lastRow = minute.lastRow();
    const int lastCol = std::max(1, minute.lastCol());
    int end = 0;
    // Looks from the active cell downwards for the end of the task block it stands in.
    for (int row = minute.activeCell().row; row <= lastRow && end == 0; ++row)
        if (IsMinuteBlockEnd(minute, row, description))
            end = row;
    // Outside the nomenclature a block end must exist even when only the selection is wanted.
    if (end == 0 && !nomenclature)
        return {};
    sheet::Range rows{1, 1, std::max(1, lastRow), lastCol};
    if (selectionOnly) {
        // Only the first selected area is copied.
        rows = minute.selection().areas.front().normalized();
    } else if (!nomenclature) {
        // The block starts just after the previous block end, or in row 1 when there is none. With
        // ends in rows 12 and 30 and the active cell in row 20, `end` is 30 and `start` 13.
        int start = 1;
        for (int row = end - 1; row >= 1 && start == 1; --row)
            if (IsMinuteBlockEnd(minute, row, description))
                start = row + 1;
        rows = {start, 1, end, lastCol};
    }
    // A whole-row selection spans the sheet's full width; this cuts it to the used columns.
    rows.col2 = std::min(rows.col2, lastCol);
    rows.row1 = std::max(rows.row1, 1);
    rows.row2 = std::min(rows.row2, LastCopiedRow);
    return rows;
}

void FormatMinuteCopy(sheet::Sheet& buffer, int rows, int cols)
{
    buffer.modifyFormat({1, 1, 1, cols}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = true;
    });
    sheet::BorderSpec heading;
    heading.outline = int(sheet::LineStyle::Thin);
    heading.insideVertical = int(sheet::LineStyle::Thin);
    buffer.setBorders({1, 1, 1, cols}, heading);
    // Without data rows the range below would run from row 2 back to row 1.
    if (rows < 1)
        return;
    sheet::BorderSpec block;
    block.outline = int(sheet::LineStyle::Thin);
    // The block of data rows starts in row 2, so `rows` of them end in row rows + 1. Fill and font
    // colour are reset, which drops the minute's screen colours.
    buffer.setBorders({2, 1, rows + 1, cols}, block, [](sheet::CellFormat& f) {
        f.fill = {};
        f.font.color = 0;
    });
}

// Print area from A1 to the last used cell, row 1 repeated on every page.
void SetMinuteCopyPrintSettings(sheet::Sheet& buffer)
{
    sheet::PageSetup& page = buffer.pageSetup();
    page.printArea = {1, 1, std::max(1, buffer.lastRow()), std::max(1, buffer.lastCol())};
    page.titleRow1 = page.titleRow2 = 1;
    buffer.setRowHeight(1, 1, HeadingRowHeight);
}

// The objects the user placed on the bordereau (above the sheet's own) into `to` at their
// places, without fill or border, when one of them is a picture and the user wants them.
void CopyBordereauObjects(const sheet::Sheet& from, sheet::Sheet& to)
{
    using sheet::DrawingObject;
    const auto added = [](const DrawingObject& o) { return o.id >= FirstAddedObjectId; };
    // The question is asked only if an added picture exists, but a yes brings over the other added
    // objects too.
    const bool withPicture = std::ranges::any_of(from.objects(), [&](const DrawingObject& o) {
        return added(o) && o.kind == DrawingObject::Kind::Picture;
    });
    if (!withPicture ||
        ui::MsgBox(Text(6787), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(2738)) != ui::vbYes)
        return;
    // Taken by value, so the changes below do not touch the bordereau.
    for (DrawingObject copy : from.objects()) {
        if (!added(copy))
            continue;
        copy.fillColor = sheet::AutoColor;
        copy.lineStyle = 0;
        copy.lineColor = WhiteColor;
        to.addObject(std::move(copy));
    }
}

// The task sheet (A) or the bordereau (B) of `source` into sheet 1 of `buffer`, as values,
// over the rows and columns the sheet is set to hold.
void CopyTaskSheetToBuffer(const sheet::Workbook& source, bool bordereau, sheet::Workbook& buffer)
{
    const sheet::Sheet& from = source.sheet(bordereau ? 2 : 1);
    sheet::Sheet& to = buffer.sheet(1);
    const int rowExtent = from.rowCount();
    const int colExtent = from.colCount();
    const sheet::Range all{1, 1, rowExtent, colExtent};
    // The first paste brings the cells over, the second puts plain values on top of their
    // formulas. On the bordereau the values cover columns 1 to 9, since columns 10 to 26 are
    // deleted below.
    sheet::PasteRange(to, sheet::CopyRange(from, all), 1, 1);
    const sheet::Range values{1, 1, rowExtent, bordereau ? std::min(9, colExtent) : colExtent};
    sheet::PasteRange(to, sheet::CopyRange(from, values), 1, 1, sheet::PasteKind::Values);
    to.modifyFormat({1, 1, 2, std::max(1, to.lastCol())}, [](sheet::CellFormat& f) {
        f.fill = {1, TaskSheetHeadColor, TaskSheetHeadColor};
    });
    startup::ApplyChineseFontToSheet(buffer, 1);
    to.setSelection(from.selection());
    // Done before any column is deleted, while the numbers still match those of the source.
    for (int col = 1; col <= colExtent; ++col) {
        to.setColWidthChars256(col, col, from.colWidthChars256(col));
        to.setColHidden(col, col, from.colHidden(col));
    }
    buffer.setAutoRecalc(false);
    to.setShowGrid(false);
    const int firstRemoved = 10;
    const int lastRemoved = bordereau ? 26 : 40;
    // Columns 10 to 26 make 17 columns on the bordereau, 10 to 40 make 31 on the task sheet.
    to.deleteCols(firstRemoved, lastRemoved - firstRemoved + 1);
    if (bordereau)
        CopyBordereauObjects(from, to);
}

// Runs of hidden or flattened rows of the minute copy taken out, where a shown row follows
// them below row 1.
void RemoveHiddenRowRuns(sheet::Sheet& copy)
{
    constexpr int LowestShownRow = 50; // twips
    const auto shown = [&copy](int row) { return copy.rowHeight(row) >= LowestShownRow; };
    // Taken once, although deletions shorten the sheet; the tests below ask for the current last
    // row, so the surplus turns delete nothing.
    const int last = copy.lastRow();
    for (int row = 1; row <= last; ++row) {
        if (shown(row))
            continue;
        int next = row + 1;
        while (next <= copy.lastRow() && !shown(next))
            ++next;
        // With rows 5 to 7 hidden and row 8 shown, `next` is 8 and three rows go, which moves row
        // 8 up to row 5. A run that reaches the end of the sheet stays, and row 1 stays even when
        // it is hidden.
        if (next <= copy.lastRow() && row > 1)
            copy.deleteRows(row, next - row);
    }
}

enum class MinuteChoice { Everything, SelectionOnly, Cancel };

// Whether the minute (M) or nomenclature (N) export takes the selection only.
MinuteChoice AskMinuteSelection(const sheet::Sheet& minute, bool nomenclature)
{
    const sheet::Selection& selection = minute.selection();
    const sheet::Range first = selection.areas.empty() ? sheet::Range{} : selection.areas.front().normalized();
    // The nomenclature asks when more than one cell is selected, the minute only when the first
    // area covers whole rows.
    const bool ask = nomenclature ? selection.areas.size() > 1 || first.row1 != first.row2 || first.col1 != first.col2
                                  : first.col1 == 1 && first.col2 == sheet::MaxCols;
    if (!ask)
        return MinuteChoice::Everything;
    switch (ui::MsgBox(Text(nomenclature ? 6079 : 6080), ui::vbYesNoCancel | ui::vbQuestion, Text(3547))) {
    case ui::vbYes: return MinuteChoice::SelectionOnly;
    case ui::vbNo: return MinuteChoice::Everything;
    // Any answer but yes or no cancels the export.
    default: return MinuteChoice::Cancel;
    }
}

void ShowExportTargetKept(const QString& path)
{
    ui::MsgBox(Text(3438) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(1088), ui::vbExclamation, Text(2725));
}

// The workbook's views not told of each change while it is filled and written; set back after.
class ViewsMuted {
public:
    // The earlier repaint state is remembered rather than assumed to be on, so the guard also
    // works on a workbook that is already muted.
    explicit ViewsMuted(sheet::Workbook& book) : book_(book), repaint_(book.repaint()) { book.setRepaint(false); }
    ~ViewsMuted() { book_.setRepaint(repaint_); }
    ViewsMuted(const ViewsMuted&) = delete;
    ViewsMuted& operator=(const ViewsMuted&) = delete;

private:
    sheet::Workbook& book_;
    bool repaint_;
};

// TargetKept means that the file could not be removed for a second attempt; callers can give it a
// message of its own.
enum class EnvironmentWrite { Written, NotWritten, TargetKept };

// `buffer` over `target`, without print areas and titles when `withoutPrintNames`.
bool WriteBufferOver(sheet::Workbook& buffer, const QString& target, bool withoutPrintNames)
{
    // Lives until the function returns, so the names are put back after the write, whether it
    // succeeded or threw.
    std::optional<PrintNamesSetAside> setAside;
    if (withoutPrintNames)
        setAside.emplace(buffer);
    try {
        buffer.write(target, sheet::FileFormat::Xlsx);
    } catch (const sheet::Error&) {
        return false;
    }
    return true;
}

// The environment's current sheet alone through the buffer: values over its used block,
// which becomes the print area (the export with the Chinese string table).
EnvironmentWrite WriteEnvironmentSheet(sheet::Workbook& environment, const QString& target, bool withoutPrintNames)
{
    bool written = false;
    startup::WithBufferWorkbook([&](sheet::Workbook& buffer) {
        const sheet::Sheet& from = environment.current();
        sheet::Sheet& to = buffer.sheet(1);
        // The full extent is pasted first, then values over the used block, so the written sheet
        // does not depend on formulas referring to sheets left behind.
        sheet::PasteRange(to, sheet::CopyRange(from, {1, 1, from.rowCount(), from.colCount()}), 1, 1);
        const sheet::Range used{1, 1, std::max(1, from.lastRow()), std::max(1, from.lastCol())};
        sheet::PasteRange(to, sheet::CopyRange(from, used), 1, 1, sheet::PasteKind::Values);
        to.setRowCount(from.rowCount());
        to.setColCount(from.colCount());
        buffer.setAutoRecalc(false);
        to.setShowGrid(false);
        startup::ApplyChineseFontToSheet(buffer, 1);
        to.pageSetup().printArea = {1, 1, std::max(1, to.lastRow()), std::max(1, to.lastCol())};
        to.setSelection(from.selection());
        written = WriteBufferOver(buffer, target, withoutPrintNames);
    });
    return written ? EnvironmentWrite::Written : EnvironmentWrite::NotWritten;
}

// Every sheet of the environment, read back through the buffer and written again from it;
// when the file does not read back, the environment is written once more.
EnvironmentWrite WriteEnvironmentBook(sheet::SheetView& environment, const QString& target, bool withoutPrintNames)
{
    // SaveWorkbookToFile returns true on failure.
    if (startup::SaveWorkbookToFile(environment, target, int(sheet::FileFormat::Xlsx)))
        return EnvironmentWrite::NotWritten;
    bool readBack = false;
    bool written = false;
    startup::WithBufferWorkbook([&](sheet::Workbook& buffer) {
        try {
            buffer.read(target);
            readBack = true;
        } catch (const std::exception&) {
            // Leaves `readBack` false, which leads to the second write below.
            return;
        }
        // Overwrites the file that has just been read.
        written = WriteBufferOver(buffer, target, withoutPrintNames);
    });
    if (readBack)
        return written ? EnvironmentWrite::Written : EnvironmentWrite::NotWritten;
    // The unreadable file has to go before the second write.
    if (!startup::RemoveReplaceableFile(target))
        return EnvironmentWrite::TargetKept;
    // The older file type falls back on the same writer.
    return startup::SaveWorkbookToFile(environment, target, OlderExcelFormat) ? EnvironmentWrite::NotWritten
                                                                              : EnvironmentWrite::Written;
}

// The environment workbook of `estimate` to `target`, trimmed of its empty rows and columns
// first (its current sheet and selection kept): the current sheet alone with the Chinese
// string table, else every sheet.
EnvironmentWrite WriteEnvironmentFile(WorkbookTrimming& estimate, sheet::SheetView& environment, const QString& target)
{
    sheet::Workbook& book = environment.workbook();
    // Remembered before the trimming and put back after it, the sheet first because the selection
    // is set on the current one.
    const int current = book.currentSheet();
    const sheet::Selection selection = book.current().selection();
    estimate.RemoveBottomLinesRightCols(1);
    book.setCurrentSheet(current);
    book.current().setSelection(selection);
    QString program;
    const bool withoutPrintNames = startup::LocateExcelInstallation(program) == QLatin1String("VS");
    if (startup::G().ChineseLanguage)
        return WriteEnvironmentSheet(book, target, withoutPrintNames);
    return WriteEnvironmentBook(environment, target, withoutPrintNames);
}

} // namespace

// Fills sheet 1 of `buffer` with headings in row 1 and the minute rows from row 2. `failed`
// becomes true only when there is no block to copy, and the user has then been told; without a
// window or minute view the buffer is left untouched and `failed` stays false.
void CopyMinuteSheetToBuffer(bool& failed, bool selectionOnly, sheet::Workbook& buffer)
{
    failed = false;
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const MacroMinute* columns = window ? window->Find<MacroMinute>() : nullptr;
    sheet::SheetView* minuteView = window ? window->F1Book1(2) : nullptr;
    if (!columns || !minuteView)
        return;
    const sheet::Sheet& minute = minuteView->workbook().sheet(1);
    const bool nomenclature = startup::GetWhereAmIString() == QLatin1String("N");
    const sheet::Range rows = MinuteRowsToCopy(minute, columns->GetTheColFromField(DescriptionFieldSlot),
                                               selectionOnly, nomenclature);
    if (rows.row1 == 0) {
        ui::MsgBox(Text(3884), ui::vbExclamation);
        startup::EnableEstimateWindows(true);
        ui::SetMousePointer(ui::MousePointer::Default);
        window->GiveFocusTOActiveControl();
        failed = true;
        return;
    }
    const int n = rows.row2 - rows.row1 + 1;
    const int c = rows.col2 - rows.col1 + 1;
    sheet::Sheet& copy = buffer.sheet(1);
    sheet::CopyCells(minute, rows, copy, 2, 1);
    for (int i = 1; i <= c; ++i) {
        // Column i of the copy comes from column rows.col1 + i - 1: a selection starting in column
        // 4 puts that column's heading in column 1.
        copy.setText(1, i, minute.colHeading(rows.col1 + i - 1));
        copy.setColWidthChars256(i, i, minute.colWidthChars256(rows.col1 + i - 1));
        copy.setColHidden(i, i, minute.colHidden(rows.col1 + i - 1));
    }
    FormatMinuteCopy(copy, n, c);
    for (int row = rows.row1; row <= rows.row2; ++row)
        if (minute.rowHidden(row)) {
            // Source row r lies in row r - rows.row1 + 2 of the copy: with a block from row 13,
            // hidden row 15 becomes row 4. It is emptied as well as hidden, so its text does not
            // travel along.
            copy.setRowHidden(row - rows.row1 + 2, row - rows.row1 + 2, true);
            copy.clear({row - rows.row1 + 2, 1, row - rows.row1 + 2, sheet::MaxCols}, sheet::ClearKind::Contents);
        }
    copy.setShowGrid(false);
    copy.setShowRowHeaders(false);
    copy.setShowColHeaders(false);
    // A copied selection keeps its first columns, as it need not begin in column 1.
    if (!selectionOnly)
        copy.deleteCols(1, 3);
    // Runs from right to left, so a deletion does not shift the columns still to be tested.
    for (int col = copy.lastCol(); col >= 1; --col)
        if (copy.colHidden(col) || copy.colWidthChars256(col) < NarrowestKeptColumn)
            copy.deleteCols(col, 1);
    // Comes after the deletions because the print area is taken from the last used row and column.
    SetMinuteCopyPrintSettings(copy);
}

bool ExportSheetToExcel(const sheet::Workbook& source, QString& path, QString* failure)
{
    // An empty path asks for a temporary file opened in the office program, and `path` then
    // returns its name; a given path is just written.
    const bool startOffice = path.isEmpty();
    if (startOffice)
        path = startup::G().TempFolder + SheetExportFileName;
    if (!startup::RemoveReplaceableFile(path)) {
        ShowExportTargetKept(path.toUpper());
        return false;
    }
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const QString view = startup::GetWhereAmIString();
    const bool minute = view == QLatin1String("M") || view == QLatin1String("N");
    // Checked before the windows are disabled, so this return has nothing to undo.
    if (minute && (!window || !window->FindOrDefault<startup::MinuteSelection>().SetTheMinuteRecordset(true)))
        return false;
    startup::EnableEstimateWindows(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    const auto endBusy = [] {
        startup::EnableEstimateWindows(true);
        ui::SetMousePointer(ui::MousePointer::Default);
    };
    MinuteChoice choice = MinuteChoice::Everything;
    if (minute)
        choice = AskMinuteSelection(source.sheet(1), view == QLatin1String("N"));
    if (choice == MinuteChoice::Cancel) {
        endBusy();
        // `window` is not null here: the choice can be Cancel only for the minute views, which
        // returned above without a window.
        window->GiveFocusTOActiveControl();
        return false;
    }
    bool written = false;
    // Set when CopyMinuteSheetToBuffer has already shown its message, so that the failure is not
    // reported twice.
    bool told = false;
    try {
        if (view == QLatin1String("E")) {
            sheet::SheetView* environ = window ? window->F1Book1(1) : nullptr;
            auto* trimming = window ? window->Find<WorkbookTrimming>() : nullptr;
            // View E does not use `source`: the environment is fetched from the window because it
            // has to be trimmed there before writing.
            written =
                environ && trimming && WriteEnvironmentFile(*trimming, *environ, path) == EnvironmentWrite::Written;
        } else if (view.size() == 1 && QStringLiteral("ABMN").contains(view)) {
            startup::WithBufferWorkbook([&](sheet::Workbook& buffer) {
                const ViewsMuted muted(buffer);
                if (minute) {
                    CopyMinuteSheetToBuffer(told, choice == MinuteChoice::SelectionOnly, buffer);
                    if (told)
                        return;
                    buffer.setCurrentSheet(1);
                    // The copy step left hidden rows in place, emptied; here they are taken out
                    // where a shown row follows.
                    RemoveHiddenRowRuns(buffer.sheet(1));
                    buffer.sheet(1).setSelection(sheet::Range{1, 1, 1, 1});
                } else {
                    CopyTaskSheetToBuffer(source, view == QLatin1String("B"), buffer);
                }
                // The estimate's variables must be in the buffer before it is written to become
                // part of the file.
                if (auto* environment = window ? window->Find<MacroEnvironment>() : nullptr)
                    environment->PublishVariablesInto(buffer);
                QString program;
                // Declared after `muted`, so the print names are back in the buffer before its
                // views are told of changes again.
                std::optional<PrintNamesSetAside> setAside;
                if (startup::LocateExcelInstallation(program) == QLatin1String("VS"))
                    setAside.emplace(buffer);
                buffer.write(path, sheet::FileFormat::Xlsx);
                // Reached only if write() did not throw.
                written = true;
            });
        }
    } catch (const std::exception&) {
        written = false;
    }
    // The windows and pointer are back to normal before any message is shown.
    endBusy();
    if (!written && !told) {
        const QString why = path + QStringLiteral(" (") + Text(WriteFailureText) + QLatin1Char(')');
        // A caller that passes `failure` shows the message itself, as the macro run does.
        if (failure)
            *failure = why;
        else
            ui::MsgBox(Text(2724) + QLatin1Char(' ') + why, ui::vbCritical);
    }
    // The office program only ever opens a file this export wrote.
    if (written && startOffice) {
        bool cancelled = false;
        const QString program = LocateOrAskExcel(cancelled);
        if (cancelled && window)
            window->GiveFocusTOActiveControl();
        // When no program was found or chosen, `program` is empty and StartExcelOn does nothing.
        StartExcelOn(program, path);
    }
    return written;
}

// Writes the environment to a fixed file in the temporary folder, whatever the current view, and
// opens it. Each exit enables the estimate windows again.
void XportToExcel(WorkbookTrimming& estimate, sheet::SheetView& environment)
{
    startup::EnableEstimateWindows(false);
    const QString target = startup::G().TempFolder + EnvironmentExportFileName;
    const auto showTargetKept = [&target] {
        ui::MsgBox(Text(3434) + QLatin1Char(' ') + target + QLatin1Char(' ') + Text(1075), ui::vbCritical);
    };
    if (!startup::RemoveReplaceableFile(target)) {
        showTargetKept();
        startup::EnableEstimateWindows(true);
        return;
    }
    EnvironmentWrite result = EnvironmentWrite::NotWritten;
    try {
        // WriteBufferOver turns the sheet library's errors into a result; what still arrives as an
        // exception is shown with its own text.
        result = WriteEnvironmentFile(estimate, environment, target);
    } catch (const std::exception& e) {
        ui::MsgBox(Text(3311) + QStringLiteral("\r\n\r\n") + QString::fromStdString(e.what()), ui::vbCritical);
        startup::EnableEstimateWindows(true);
        return;
    }
    if (result == EnvironmentWrite::TargetKept)
        showTargetKept();
    else if (result == EnvironmentWrite::NotWritten)
        ui::MsgBox(Text(2724) + QLatin1Char(' ') + target, ui::vbCritical);
    // The office program only ever opens a file this export wrote.
    if (result == EnvironmentWrite::Written) {
        QCoreApplication::processEvents();
        bool cancelled = false;
        StartExcelOn(LocateOrAskExcel(cancelled), target);
    }
    startup::EnableEstimateWindows(true);
}

// Asks the user only when the lookup finds no program; `cancelled` can become true only on that
// path.
QString LocateOrAskExcel(bool& cancelled)
{
    cancelled = false;
    QString program;
    startup::LocateExcelInstallation(program);
    if (!program.isEmpty())
        return program;
    return startup::AskForExcelInstallation(&cancelled);
}

void StartExcelOn(const QString& program, const QString& file)
{
    // Callers rely on this test and may pass the result of a cancelled question directly.
    if (program.isEmpty())
        return;
    QCoreApplication::processEvents();
    shell::StartProgram(program, {file});
    QCoreApplication::processEvents();
}

} // namespace excel
