// The export itself: the template filled with the whole base, the articles of
// the window's filter or its selection, then saved and opened.
#include "exchange/excel/ExportArticlesXL.h"

#include "exchange/excel/ArticleExportRows.h"
#include "exchange/excel/ArticleExportWindow.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace excel {

using startup::Text;

namespace {

constexpr int ExportSelectionEntries = 100;
// The bar starts at 2, so a whole-base export shows some progress before its first row.
constexpr int ExportFirstProgress = 2;

// The article window in slot DialogValue10.
const ArticleExportWindow* ExportedArticleWindow()
{
    // A negative slot counts as 0. A slot past the end, or one whose window is not an
    // ArticleExportWindow, gives null, and the caller then exports nothing.
    const startup::Globals& g = startup::G();
    const auto slot = std::size_t(std::max(0, int(g.DialogValue10)));
    return slot < g.ArticleWindows.size() ? dynamic_cast<const ArticleExportWindow*>(g.ArticleWindows[slot].data())
                                          : nullptr;
}

// More articles than one export takes: true when the user goes on with the first ones.
bool ExportOfFirstArticlesAccepted(int countText, int limitText)
{
    return ui::MsgBox(Text(countText) + QLatin1Char('\r') + Text(limitText) + QStringLiteral("\r\r") + Text(6072),
                      ui::vbYesNo | ui::vbQuestion, Text(6429)) == ui::vbYes;
}

ArticleExportKind ExportKindOf(const ArticleExportWindow& window, bool wholeBase)
{
    return {window.IsExtended(), window.IsPriceBook(), window.IsForcedPrice(), window.HasDirectCurrencyData(),
            wholeBase};
}

QByteArray ExportKeptBookmark(const dao::Recordset& records)
{
    // Stays empty when there is no current record to mark, which ExportRestoreBookmark takes as
    // nothing to go back to.
    QByteArray bookmark;
    dao::ErrorNumberOf([&] { bookmark = records.Bookmark(); });
    return bookmark;
}

void ExportRestoreBookmark(dao::Recordset& records, const QByteArray& bookmark)
{
    if (!bookmark.isEmpty())
        dao::ErrorNumberOf([&] { records.setBookmark(bookmark); });
}

// The records from the first to the last; 0 when they cannot be counted.
int ExportRecordCount(dao::Recordset& records)
{
    qint64 count = 0;
    // DAO counts only the records visited so far, hence the move to the last one first. On an
    // empty recordset that move fails and the count is 0. Callers have to reposition afterwards.
    if (dao::ErrorNumberOf([&] {
            records.MoveLast();
            count = records.RecordCount();
        }) != 0)
        return 0;
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

} // namespace

void ExportArticlesXL::ExportArticlesToExcel()
{
    if (Exporting())
        return;
    try {
        // The template is read anew for each export, so rows from an earlier one do not remain in
        // the workbook.
        ExportBook->read(startup::G().ProgramFolder + ArticlesTemplateName);
    } catch (const sheet::Error&) {
        ui::MsgBox(Text(3366) + QLatin1Char(' ') + ArticlesTemplateName, ui::vbCritical);
        return;
    }
    const ArticleExportWindow* window = ExportedArticleWindow();
    bool exported = false;
    if (window && Option1[2]->isChecked())
        exported = ExportSelection(*window);
    else if (window && Option1[1]->isChecked())
        exported = ExportFilter(*window);
    else if (window && Option1[0]->isChecked())
        exported = ExportWholeBase(*window);
    else
        SetProgress(0);
    // The three exports return false only before they call BeginExport, so a refused export has no
    // cursor or controls to restore.
    if (exported)
        FinishExport();
}

void ExportArticlesXL::BeginExport()
{
    DisableExportControls();
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    setCursor(Qt::WaitCursor);
}

void ExportArticlesXL::FinishExport()
{
    // Saving comes before the controls and cursor are restored, so the dialog stays busy until the
    // workbook is written.
    SaveAndOpenExportWorkbook();
    ui::SetMousePointer(ui::MousePointer::Default);
    unsetCursor();
    EnableExportControls();
    accept();
    SetProgress(0);
}

bool ExportArticlesXL::ExportSelection(const ArticleExportWindow& window)
{
    std::vector<QByteArray> bookmarks;
    // Free entries are skipped, so entries 0, 3 and 7 fill rows 5, 6 and 7 without gaps.
    for (int index = 0; index < ExportSelectionEntries; ++index)
        if (QByteArray bookmark = window.SelectedBookmark(index); !bookmark.isEmpty())
            bookmarks.push_back(std::move(bookmark));
    if (bookmarks.empty()) {
        ui::MsgBox(Text(5938), ui::vbExclamation, Text(5270));
        accept();
        return false;
    }
    BeginExport();
    sheet::Sheet& sheet = ExportBook->sheet(1);
    ExportBook->beginBulkWrite();
    MakeRoomForArticles(sheet, int(bookmarks.size()));
    dao::Recordset records = window.ArticleRecordset();
    // The recordset is the window's own, so its current record is kept here and restored once the
    // rows are written.
    const QByteArray kept = ExportKeptBookmark(records);
    const ArticleRowWriter writer(records, ExportKindOf(window, false));
    int row = FirstArticleRow;
    for (const QByteArray& bookmark : bookmarks) {
        // An article that cannot be reached any more leaves its row empty.
        if (dao::ErrorNumberOf([&] { records.setBookmark(bookmark); }) == 0)
            writer.Write(sheet, row);
        // The row advances even after a failed move, which keeps the rows in step with the
        // bookmarks counted for MakeRoomForArticles.
        ++row;
    }
    ExportRestoreBookmark(records, kept);
    ExportBook->endBulkWrite();
    return true;
}

bool ExportArticlesXL::ExportFilter(const ArticleExportWindow& window)
{
    if (window.FilterPattern().isEmpty()) {
        ui::MsgBox(Text(5944), ui::vbExclamation, Text(5261));
        accept();
        return false;
    }
    dao::Recordset records = window.ArticleRecordset();
    const QByteArray kept = ExportKeptBookmark(records);
    int count = ExportRecordCount(records);
    // Counting moved to the last record; going back before the question leaves the window in place
    // if the user declines.
    ExportRestoreBookmark(records, kept);
    // Exactly 50000 articles pass without a question.
    if (count > MaxExportedArticles) {
        if (!ExportOfFirstArticlesAccepted(4177, 5378))
            return false;
        count = MaxExportedArticles;
    }
    BeginExport();
    WriteArticleRows(records, count, ExportKindOf(window, false), false);
    ExportRestoreBookmark(records, kept);
    return true;
}

bool ExportArticlesXL::ExportWholeBase(const ArticleExportWindow& window)
{
    // A base that cannot be opened gives an export without article rows.
    dao::Database base;
    dao::Recordset records;
    int count = 0;
    // An error at any of these steps leaves count at 0, and the export goes on with the template's
    // headings.
    dao::ErrorNumberOf([&] {
        base = startup::G().TheWorkspace.OpenDatabase(window.BasePath(), false, true);
        records = base.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
        count = ExportRecordCount(records);
    });
    // Each close is guarded on its own: either object may never have been opened, and records is
    // already closed when the normal path gets here.
    const auto closeBase = [&] {
        dao::ErrorNumberOf([&] { records.Close(); });
        dao::ErrorNumberOf([&] { base.Close(); });
    };
    if (count > MaxExportedArticles) {
        if (!ExportOfFirstArticlesAccepted(3753, 5377)) {
            closeBase();
            return false;
        }
        count = MaxExportedArticles;
    }
    BeginExport();
    // The index decides the order of the rows, and also which articles are kept when the base
    // holds more than the limit. If it cannot be set, the export goes on in the table's own order.
    dao::ErrorNumberOf([&] { records.setIndex(QStringLiteral("IndexOnDescription")); });
    SetProgress(ExportFirstProgress);
    QCoreApplication::processEvents();
    WriteArticleRows(records, count, ExportKindOf(window, true), true);
    // Only the recordset is closed here; base must stay open because WriteFamiliesSheet reads
    // TreeTable from it.
    dao::ErrorNumberOf([&] { records.Close(); });
    if (window.IsExtended())
        WriteExtendedHeadings(ExportBook->sheet(1), window);
    // Sheets are numbered from 1, so a template with a single sheet has no place for the families.
    if (window.HandlesFamiliesTree() && ExportBook->sheetCount() >= 2)
        WriteFamiliesSheet(ExportBook->sheet(2), base);
    closeBase();
    return true;
}

void ExportArticlesXL::WriteArticleRows(dao::Recordset& records, int count, const ArticleExportKind& kind,
                                        bool showProgress)
{
    sheet::Sheet& sheet = ExportBook->sheet(1);
    ExportBook->beginBulkWrite();
    MakeRoomForArticles(sheet, count);
    const ArticleRowWriter writer(records, kind);
    int written = 0;
    // An error while moving ends the loop but keeps the rows already written, and endBulkWrite
    // below is still reached.
    dao::ErrorNumberOf([&] {
        // Both limits are needed: count stops at the rows made room for, and EOF_ covers a
        // recordset that ends sooner. With a count of 0 the body is not entered, so the division
        // by count is not reached.
        for (records.MoveFirst(); written < count && !records.EOF_(); records.MoveNext()) {
            if (showProgress) {
                // With 200 articles, 50 written gives 2 + 25 = 27. Events are processed only when
                // this whole number changes, not for every article.
                const int progress = ExportFirstProgress + int(std::lround(written * 100.0 / count));
                if (progress != ProgressBar1->value()) {
                    SetProgress(progress);
                    QCoreApplication::processEvents();
                }
            }
            writer.Write(sheet, FirstArticleRow + written);
            ++written;
        }
    });
    ExportBook->endBulkWrite();
}

} // namespace excel
