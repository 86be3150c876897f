// The page set-up dialog of a sheet: paper, orientation and margins of its page setup.
#pragma once

class QWidget;

namespace sheet {
class Sheet;
}

namespace reports {

// Shows the dialog (through the modal runner) with the sheet's protection off; true when
// the user accepted and the page setup took the choice.
bool ShowSheetPageSetup(sheet::Sheet& sheet, QWidget* parent);

} // namespace reports
