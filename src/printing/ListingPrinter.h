// The printer of the listings the program draws itself.
#pragma once

class QPrinter;
class QWidget;

namespace reports {

// The print dialog of a listing: copies preset to 1, no selection, no page range. False
// when cancelled. `copies` gets the copies chosen; the printer is left at one copy, since
// the listing draws each copy itself. The dialog starts on the PDF file of the last listing
// when that listing went into a file. With printing::G().OutputPdf set, the printer writes
// that file and no dialog is shown.
bool ShowListingPrinterDialog(QPrinter& printer, int& copies, QWidget* parent = nullptr);

} // namespace reports
