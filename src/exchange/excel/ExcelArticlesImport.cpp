/*
 * Runs the import as one blocking command: the chosen path goes out through DialogParam8, the rows
 * window opens, and a local event loop holds the caller until ExcelImportWindowOpen() turns false.
 */
#include "exchange/excel/ExcelArticlesImport.h"

#include "exchange/excel/RowsImportWindow.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace excel {

using startup::G;
using startup::Text;

namespace {

constexpr qint16 SingleArticleBaseBit = 0x20;

} // namespace

void StartExcelArticlesImport(QString& lastFile, qint16& envirWord, transfer::ExcelRowsMinute& minute)
{
    ui::FileDialogRequest request;
    request.title = Text(3242);
    request.filter = Text(7840);
    request.defaultSuffix = QStringLiteral("XLS");
    startup::StartOpenDialogAt(request, lastFile);
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return;
    G().DialogParam8 = chosen.front();
    QCoreApplication::processEvents();
    startup::EnableEstimateWindows(false);
    G().OperationRunning = true;
    ExcelImportWindowOpen() = true;
    // Remembers whether the bit was set, so that it is put back only then: 0x23 becomes 0x03
    // during the import and 0x23 again afterwards.
    const bool singleBase = envirWord & SingleArticleBaseBit;
    if (singleBase)
        envirWord = qint16(envirWord & ~SingleArticleBaseBit);
    auto* window = new GetXLArticles(lastFile, minute, G().MainWindow);
    // The window deletes itself on closing, so the pointer must not be used after the loop.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Waiting for more events lets the loop sleep between them.
    while (ExcelImportWindowOpen())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (singleBase)
        envirWord = qint16(envirWord | SingleArticleBaseBit);
    G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
    G().DialogParam8.clear();
}

} // namespace excel
