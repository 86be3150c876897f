/*
 * Carries out the print set-up commands on the current sheet of the estimate or environment
 * workbook. Most commands first copy the default printer's paper into the sheet, then show a
 * dialog or print. The bordereau commands raise PrintRunningRecall while they work, so that the
 * window ignores the sheet events they cause, and must lower it on each way out. EmPrintEnviron
 * changes the header and footer for one print or preview only and puts them back afterwards.
 */
#include "printing/PrintSetup.h"

#include "database/DirectoryFiles.h"
#include "estimatefile/Globals.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/PortraitLanscape.h"
#include "printing/PrintModule.h"
#include "printing/PrintWindow.h"
#include "printing/SheetOutput.h"
#include "sheetdialogs/SheetPageSetup.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QPageSetupDialog>
#include <QPrinter>

#include <algorithm>
#include <vector>

namespace reports {

using startup::Text;

namespace {

// Sheets 20 to 37 of the environment workbook, with sheets 1 and 2, print with their own page
// setup; IsUserPage tests this.
constexpr int FirstUserListPage = 20;
constexpr int LastUserListPage = 37;
constexpr int EnvironFooterNameRoom = 255;

// Null when the estimate window is not a widget; the dialogs then open without a parent.
QWidget* ParentOf(PrintWindow& window)
{
    return dynamic_cast<QWidget*>(&window.PrintBase());
}

// A whole-column selection runs from row 1 to the sheet's limit, not just to its last used row.
// Selecting the entire sheet satisfies this test and IsWholeRows alike.
bool IsWholeColumns(const sheet::Range& r)
{
    return r.row1 == 1 && r.row2 >= sheet::MaxRows;
}

bool IsWholeRows(const sheet::Range& r)
{
    return r.col1 == 1 && r.col2 >= sheet::MaxCols;
}

// Selecting rows 1 to 3 sets the title rows to 1 and 3 and leaves the title columns alone. An
// entire-sheet selection sets both pairs.
void SetTitles(sheet::PageSetup& setup, const sheet::Range& r)
{
    if (IsWholeRows(r)) {
        setup.titleRow1 = r.row1;
        setup.titleRow2 = r.row2;
    }
    if (IsWholeColumns(r)) {
        setup.titleCol1 = r.col1;
        setup.titleCol2 = r.col2;
    }
}

// The printer set-up dialog on the default printer's orientation and paper; an accepted
// choice becomes the default printer's.
void ShowPrinterSetup(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Done before the dialog is built, so that it opens on the values chosen last.
    GiveDefaultPrinterLayout(printer);
    QPageSetupDialog dialog(&printer, parent);
    database::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    SetPrinterOrientationAndPaper(printer.pageLayout().orientation() == QPageLayout::Landscape ? LandscapeOrientation
                                                                                               : PortraitOrientation,
                                  sheetcommands::PaperCodeOf(printer));
}

// Adds or removes the page break at the selected whole column or row.
void ChangePageBreak(PrintWindow& window, bool add)
{
    sheet::Sheet& sheet = window.PrintEnvironBook().current();
    const sheet::Range r = sheet.selection().areas.front();
    sheet::PageSetup& setup = sheet.pageSetup();
    // Stays null unless exactly one whole column or one whole row is selected; only the first
    // selected area is looked at.
    std::vector<int>* breaks = nullptr;
    int at = 0;
    if (IsWholeColumns(r) && r.col1 == r.col2) {
        breaks = &setup.colBreaks;
        at = r.col1;
    } else if (IsWholeRows(r) && r.row1 == r.row2) {
        breaks = &setup.rowBreaks;
        at = r.row1;
    }
    if (!breaks) {
        ui::MsgBox(QStringLiteral("Sélectionnez une ligne entière ou une colonne entière SVP !"), ui::vbExclamation,
                   Text(4628));
    } else {
        // A break already there is not added twice, and removing one that is not there does
        // nothing.
        const auto found = std::find(breaks->begin(), breaks->end(), at);
        if (add && found == breaks->end()) {
            // Keeps the list in ascending order, which upper_bound itself relies on: adding 8 to 5
            // and 12 gives 5, 8, 12.
            breaks->insert(std::upper_bound(breaks->begin(), breaks->end(), at), at);
        } else if (!add && found != breaks->end()) {
            breaks->erase(found);
        }
    }
    window.PrintBase().GiveFocusTOActiveControl();
}

// The first "&F" of `codes` replaced by the estimate's file name; at most 255 characters follow it.
QString WithFileName(const QString& codes, const QString& name)
{
    // Case matters here: "&f" is left as it is. With the name "House", "File &F, page" becomes
    // "File House, page".
    const qsizetype at = codes.indexOf(QLatin1String("&F"));
    if (at < 0)
        return codes;
    return codes.left(at) + name + codes.mid(at + 2, EnvironFooterNameRoom);
}

bool IsUserPage(int number)
{
    return number == 1 || number == 2 || (number >= FirstUserListPage && number <= LastUserListPage);
}

// The program's own pages: margins, the chosen orientation, titles, the used area and one
// page wide. False when the orientation was not given.
bool LayOutEnvironPage(sheet::Sheet& sheet, QWidget* parent)
{
    sheet::PageSetup& setup = sheet.pageSetup();
    setup.marginTop = 1;
    setup.marginHeader = 0.7;
    startup::Globals& g = startup::G();
    // The dialog's answer travels through DialogReply: "P" is set beforehand, "L" means landscape,
    // and any other text stops the print.
    g.DialogReply = QStringLiteral("P");
    {
        PortraitLanscape dialog(parent);
        database::RunModal(dialog);
    }
    const QString answer = g.DialogReply;
    // Cleared so that the answer is not left in the shared value for a later dialog.
    g.DialogReply.clear();
    if (answer != QLatin1String("P") && answer != QLatin1String("L"))
        return false;
    setup.printGridLines = false;
    setup.printHeadings = false;
    setup.blackAndWhite = false;
    setup.landscape = answer == QLatin1String("L");
    setup.centerVertically = false;
    setup.centerHorizontally = true;
    setup.titleRow1 = 1;
    setup.titleRow2 = 2;
    // An empty sheet still gets an area of one cell, since the last row and column are raised to
    // at least 1.
    setup.printArea = {1, 1, std::max(sheet.lastRow(), 1), std::max(sheet.lastCol(), 1)};
    setup.scale = 100;
    // The width is held to one page, while the height may spread over as many as 100.
    setup.fitToPages = true;
    setup.fitWidth = 1;
    setup.fitHeight = 100;
    return true;
}

} // namespace

// Takes the first selected area as the bordereau's print area and also keeps it as text in
// BordereauPrintArea.
void SetPrintArea(PrintWindow& window)
{
    bool& recall = window.PrintRunningRecall();
    recall = true;
    sheet::Sheet& sheet = window.PrintEstimateBook().current();
    sheet::Range area = sheet.selection().areas.front();
    // A whole-column selection reaches far below the bordereau; it is cut at the last row, and the
    // selection on screen is cut with it.
    if (area.row2 > sheet.rowCount()) {
        area.row2 = sheet.rowCount();
        sheet.setSelection(area);
    }
    sheet::PageSetup& setup = sheet.pageSetup();
    setup.printArea = area;
    // With frozen rows at the top, rows 1 and 2 are repeated on each printed page.
    if (sheet.frozenRows() > 0) {
        setup.titleRow1 = 1;
        setup.titleRow2 = 2;
    }
    estimatefile::G().BordereauPrintArea = sheet::RangeText(area);
    recall = false;
    window.PrintBase().SetNeedToSave();
}

// Accepts only whole rows or whole columns; any other selection gets a message and changes
// nothing. A sheet with frozen rows keeps the titles it has.
void SetPrintTitles(PrintWindow& window)
{
    sheet::Sheet& sheet = window.PrintEstimateBook().current();
    const sheet::Range r = sheet.selection().areas.front();
    if (!IsWholeColumns(r) && !IsWholeRows(r)) {
        ui::MsgBox(Text(6866), ui::vbCritical);
        return;
    }
    bool& recall = window.PrintRunningRecall();
    recall = true;
    if (sheet.frozenRows() > 0) {
        ui::MsgBox(Text(4462), ui::vbExclamation);
    } else {
        SetTitles(sheet.pageSetup(), r);
        window.PrintBase().SetNeedToSave();
    }
    recall = false;
}

void PageSetup(PrintWindow& window)
{
    sheet::Workbook& book = window.PrintEstimateBook();
    // Comes before the dialog, so that it shows the printer's paper. The estimate is then marked
    // for saving whatever the user answered.
    ApplyPrinterPaperSizeToSheet(book);
    bool& recall = window.PrintRunningRecall();
    recall = true;
    sheetcommands::ShowSheetPageSetup(book.current(), ParentOf(window));
    recall = false;
    window.PrintBase().SetNeedToSave();
}

void ConfigPrinter(PrintWindow& window)
{
    bool& recall = window.PrintRunningRecall();
    recall = true;
    ShowPrinterSetup(ParentOf(window));
    // The paper may just have changed in the set-up dialog, so it is copied only now.
    ApplyPrinterPaperSizeToSheet(window.PrintEstimateBook());
    recall = false;
}

void MinuteConfigPrinter(PrintWindow& window)
{
    ShowPrinterSetup(ParentOf(window));
}

void EPrintAreaMnu_Click(PrintWindow& window)
{
    window.MarkEnvironChanged();
    sheet::Sheet& sheet = window.PrintEnvironBook().current();
    sheet.pageSetup().printArea = sheet.selection().areas.front();
}

void EPageSetupMnu_Click(PrintWindow& window)
{
    // The environment is marked as changed before the dialog opens, whether or not the user then
    // alters anything.
    window.MarkEnvironChanged();
    sheet::Workbook& book = window.PrintEnvironBook();
    ApplyPrinterPaperSizeToSheet(book);
    sheetcommands::ShowSheetPageSetup(book.current(), ParentOf(window));
}

void EConfigPrinter_Click(PrintWindow& window)
{
    window.MarkEnvironChanged();
    ShowPrinterSetup(ParentOf(window));
    ApplyPrinterPaperSizeToSheet(window.PrintEnvironBook());
}

void EInsertPB(PrintWindow& window)
{
    ChangePageBreak(window, true);
}

void ERemovePB(PrintWindow& window)
{
    ChangePageBreak(window, false);
}

// Prints with the header and footer the sheet holds at that moment; EmPrintEnviron relies on this
// and restores its texts only after the call.
void EC_Print(PrintWindow& window)
{
    window.PrintBase().SetNeedToSave();
    sheet::Workbook& book = window.PrintEnvironBook();
    ApplyPrinterPaperSizeToSheet(book);
    PrintSheetOnDefaultPrinter(book.current(), ParentOf(window));
}

void EmPrintEnviron(PrintWindow& window, bool preview)
{
    sheet::Workbook& book = window.PrintEnvironBook();
    ApplyPrinterPaperSizeToSheet(book);
    sheet::Sheet& sheet = book.current();
    sheet::PageSetup& setup = sheet.pageSetup();
    // A header with one of these marks is replaced for good: keptHeader is read after the
    // replacement, so the old text does not come back at the end.
    if (setup.header.contains(QLatin1String("V3, V4"), Qt::CaseInsensitive) ||
        setup.header.contains(QLatin1String("V5"), Qt::CaseInsensitive))
        setup.header = QStringLiteral("Zeraderu Z6");
    const QString keptFooter = setup.footer;
    const QString keptHeader = setup.header;
    // An empty footer, or one equal to text 4923, gets the program's footer with file name, date
    // and time.
    if (setup.footer.isEmpty() || setup.footer.compare(Text(4923), Qt::CaseInsensitive) == 0)
        setup.footer = QStringLiteral("&08 &B &C      &F") + QString(20, QLatin1Char(' ')) + QStringLiteral("&D &T");
    // The name is put in as plain text in place of the "&F" code, so the page names the estimate's
    // file.
    const QString name = startup::GetFileNamePart(startup::GetEstimateFileName(window.PrintBase().QuotationID));
    setup.footer = WithFileName(setup.footer, name);
    setup.header = WithFileName(setup.header, name);
    bool go = true;
    // The program's own pages are laid out afresh at each print. Repainting is held off meanwhile,
    // then set back to its former state instead of simply switched on.
    if (!IsUserPage(book.currentSheet())) {
        const bool repaint = book.repaint();
        book.setRepaint(false);
        go = LayOutEnvironPage(sheet, ParentOf(window));
        book.setRepaint(repaint);
    }
    if (go) {
        if (preview)
            PreviewSheetModal(sheet, ParentOf(window));
        else
            EC_Print(window);
    }
    // Reached after a refused orientation too, so that the header and footer with the file name
    // never stay in the sheet. The layout set by LayOutEnvironPage does stay.
    window.PrintBase().GiveFocusTOActiveControl();
    sheet.pageSetup().footer = keptFooter;
    sheet.pageSetup().header = keptHeader;
}

} // namespace reports
