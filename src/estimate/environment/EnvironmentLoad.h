// The environment workbook taken from another estimate file: the whole
// workbook with its tab choices, or only the sheet that is current.
#pragma once

#include <QString>

namespace sheet {
class Workbook;
}

namespace environment {

class EnvironmentWindow;
struct EnvironmentState;

// How the load command ended.
enum class EnvironLoad {
    Cancelled, // the file dialog was cancelled: nothing happened
    Refused,   // the file was refused or could not be read: the workbook is as it was
    Whole,     // the whole workbook was replaced
    Sheet,     // the current sheet was replaced
    Restored,  // the new workbook could not be taken: the one set aside was read again
};

// Asks for an estimate file (.DEV or .DVZ) and takes its stored environment.
// The other estimate is read from a private copy, upgraded there when older;
// the user's file, its archive and the cache copy of an open estimate are
// never changed. The workbook set aside goes to DATALOAD.TMP.
EnvironLoad LoadEnvironFromEstimate(EnvironmentWindow& window, EnvironmentState& state);

// Copies sheet `number` of `source` over the same sheet of `target`: cells,
// hidden rows and columns, drawing objects; formulas refer to the sheets of
// `target` of the same numbers 1 to 36.
void CopyEnvironSheetFrom(sheet::Workbook& source, sheet::Workbook& target, int number);

} // namespace environment
