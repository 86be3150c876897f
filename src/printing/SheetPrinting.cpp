/*
 * Takes the estimate sheet from the print command to paper or preview. PrintSheet checks the
 * prices and then shows the FramePrint dialog; PrintSpreadSheet reads the layout code from the
 * shared DialogValue10, reshapes the current sheet in place and outputs it. Because the live sheet
 * is altered, its columns and page setup are recorded before the reshaping, and the ids of the
 * pictures it hides are kept to show them again.
 */
#include "printing/SheetPrinting.h"

#include "database/DirectoryFiles.h"
#include "estimatefile/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/FramePrint.h"
#include "printing/PrintModule.h"
#include "printing/PrintWindow.h"
#include "printing/SheetOutput.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

#include <array>
#include <optional>
#include <vector>

namespace reports {

using startup::Text;

namespace {

constexpr int PrintedColumns = 9;
constexpr int TenCharacters = 2560; // column width in 1/256 of a character
constexpr int SqueezedWidth = 20;
constexpr int FirstUserObject = 7; // objects 1 to 6 are the sheet's own
constexpr qint32 PriceGroupsBit = 0x2000;
const QString ArialHeader = QStringLiteral("&\"Arial\"&8 ");

// Both values are kept because DropColumnsOfCode takes a column out in two ways, by the hidden
// flag or by a width of 0.
struct KeptColumn {
    int width = 0;
    bool hidden = false;
};
using KeptColumns = std::array<KeptColumn, PrintedColumns>;

KeptColumns KeepColumns(const sheet::Sheet& sheet)
{
    KeptColumns kept;
    for (int c = 1; c <= PrintedColumns; ++c)
        kept[std::size_t(c - 1)] = {sheet.colWidthSetting(c), sheet.colHidden(c)};
    return kept;
}

void RestoreColumns(sheet::Sheet& sheet, const KeptColumns& kept)
{
    sheet.setColHidden(1, PrintedColumns, false);
    for (int c = 1; c <= PrintedColumns; ++c) {
        sheet.setColWidth(c, c, kept[std::size_t(c - 1)].width);
        sheet.setColHidden(c, c, kept[std::size_t(c - 1)].hidden);
    }
}

// Codes 3 and 4 drop columns; code 2 changes none.
void DropColumnsOfCode(sheet::Sheet& sheet, int layout)
{
    if (layout == 3) {
        sheet.setColHidden(7, 7, true);
        sheet.setColWidthChars256(8, 8, 0);
        sheet.setColWidthChars256(9, 9, SqueezedWidth);
    } else if (layout == 4) {
        sheet.setColWidthChars256(5, 6, 0);
        sheet.setColHidden(7, 7, true);
    }
}

void SetPrintAreaText(sheet::Sheet& sheet, const QString& text)
{
    if (const std::optional<sheet::Range> area = sheet::ParseRange(text))
        sheet.pageSetup().printArea = *area;
}

// Rows 1 and 2 repeated on every page.
void SetTitleRows(sheet::Sheet& sheet)
{
    sheet.pageSetup().titleRow1 = 1;
    sheet.pageSetup().titleRow2 = 2;
}

// Asks whether the user's pictures print; hides them on No. The objects hidden.
std::vector<int> HideUserObjectsOnRequest(sheet::Sheet& sheet)
{
    std::vector<int> ids;
    for (const sheet::DrawingObject& object : sheet.objects())
        if (object.id >= FirstUserObject && object.visible)
            ids.push_back(object.id);
    // No is the default button, so Enter hides the pictures. With Yes, or with no visible picture
    // and so no question, the list comes back empty and ShowObjects later has nothing to do.
    if (ids.empty() || ui::MsgBox(Text(502) + QLatin1Char('\r') + Text(6819),
                                  ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(3546)) == ui::vbYes)
        return {};
    for (const int id : ids)
        sheet.object(id)->visible = false;
    return ids;
}

// Shows again the objects hidden for the print; those the user had hidden stay so.
void ShowObjects(sheet::Sheet& sheet, const std::vector<int>& ids)
{
    for (const int id : ids)
        if (sheet::DrawingObject* object = sheet.object(id))
            object->visible = true;
}

// Portrait, one page wide, margins of 1.1 inch and the page-number footer.
void LayOutPage(sheet::PageSetup& setup)
{
    setup.printGridLines = false;
    setup.printHeadings = false;
    setup.landscape = false;
    setup.blackAndWhite = false;
    setup.centerHorizontally = true;
    setup.scale = 200;
    setup.fitToPages = true;
    // The width of one page governs the size; 1000 pages in height is a limit so high that the
    // rows hardly reach it.
    setup.fitWidth = 1;
    setup.fitHeight = 1000;
    setup.marginTop = 1.1;
    setup.marginBottom = 1.1;
    setup.marginHeader = setup.marginTop - 0.25;
    setup.marginFooter = setup.marginBottom - 0.25;
    setup.footer = QStringLiteral("&B&\"Arial\"&8 \n") + Text(5612);
}

void OutputSheet(const sheet::Sheet& sheet, bool preview, QWidget* parent)
{
    if (preview)
        PreviewSheetModal(sheet, parent);
    else
        PrintSheetOnDefaultPrinter(sheet, parent);
}

} // namespace

int BordereauLastPrintedRow(int lastRow, int lastBillLine, int freeBottomLines)
{
    // With lastRow 60 and lastBillLine 50, 10 rows follow the last bill line. 5 free lines give 5
    // + 5 >= 10, and the print ends at row 55; 4 free lines give only 9, and it runs to row 60.
    return freeBottomLines + 5 >= lastRow - lastBillLine ? lastBillLine + freeBottomLines : lastRow;
}

bool CheckPricesBeforePrinting(PrintWindow& window)
{
    const PrintEstimateSettings settings = window.PrintSettings();
    QString message;
    // PVMode above 1 or a forced minute takes precedence over the price-group bit; the message
    // chosen is shown only if the prices differ.
    if (settings.PVMode > 1 || settings.SharedFlagForcedMinute)
        message = Text(4207) + QStringLiteral("\r\r") + Text(3997);
    else if (settings.EnvirWord & PriceGroupsBit)
        message = Text(4209) + QStringLiteral("\r\r") + Text(1362) + QLatin1Char('\r') + Text(5984);
    else
        message = Text(4208) + QLatin1Char('\r') + Text(483) + QStringLiteral("\r\r") + Text(3998) + QLatin1Char('\r') +
                  Text(6666);
    if (!window.EnvironPricesDiffer())
        return true;
    ui::MsgBox(message, ui::vbExclamation, Text(4813));
    startup::SetGlobalPVIsWrong(window.PrintBase(), true);
    return false;
}

bool PricesRightForPrinting(PrintWindow& window)
{
    startup::EstimateWindowBase& base = window.PrintBase();
    if (!base.GlobalPVIsWrong)
        return CheckPricesBeforePrinting(window);
    // A price already marked wrong does not stop the print; only a difference found by the check
    // does.
    startup::SetGlobalPVIsWrong(base, true);
    return true;
}

void PrintSheet(PrintWindow& window)
{
    QCoreApplication::processEvents();
    startup::EstimateWindowBase& base = window.PrintBase();
    if (PricesRightForPrinting(window)) {
        dao::Recordset& tasks = window.PrintTaskRecords();
        QString index;
        QByteArray bookmark;
        dao::ErrorNumberOf([&] {
            index = tasks.Index();
            bookmark = tasks.Bookmark();
            startup::G().DialogValue8 = tasks(QStringLiteral("WPRPosOnScreen")).Value().toDouble();
        });
        FramePrint dialog(window, dynamic_cast<QWidget*>(&base));
        database::RunModal(dialog);
        // The index goes back before the bookmark, each in a call of its own, so that a failure
        // with the index does not keep the bookmark from being tried.
        dao::ErrorNumberOf([&] { tasks.setIndex(index); });
        dao::ErrorNumberOf([&] { tasks.setBookmark(bookmark); });
    }
    base.GiveFocusTOActiveControl();
    startup::G().DialogValue8 = 0;
}

void PrintSpreadSheet(PrintWindow& window)
{
    startup::Globals& g = startup::G();
    const int code = int(g.DialogValue10);
    // Code 13 previews layout 3, code 3 prints it.
    const bool preview = code > PreviewCodeOffset;
    const int layout = preview ? code - PreviewCodeOffset : code;
    sheet::Workbook& book = window.PrintEstimateBook();
    ApplyPrinterPaperSizeToSheet(book);
    startup::EstimateWindowBase& base = window.PrintBase();
    // A true result ends the command before the recall flag is raised or a column changed;
    // OperationRunning is cleared and the estimate windows are enabled here, since nothing further
    // down runs.
    if (base.FindOrDefault<startup::TaskRecordsService>().CheckBordereauMatchesTree(false)) {
        g.OperationRunning = false;
        startup::EnableEstimateWindows(true);
        return;
    }
    QWidget* parent = dynamic_cast<QWidget*>(&base);
    bool& recall = window.PrintRunningRecall();
    // This is a reference into the window, raised while the sheet is reshaped and output. Both
    // ways out below lower it again, and a new return added between them must do the same.
    recall = true;
    sheet::Sheet& sheet = book.current();
    // A copy, not a reference, as LayOutPage writes into the live setup. It is taken after
    // ApplyPrinterPaperSizeToSheet, so what that call changed is part of what is put back.
    const sheet::PageSetup keptSetup = sheet.pageSetup();
    const QString name = startup::GetFileNamePart(startup::GetEstimateFileName(base.QuotationID));
    const KeptColumns keptColumns = KeepColumns(sheet);
    std::vector<int> hiddenObjects;
    if (startup::GetWhereAmIString() != QLatin1String("A")) {
        const QString area = estimatefile::G().BordereauPrintArea.trimmed();
        if (!area.isEmpty())
            SetPrintAreaText(sheet, area);
        sheet.setColHidden(1, PrintedColumns, false);
        // Layout 1 goes out with the sheet's own page setup and all nine columns: no title rows,
        // file name header, picture question or LayOutPage.
        if (layout == 1) {
            OutputSheet(sheet, preview, parent);
            RestoreColumns(sheet, keptColumns);
            recall = false;
            ui::SetMousePointer(ui::MousePointer::Default);
            return;
        }
        DropColumnsOfCode(sheet, layout);
        const int lastRow = int(sheet.value(1, 11).asNumber());
        const int lastBillLine = int(sheet.value(1, 13).asNumber());
        const int last = BordereauLastPrintedRow(lastRow, lastBillLine, window.PrintSettings().FreeBottomLines);
        SetPrintAreaText(sheet, QStringLiteral("A1:I%1").arg(last));
        SetTitleRows(sheet);
        sheet.pageSetup().header = ArialHeader + name;
        hiddenObjects = HideUserObjectsOnRequest(sheet);
    } else {
        sheet.setColHidden(1, PrintedColumns, false);
        // The widths must be set before DropColumnsOfCode: layout 4 brings columns 5 and 6 to 0
        // and layout 3 shrinks 8 and 9, which this loop would undo if it came second.
        for (const int c : {5, 6, 8, 9})
            sheet.setColWidthChars256(c, c, TenCharacters);
        DropColumnsOfCode(sheet, layout);
        static constexpr std::array<int, 3> Headers{2295, 2293, 2294};
        // Layouts 2, 3 and 4 take texts 2295, 2293 and 2294; the range test keeps layout - 2
        // inside the three entries, and another code keeps the header it has.
        if (layout >= 2 && layout <= 4)
            sheet.pageSetup().header = ArialHeader + Text(Headers[std::size_t(layout - 2)]) + QLatin1Char(' ') + name;
        SetPrintAreaText(sheet, QStringLiteral("A1:I%1").arg(sheet.lastRow()));
        SetTitleRows(sheet);
    }
    LayOutPage(sheet.pageSetup());
    OutputSheet(sheet, preview, parent);
    RestoreColumns(sheet, keptColumns);
    sheet.pageSetup() = keptSetup;
    ShowObjects(sheet, hiddenObjects);
    recall = false;
    ui::SetMousePointer(ui::MousePointer::Default);
}

} // namespace reports
