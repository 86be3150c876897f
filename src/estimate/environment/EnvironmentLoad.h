// The environment workbook taken from another estimate file: the whole
// workbook with its tab choices, or only the sheet that is current.
#pragma once

#include <QString>
#include <QtGlobal>

namespace dao {
class Database;
}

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

// The settings stored beside another estimate's environment workbook.
struct StoredEnvironSettings {
    qint16 priceMode = 0;     // "Envir_Mode", 0 when outside 0..2
    QString lockString;       // "LockEnvironString"; empty: every sheet locked
    QString workbookLanguage; // "Last_Language_Used"
};

// The stored environment workbook of the open estimate `source` (the first
// record of its EnvironTable) replaces the window's, with the sheet shown last
// and `settings`. An empty stored workbook leaves the window's as it is,
// without its working file; one that cannot be read gives the master and
// price mode 0 after a warning. The selling prices need a global recalculation.
void LoadEnvironWorkbookFrom(EnvironmentWindow& window, EnvironmentState& state, const dao::Database& source,
                             const StoredEnvironSettings& settings);

// Copies sheet `number` of `source` over the same sheet of `target`: cells,
// hidden rows and columns, drawing objects; formulas refer to the sheets of
// `target` of the same numbers 1 to 36.
void CopyEnvironSheetFrom(sheet::Workbook& source, sheet::Workbook& target, int number);

} // namespace environment
