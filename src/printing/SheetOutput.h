// A sheet printed on the default printer through the print dialog, or shown in the print
// preview; both dialogs are modal and shown through the program's modal runner.
#pragma once

class QPrinter;
class QWidget;

namespace sheet {
class Sheet;
}

namespace reports {

// Remembers the default printer's orientation and paper, gives it the sheet's, prints the
// sheet after the print dialog and gives the printer its values back. The pages printed,
// 0 when the dialog was cancelled, -1 when the printer failed (after saying so).
int PrintSheetOnDefaultPrinter(const sheet::Sheet& sheet, QWidget* parent);
// The print preview of the sheet; the default printer is left alone. A print asked from the
// preview that fails is reported.
void PreviewSheetModal(const sheet::Sheet& sheet, QWidget* parent);
// Tells the user that nothing was printed: the file a PDF printer could not write, or the
// printer to check.
void ReportPrintFailure(const QPrinter& printer);

} // namespace reports
