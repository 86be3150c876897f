// The environment workbook's life cycle in its estimate window: the first
// load, the activation that reads the working file (converting older layouts
// and falling back on the master), and the writing back.
#pragma once

#include <QString>

namespace sheet {
class Workbook;
}

namespace environment {

class EnvironmentWindow;

// View-E state of one estimate window.
struct EnvironmentState {
    bool EnvironIsLoadedYet = false;
    bool DataSheetIsLoaded = false;
    bool ErrorOnRead = false;
    int CurrentTabVCI = SummarySheetNumber();
    double ImageOfEnvirCell = 0;  // sheet 2 C7 at the last write-back
    double ImageOfEnvirPR = 0;    // sheet 2 H7
    bool FromLoadCommand = false; // a reload asked by the load command: no message, ErrorOnRead kept on a damaged file

    static constexpr int SummarySheetNumber() { return 2; }
};

// The selling price typed in sheet 2 C7 of `book`, which the global calculation must reach;
// 0 while C7 holds its default (the job sold at its cost price), which sets none.
double TypedSellingPrice(const sheet::Workbook& book);

// The slot's working file: TempFolder + "DATS" + slot in four digits + ".TMP".
QString EnvironmentWorkFile(int slot);
// The master beside the program.
QString MasterPath();
// Reads the master into `book`; builds it by code when it is not installed.
void ReadMasterWorkbook(sheet::Workbook& book);

// Writes the stored workbook of the estimate to its working file (none when nothing is stored).
void ExtractEnvironSheet(EnvironmentWindow& window, EnvironmentState& state);

// First load (once per window): the working file from the stored copy, or the
// master when the last store failed.
void EmulateEnvironForm_Load(EnvironmentWindow& window, EnvironmentState& state);

// Reads the working file into the workbook (once), brings it to 37 sheets,
// falls back on the master with a message when it cannot be read, and rebuilds
// the generated pages.
void EnvironForm_Activate(EnvironmentWindow& window, EnvironmentState& state);

// Automatic recalculation and iterative calculation on, with the limits in force.
void EResetIterations(sheet::Workbook& book);

// Enters again the conditional-function formulas of sheets 1 to `lastSheet`
// (SetSI), so that they take the sheets and names that exist now.
void ReenterConditionalFormulas(sheet::Workbook& book, int lastSheet);

// Writes the workbook to the working file when it changed since; the next save stores it.
void EOverUnload(EnvironmentWindow& window, EnvironmentState& state);

} // namespace environment
