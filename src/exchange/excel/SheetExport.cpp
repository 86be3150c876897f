#include "exchange/excel/SheetExport.h"

#include "exchange/excel/MacroWindow.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/OfficePaths.h"
#include "startup/SpreadsheetServices.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

#include <algorithm>

namespace excel {

namespace {

using startup::Text;

constexpr int MinuteEndTextEntry = 6324;
constexpr int DescriptionFieldSlot = 2;
constexpr int NarrowestKeptColumn = 100; // in 1/256 of a character
constexpr int LastCopiedRow = 65535;
constexpr int HeadingRowHeight = 900; // twips
constexpr sheet::Color TaskSheetHeadColor = 12640511;
constexpr int WriteFailureText = 9486;

// The minute sheet's last row of a task block: column 2 empty and the description column
// showing the block's end text.
bool IsMinuteBlockEnd(const sheet::Sheet& minute, int row, int description)
{
    return description > 0 && minute.text(row, 2).isEmpty() && minute.text(row, description) == Text(MinuteEndTextEntry);
}

// The rows and columns CopyMinuteSheetToBuffer copies; row1 0 when there is no block.
sheet::Range MinuteRowsToCopy(const sheet::Sheet& minute, int description, bool selectionOnly, bool nomenclature)
{
    const int lastRow = minute.lastRow();
    const int lastCol = std::max(1, minute.lastCol());
    int end = 0;
    for (int row = minute.activeCell().row; row <= lastRow && end == 0; ++row)
        if (IsMinuteBlockEnd(minute, row, description))
            end = row;
    if (end == 0 && !nomenclature)
        return {};
    sheet::Range rows{1, 1, std::max(1, lastRow), lastCol};
    if (selectionOnly) {
        rows = minute.selection().areas.front().normalized();
    } else if (!nomenclature) {
        int start = 1;
        for (int row = end - 1; row >= 1 && start == 1; --row)
            if (IsMinuteBlockEnd(minute, row, description))
                start = row + 1;
        rows = {start, 1, end, lastCol};
    }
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
    if (rows < 1)
        return;
    sheet::BorderSpec block;
    block.outline = int(sheet::LineStyle::Thin);
    buffer.setBorders({2, 1, rows + 1, cols}, block);
    buffer.modifyFormat({2, 1, rows + 1, cols}, [](sheet::CellFormat& f) {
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

// The task sheet (A) or the bordereau (B) of `source` into sheet 1 of `buffer`, as values.
void CopyTaskSheetToBuffer(const sheet::Workbook& source, bool bordereau, sheet::Workbook& buffer)
{
    const sheet::Sheet& from = source.sheet(bordereau ? 2 : 1);
    sheet::Sheet& to = buffer.sheet(1);
    const int lastRow = std::max(1, from.lastRow());
    const int lastCol = std::max(1, from.lastCol());
    const sheet::Range all{1, 1, lastRow, lastCol};
    sheet::PasteRange(to, sheet::CopyRange(from, all), 1, 1);
    const sheet::Range values{1, 1, lastRow, bordereau ? std::min(9, lastCol) : lastCol};
    sheet::PasteRange(to, sheet::CopyRange(from, values), 1, 1, sheet::PasteKind::Values);
    to.modifyFormat({1, 1, 2, lastCol}, [](sheet::CellFormat& f) {
        f.fill = {1, TaskSheetHeadColor, TaskSheetHeadColor};
    });
    for (int col = 1; col <= lastCol; ++col) {
        to.setColWidthChars256(col, col, from.colWidthChars256(col));
        to.setColHidden(col, col, from.colHidden(col));
    }
    buffer.setAutoRecalc(false);
    to.setShowGrid(false);
    const int firstRemoved = 10;
    const int lastRemoved = bordereau ? 26 : 40;
    if (lastCol >= firstRemoved)
        to.deleteCols(firstRemoved, std::min(lastCol, lastRemoved) - firstRemoved + 1);
}

void ShowExportTargetKept(const QString& path)
{
    ui::MsgBox(Text(3438) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(1088), ui::vbExclamation, Text(2725));
}

} // namespace

void CopyMinuteSheetToBuffer(bool& failed, bool selectionOnly, sheet::Workbook& buffer)
{
    failed = false;
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const auto* columns = dynamic_cast<const MacroWindow*>(window);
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
    sheet::PasteRange(copy, sheet::CopyRange(minute, rows), 2, 1);
    for (int i = 1; i <= c; ++i) {
        copy.setText(1, i, minute.colHeading(rows.col1 + i - 1));
        copy.setColWidthChars256(i, i, minute.colWidthChars256(rows.col1 + i - 1));
        copy.setColHidden(i, i, minute.colHidden(rows.col1 + i - 1));
    }
    FormatMinuteCopy(copy, n, c);
    for (int row = rows.row1; row <= rows.row2; ++row)
        if (minute.rowHidden(row)) {
            copy.setRowHidden(row - rows.row1 + 2, row - rows.row1 + 2, true);
            copy.clear({row - rows.row1 + 2, 1, row - rows.row1 + 2, sheet::MaxCols}, sheet::ClearKind::Contents);
        }
    copy.setShowGrid(false);
    copy.setShowRowHeaders(false);
    copy.setShowColHeaders(false);
    if (!selectionOnly)
        copy.deleteCols(1, 3);
    for (int col = copy.lastCol(); col >= 1; --col)
        if (copy.colHidden(col) || copy.colWidthChars256(col) < NarrowestKeptColumn)
            copy.deleteCols(col, 1);
    SetMinuteCopyPrintSettings(copy);
}

bool ExportSheetToExcel(const sheet::Workbook& source, const QString& path, QString* failure)
{
    if (!startup::RemoveReplaceableFile(path)) {
        ShowExportTargetKept(path);
        return false;
    }
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const QString view = startup::GetWhereAmIString();
    startup::EnableEstimateWindows(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    bool written = false;
    bool told = false;
    try {
        if (view == QLatin1String("E")) {
            sheet::SheetView* environ = window ? window->F1Book1(1) : nullptr;
            written = environ && !startup::SaveWorkbookToFile(*environ, path, int(sheet::FileFormat::Xlsx));
        } else if (view.size() == 1 && QStringLiteral("ABMN").contains(view)) {
            startup::WithBufferWorkbook([&](sheet::Workbook& buffer) {
                if (view == QLatin1String("A") || view == QLatin1String("B")) {
                    CopyTaskSheetToBuffer(source, view == QLatin1String("B"), buffer);
                } else {
                    CopyMinuteSheetToBuffer(told, false, buffer);
                    if (told)
                        return;
                }
                buffer.write(path, sheet::FileFormat::Xlsx);
                written = true;
            });
        }
    } catch (const std::exception&) {
        written = false;
    }
    if (!written && !told && failure)
        *failure = path + QStringLiteral(" (") + Text(WriteFailureText) + QLatin1Char(')');
    startup::EnableEstimateWindows(true);
    ui::SetMousePointer(ui::MousePointer::Default);
    return written;
}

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
    if (program.isEmpty())
        return;
    QCoreApplication::processEvents();
    shell::StartProgram(program, {file});
    QCoreApplication::processEvents();
}

} // namespace excel
