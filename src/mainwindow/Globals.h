// Program-wide values of the main window and its start-up.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QtGlobal>

namespace mainwindow {

class MDITR;

struct Globals {
    // Contrast colours of protected cells and locked columns (blue * 65536 + green * 256 + red).
    qint32 ProtectedCellColor = 0xFF0000;
    qint32 LockedColumnColor = 16512;

    // The close-all ended with an estimate still open.
    bool CloseAllCancelled = false;
    // The release notice closes the estimates before opening the update page:
    // the exit step then does not end the process.
    bool ClosingForUpdate = false;

    // The hidden browser could not be created: documents open with the desktop's
    // opener directly, and every web check is off until the program ends.
    bool BrowserUnavailable = false;
    bool NoWebChecks = false;

    // The file chosen last in the Open dialog; the next one starts in its folder.
    QString ChosenFileName;
};

Globals& G();
void ResetGlobals();

// The main window once it is created; nullptr before and after.
MDITR* MainWindow();

} // namespace mainwindow
