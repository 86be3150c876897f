// Which view the active estimate shows, the view locks, the busy state of the
// estimate windows, the selling-price flag, the management decisions for the
// active estimate and the warning boxes several commands share.
#pragma once

#include <QString>

namespace startup {

class EstimateWindowBase;

// The window of the active estimate (slot CurrentQuotationID), or nullptr when
// that slot holds no open estimate.
EstimateWindowBase* ActiveEstimateWindow();
// True when some estimate slot is in use.
bool AnyEstimateOpen();

// The active estimate's view letter: "X" when no estimate is open; a window
// that has not chosen its view yet is waited for up to 2 seconds, then reads "A".
QString GetWhereAmIString();

// False, after an information box, when the active estimate locks view `letter`
// (T, B, M, N or E); the lock string is brought to 67 characters on the way.
bool IsViewAccessAllowed(const QString& letter);

// Focus to the control that serves the current view; failures are ignored.
void SetFocusToActiveView();

// In the environment view: ends the busy state and shows the environment workbook.
void ShowEnvironSheet();

// `flag` false enters the busy state, true leaves it (unless a long operation
// or a File command runs). Only the active estimate's tree and sheets are enabled.
void EnableEstimateWindows(bool flag);

// The busy state of a File command of an estimate window, held for the
// command's life: no step inside enables the windows, and its end leaves the
// busy state and enables the estimate windows left, the main window and its
// tools, on every path.
class FileCommandBusy {
public:
    FileCommandBusy();
    ~FileCommandBusy();
    FileCommandBusy(const FileCommandBusy&) = delete;
    FileCommandBusy& operator=(const FileCommandBusy&) = delete;
};

// Leaves highlighter mode on the active estimate.
void ResetMarkerCursor();

// Abandons the task link the user was drawing on `window`: the estimate sheet
// gets the default pointer back.
void AbandonTaskLink(EstimateWindowBase& window);

// Marks the active estimate's selling prices as needing a global recalculation
// (true) or not (false), and records it in the estimate workbook; a window
// whose prices are marked hears of it (PricesMarkedWrong).
void SetGlobalPVIsWrong(bool flag);
// The same for one estimate window, active or not (an estimate being opened).
void SetGlobalPVIsWrong(EstimateWindowBase& window, bool flag);

// How the active estimate uses the quotation-management database: its own
// settings when it has some, else the program-wide ones.
bool IsManagementEnabled();
QString GetManagementDatabasePath();
bool IsAutoRecordToManagement();
int GetRecordToManagementMode(); // 0..2

// Shared boxes.
void ShowInsertXLGroupsInfo();
void ShowStructureLockedWarning();
void ShowOutsideFreeAreaWarning();
void ShowStructureUpdateErrorMessage();
// Run by the Open text command after it re-selects the task; nothing to do here.
void OpenTaskTextHook();

} // namespace startup
