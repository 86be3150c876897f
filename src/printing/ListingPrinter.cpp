#include "printing/ListingPrinter.h"

#include "database/DirectoryFiles.h"
#include "platform/printing/Printing.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace reports {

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

} // namespace reports
