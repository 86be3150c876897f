#include "printing/ListingPrinter.h"

#include "database/DirectoryFiles.h"
#include "platform/printing/Printing.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace reports {

using startup::Text;

namespace {

constexpr int PrintFailedText = 9470;
constexpr int PdfNotWrittenText = 9471;
constexpr int PrintFailureTitle = 9472;

} // namespace

bool ShowListingPrinterDialog(QPrinter& printer, int& copies, QWidget* parent)
{
    printer.setCopyCount(1);
    if (!printing::G().OutputPdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printing::G().OutputPdf);
        copies = 1;
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    database::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    copies = std::max(printer.copyCount(), 1);
    printer.setCopyCount(1);
    return true;
}

void ReportPrintFailure(const QPrinter& printer)
{
    const QString file = printer.outputFileName();
    const QString prompt = file.isEmpty() ? Text(PrintFailedText)
                                          : Text(PdfNotWrittenText) + QLatin1Char(' ') + QDir::toNativeSeparators(file);
    ui::MsgBox(prompt, ui::vbCritical, Text(PrintFailureTitle));
}

} // namespace reports
