/*
 * Replaces the environment workbook with an Excel workbook, or hands a selected block of it to a
 * dialog that fills it from delimited text. ImportFromExcel notes the price mode and each sheet's
 * protection, writes the workbook to a backup, reads the chosen file and passes its notes to
 * LayOutImportedWorkbook, which brings back the environment's own layout. The notes have to be
 * taken before the read, since reading replaces the sheets they describe. ImportCSVIntoEnviron
 * writes no cell itself: it checks the selection and leaves the filling to the dialog.
 */
#include "estimate/environment/EnvironmentImport.h"

#include "estimate/environment/Conversions.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Lifecycle.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatefile/EstimateOptions.h"
#include "exchange/ImportCSV.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace environment {

namespace {

using startup::Text;

constexpr int LockCheckSteps = 10;

// A locked cell among the block's cells visited every tenth of its height and width.
bool BlockHasLockedCell(const sheet::Sheet& s, const sheet::Range& block)
{
    // The step is at least 1, so the loops always advance and a small block is visited cell by
    // cell. Rows 1 to 101 give 100 / 10 = 10 and visits at 1, 11 and so on to 101; rows 1 to 20
    // give 19 / 10 = 1 and visits at every row.
    const int rowStep = std::max(1, (block.row2 - block.row1) / LockCheckSteps);
    const int colStep = std::max(1, (block.col2 - block.col1) / LockCheckSteps);
    for (int r = block.row1; r <= block.row2; r += rowStep)
        for (int c = block.col1; c <= block.col2; c += colStep)
            if (!s.canEdit(r, c))
                return true;
    return false;
}

// The environment's layout after a workbook was read in: names, 37 sheets,
// the price mode with its formulas, the head of sheet 2 locked but C7, and the
// sheets' protection as it was before the import.
void LayOutImportedWorkbook(EnvironmentWindow& window, qint16 priceMode, const std::vector<bool>& protection)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    estimatefile::EstimateOptions& options = window.EnvironOptions();
    AssignSheetNamesIn(book, options, nullptr);
    // The count is tested before AddMissingEnvironSheets, which would otherwise hide that the
    // workbook came with eight sheets.
    if (book.sheetCount() == 8)
        ConvertEightSheetEnviron(book);
    AddMissingEnvironSheets(book, options);
    options.PVMode = priceMode;
    sheet::Sheet& summary = book.sheet(SummarySheet);
    // The block contains C7, so it is locked first and C7 opened afterwards.
    summary.modifyFormat({1, 1, 11, 8}, [](sheet::CellFormat& f) { f.locked = true; });
    summary.modifyFormat(sheet::Range::cell(7, 3), [](sheet::CellFormat& f) { f.locked = false; });
    // Protection is off while the formulas and sheets below are written again; the last loop sets
    // it.
    for (int n = 1; n <= book.sheetCount(); ++n)
        book.sheet(n).setProtected(false);
    book.setShowTabs(false);
    ReenterConditionalFormulas(book, CurrencySheet);
    RebuildEnvironSheets(window, Text(1012));
    ApplyPriceModeFormulas(book, priceMode);
    // Protection is matched by sheet number. A sheet beyond those noted before the import has no
    // entry and stays unprotected: with 30 entries, sheet 31 gets false.
    for (int n = 1; n <= book.sheetCount(); ++n)
        book.sheet(n).setProtected(std::size_t(n) <= protection.size() && protection[std::size_t(n - 1)]);
}

} // namespace

void ImportFromExcel(EnvironmentWindow& window, QString& lastFile)
{
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    ui::MsgBox(Text(1423) + crlf2 + Text(3124) + crlf2 + Text(3956) + crlf2 + Text(6364) + crlf2 + Text(4948),
               ui::vbInformation, Text(6418));
    ui::FileDialogRequest request;
    request.title = Text(3256);
    request.filter = Text(2871);
    startup::StartOpenDialogAt(request, lastFile);
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty()) {
        window.Base().GiveFocusTOActiveControl();
        return;
    }
    const QString path = chosen.front();
    lastFile = path;
    sheet::Workbook& book = window.EnvironWorkbook();
    const qint16 priceMode = window.EnvironOptions().PVMode;
    std::vector<bool> protection;
    for (int n = 1; n <= book.sheetCount(); ++n)
        protection.push_back(book.sheet(n).isProtected());
    const QString backup = startup::G().TempFolder + QStringLiteral("TRXPTXL.TMP");
    startup::EnableEstimateWindows(false);
    bool read = false;
    bool noConverter = false; // an .xls file without the program that converts it: no use trying again
    try {
        // When the backup cannot be written, the exception skips the read, so the workbook in
        // memory is not replaced.
        book.write(backup);
        for (int attempt = 0; attempt < 2 && !read && !noConverter; ++attempt) {
            if (attempt > 0)
                ui::WaitSeconds(1);
            try {
                book.read(path);
                read = true;
            } catch (const sheet::Error& e) {
                noConverter = e.number() == sheet::ErrNoConverter;
            } catch (const std::exception&) {
            }
        }
        if (!read) {
            const QString why = noConverter ? Text(3459) : Text(3458) + QLatin1Char(' ') + path;
            ui::MsgBox(why + crlf2 + Text(1082), ui::vbCritical);
            book.read(backup);
        }
    } catch (const std::exception&) {
        ui::MsgBox(Text(3490), ui::vbCritical);
    }
    LayOutImportedWorkbook(window, priceMode, protection);
    window.RecordEnvironSheetFlag() = true;
    window.Base().SetNeedToSave();
    startup::EnableEstimateWindows(true);
    window.Base().GiveFocusTOActiveControl();
}

void ImportCSVIntoEnviron(EnvironmentWindow& window, const std::function<void(QDialog&)>& runModal)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    startup::EstimateWindowBase& base = window.Base();
    if (!IsStructureSheet(book.currentSheet())) {
        ui::MsgBox(Text(7523), ui::vbExclamation);
        base.GiveFocusTOActiveControl();
        return;
    }
    sheet::Sheet& s = book.current();
    const sheet::Selection selection = s.selection();
    // Without a selected area the active cell stands for the block, and is then refused as a
    // single cell. Otherwise the first area alone counts; normalized() orders its corners, which
    // the loops of BlockHasLockedCell rely on.
    const sheet::Range block = selection.areas.empty() ? sheet::Range::cell(selection.active.row, selection.active.col)
                                                       : selection.areas.front().normalized();
    if (block.row1 == block.row2 && block.col1 == block.col2) {
        ui::MsgBox(Text(7524), ui::vbExclamation);
        return;
    }
    if (BlockHasLockedCell(s, block)) {
        ui::MsgBox(Text(7525), ui::vbExclamation);
    } else {
        exchange::ImportCSV dialog(s, block, [&] { base.SetNeedToSave(); });
        runModal(dialog);
    }
    s.setSelection(selection);
    base.GiveFocusTOActiveControl();
}

} // namespace environment
