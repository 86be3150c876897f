/*
 * Readies the printer for a listing and keeps, per user in the registry, whether the last one went
 * into a PDF file and which file. An output file set in printing::G() bypasses both the dialog and
 * the registry. Otherwise the stored choice is preset before the dialog opens, and the new one is
 * written back only after the dialog is accepted.
 */
#include "printing/ListingPrinter.h"

#include "database/DirectoryFiles.h"
#include "platform/printing/Printing.h"
#include "startup/RegistryServices.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace reports {

namespace {

// The PDF file of the last listing printed into one, and whether the last listing was.
const QString ListingOutputKey = QStringLiteral("admintr\\printing");
const QString ListingPdfValue = QStringLiteral("ListingPdf");
const QString ListingToPdfValue = QStringLiteral("ListingToPdf");

void PresetLastOutput(QPrinter& printer)
{
    const QString pdf = startup::ReadRegistryString(startup::HKEY_CURRENT_USER, ListingOutputKey, ListingPdfValue);
    // The path alone is not enough: it stays stored after a listing sent to paper, and the flag of
    // 0 then keeps it from being preset.
    if (pdf.isEmpty() ||
        startup::ReadRegistryDword(startup::HKEY_CURRENT_USER, ListingOutputKey, ListingToPdfValue) == 0)
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
}

void RememberOutput(const QPrinter& printer)
{
    const bool toPdf = !printer.outputFileName().isEmpty();
    if (toPdf)
        startup::WriteRegistryString(startup::HKEY_CURRENT_USER, ListingOutputKey, ListingPdfValue,
                                     printer.outputFileName());
    startup::WriteRegistryDword(startup::HKEY_CURRENT_USER, ListingOutputKey, ListingToPdfValue, toPdf ? 1 : 0);
}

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
    PresetLastOutput(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    database::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    RememberOutput(printer);
    // Read before the printer goes back to one copy, or the number chosen in the dialog would be
    // lost.
    copies = std::max(printer.copyCount(), 1);
    printer.setCopyCount(1);
    return true;
}

} // namespace reports
