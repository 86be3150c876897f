// The program's default printer: the orientation and paper that the sheets print with
// unless a sheet gives its own, and the copy of its paper into a sheet's page setup.
// The marker file NoNewPrint.INI in the program folder leaves the printer untouched.
#pragma once

class QPrinter;

namespace sheet {
class Sheet;
class Workbook;
} // namespace sheet

namespace reports {

// Device orientation codes.
enum PrinterOrientation : int { PortraitOrientation = 1, LandscapeOrientation = 2 };
constexpr int A4Paper = 9;

// The default printer's values; 1 and 9 when NoNewPrint.INI exists.
void GetPrinterOrientationAndPaper(int& orientation, int& paper);
// Writes them (orientation 1 unless 2, paper 9 unless 1 to 41); false when NoNewPrint.INI exists.
bool SetPrinterOrientationAndPaper(int orientation, int paper);
// The sheet's orientation and paper given to the default printer.
void ApplySheetPageSetupToPrinter(const sheet::Sheet& sheet);
// With the option ApplyEstimatePageSetup, the printer's paper copied into the page setup of
// the current sheet of `book` (papers 29, 30 and 37 and unknown codes are not copied).
void ApplyPrinterPaperSizeToSheet(sheet::Workbook& book);
// The default printer's orientation and paper given to a Qt printer before its dialog shows.
void GiveDefaultPrinterLayout(QPrinter& printer);

} // namespace reports
