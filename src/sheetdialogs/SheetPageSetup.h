// The page set-up dialog of a sheet (paper, orientation and margins of its page setup), and the
// device paper codes of Qt's page sizes.
#pragma once

class QPageSize;
class QPrinter;
class QWidget;

namespace sheet {
class Sheet;
}

namespace sheetcommands {

// Shows the dialog (through the modal runner) with the sheet's protection off; true when
// the user accepted and the page setup took the choice.
bool ShowSheetPageSetup(sheet::Sheet& sheet, QWidget* parent);

// The paper code of the page size a printer set-up dialog chose (A4 when unknown), and the
// page size of a code.
int PaperCodeOf(const QPrinter& printer);
QPageSize PageSizeOfPaper(int paper);

} // namespace sheetcommands
