/*
 * Every question about the active estimate goes through ActiveEstimateWindow, which reads slot
 * CurrentQuotationID on each call and gives null when that slot holds no open window. On that
 * window the code reads the view letter, tests view locks, moves the focus and chooses between the
 * estimate's own management settings and those in Globals. EnableEstimateWindows switches windows,
 * toolbars and menus together, and refuses to enable while OperationRunning or FileCommandRunning
 * is set. FileCommandBusy holds both flags for its lifetime and must clear them before it enables
 * again.
 */
#include "startup/ViewState.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowServices.h"

#include <typeinfo>

namespace startup {

namespace {

constexpr int LockStringLength = 67;

// The estimate window side of a window. The cast runs across the class tree and is asked
// for each tool at a view change: the last answer serves the same object of the same type.
EstimateWindowBase* EstimateSideOf(QObject* window)
{
    // The three statics form one cache entry. An object at the same address with the same dynamic
    // type gives the same cast result, so the stored pointer is right even for a new object at a
    // reused address.
    static const QObject* lastWindow = nullptr;
    static const std::type_info* lastType = nullptr;
    static EstimateWindowBase* lastSide = nullptr;
    if (!window)
        return nullptr;
    const std::type_info& type = typeid(*window);
    // On the first call lastWindow is null and differs from the non-null window, so the null
    // lastType is not dereferenced.
    if (window != lastWindow || type != *lastType) {
        lastSide = dynamic_cast<EstimateWindowBase*>(window);
        lastWindow = window;
        lastType = &type;
    }
    return lastSide;
}

EstimateWindowBase* WindowOfSlot(int slot)
{
    const EstimateSlotArrays& e = G().Estimates;
    // The range test comes before the array access, so an out-of-range CurrentQuotationID reads as
    // no window.
    if (slot < 0 || slot >= e.slotCount() || !e.EstimateSlotInUse[std::size_t(slot)])
        return nullptr;
    return EstimateSideOf(e.EstimateWindows[std::size_t(slot)].data());
}

QWidget* AsWidget(EstimateWindowBase* window)
{
    return dynamic_cast<QWidget*>(window);
}

void SetEnabled(QWidget* widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

// The tree and the three workbooks, in the order minute, environment, estimate.
void EnableControls(EstimateWindowBase& window, bool on)
{
    SetEnabled(window.Catalog(), on);
    for (int book : {2, 1, 0})
        SetEnabled(window.F1Book1(book), on);
}

// Bit 1 of GestionEnvirWord says the estimate has its own settings; only then do bits 2
// (management used) and 4 (recorded on save) count. A value of 3 means used but not recorded on
// save, 7 means both.
bool HasOwnManagementSettings(const EstimateWindowBase& window)
{
    return window.GestionEnvirWord & 1;
}

} // namespace

EstimateWindowBase* ActiveEstimateWindow()
{
    return WindowOfSlot(G().CurrentQuotationID);
}

bool AnyEstimateOpen()
{
    for (bool inUse : G().Estimates.EstimateSlotInUse)
        if (inUse)
            return true;
    return false;
}

QString GetWhereAmIString()
{
    if (!AnyEstimateOpen())
        return QStringLiteral("X");
    // The window is looked up anew at each reading, so no window pointer is kept across the waits
    // below.
    auto letter = [] {
        const EstimateWindowBase* window = ActiveEstimateWindow();
        return window ? window->TheWhereAmIString : QString();
    };
    QString read = letter();
    for (int attempt = 0; read.isEmpty() && attempt < 2; ++attempt) {
        ui::WaitSeconds(1);
        read = letter();
    }
    return read.isEmpty() ? QStringLiteral("A") : read.left(1);
}

bool IsViewAccessAllowed(const QString& letter)
{
    EstimateWindowBase* window = ActiveEstimateWindow();
    if (!window)
        return true;
    QString& locks = window->SharedLockEnvironString;
    // Works on a reference: the window's own string is cut or padded with spaces to 67 characters,
    // which makes positions 51 to 55 readable below even when it was empty.
    locks = locks.left(LockStringLength).leftJustified(LockStringLength, QLatin1Char(' '));
    static const QString lockedViews = QStringLiteral("TBMNE");
    const qsizetype view = letter.isEmpty() ? -1 : lockedViews.indexOf(letter.at(0));
    // The letter's place in "TBMNE" is its offset from character 51, counted from 0: "M" is at 2,
    // so character 53 decides. Other letters, "A" among them, and an empty one are not lockable.
    if (view < 0 || locks.at(51 + view) != QLatin1Char('X'))
        return true;
    ui::MsgBox(Text(8261), ui::vbInformation, Text(844));
    return false;
}

void SetFocusToActiveView()
{
    EstimateWindowBase* window = ActiveEstimateWindow();
    const QString view = GetWhereAmIString();
    QWidget* target = nullptr;
    if (view == QLatin1String("X"))
        target = G().MainWindow;
    else if (!window)
        return;
    else if (view == QLatin1String("A") || view == QLatin1String("B"))
        target = window->F1Book1(0);
    else if (view == QLatin1String("T"))
        target = window->Catalog();
    else if (view == QLatin1String("M") || view == QLatin1String("N"))
        target = window->F1Book1(2);
    else if (view == QLatin1String("E"))
        target = window->F1Book1(1);
    // A disabled control cannot take the keyboard focus, so during the busy state the focus stays
    // where it is.
    if (target && target->isEnabled())
        target->setFocus();
}

void ShowEnvironSheet()
{
    if (GetWhereAmIString() != QLatin1String("E"))
        return;
    EnableEstimateWindows(true);
    if (EstimateWindowBase* window = ActiveEstimateWindow()) {
        // EnableEstimateWindows(true) returns early while an operation or File command runs, so
        // the environment workbook is enabled here as well.
        SetEnabled(window->F1Book1(1), true);
        if (QWidget* book = window->F1Book1(1))
            book->setVisible(true);
        window->EGiveFocusToGrid();
    }
}

void EnableEstimateWindows(bool flag)
{
    Globals& g = G();
    // Highlighter mode ends before the busy test, so it is left even when the call then returns
    // without enabling anything.
    if (g.HighlighterActive > 0)
        ResetMarkerCursor();
    // Only enabling is held back; a call with false goes through at any time.
    if (flag && (g.OperationRunning || g.FileCommandRunning))
        return;
    if (flag && g.MainWindow && !g.MainWindow->isEnabled())
        g.MainWindow->setEnabled(true);
    if (g.EnableToolbars)
        g.EnableToolbars(flag);
    g.MenusReady = flag;

    const int current = g.CurrentQuotationID;
    for (int slot = 0; slot < g.Estimates.slotCount(); ++slot) {
        if (slot == current)
            continue;
        if (EstimateWindowBase* window = WindowOfSlot(slot)) {
            SetEnabled(AsWidget(window), flag);
            // The tree and sheets of the other estimates stay disabled for either flag; only their
            // outer windows follow it.
            EnableControls(*window, false);
        }
    }
    if (EstimateWindowBase* window = WindowOfSlot(current)) {
        SetEnabled(AsWidget(window), flag);
        EnableControls(*window, flag);
    }
    g.WindowsDisabled = !flag;
}

FileCommandBusy::FileCommandBusy()
{
    Globals& g = G();
    g.FileCommandRunning = true;
    g.OperationRunning = true;
}

FileCommandBusy::~FileCommandBusy()
{
    // Both flags must be cleared before the last call, which would otherwise return early and
    // leave the windows disabled.
    Globals& g = G();
    g.FileCommandRunning = false;
    g.OperationRunning = false;
    EnableEstimateWindows(true);
}

void ResetMarkerCursor()
{
    Globals& g = G();
    EstimateWindowBase* window = ActiveEstimateWindow();
    if (!window)
        return;
    // Cleared only once an active window is found; without one the mode stays set for a later
    // call.
    g.HighlighterActive = 0;
    sheet::SheetView* book = window->F1Book1(0);
    if (!book)
        return;
    if (g.DefaultSheetIcon)
        book->setMouseIcon(g.DefaultSheetIcon());
    book->setMousePointer(sheet::SheetView::CustomPointer);
    // The stored function is taken out of Globals before it runs, so it runs once and a nested
    // call finds nothing to restore.
    if (g.RestoreHighlighterSettings)
        std::exchange(g.RestoreHighlighterSettings, nullptr)(*book);
}

void AbandonTaskLink(EstimateWindowBase& window)
{
    window.LastLinkValue = 0;
    window.CurrentlyLinking = false;
    if (sheet::SheetView* book = window.F1Book1(0); book && G().DefaultSheetIcon)
        book->setMouseIcon(G().DefaultSheetIcon());
}

void SetGlobalPVIsWrong(bool flag)
{
    if (EstimateWindowBase* window = ActiveEstimateWindow())
        SetGlobalPVIsWrong(*window, flag);
}

void SetGlobalPVIsWrong(EstimateWindowBase& window, bool flag)
{
    // The two branches are not mirror images: true sets RedispatchPV, which false does not clear,
    // and false clears CannotCallRGenWithoutChecking, which true does not set.
    window.GlobalPVIsWrong = flag;
    window.NeedEnvirRefresh = flag;
    if (flag)
        window.RedispatchPV = true;
    else
        window.CannotCallRGenWithoutChecking = false;
    // Written only when it changes: every task row's selling prices depend on it.
    if (sheet::SheetView* book = window.F1Book1(0)) {
        sheet::Sheet& tasks = book->workbook().sheet(1);
        const sheet::Value mark = sheet::Value::number(flag ? -1 : 0);
        // A formula in the cell is replaced even when its result equals the mark, so that the cell
        // holds a plain -1 or 0.
        if (tasks.hasFormula(1, 13) || tasks.value(1, 13) != mark)
            tasks.setValue(1, 13, mark);
    }
    if (flag)
        window.FindOrDefault<PriceMarks>().PricesMarkedWrong();
}

bool IsManagementEnabled()
{
    const EstimateWindowBase* window = ActiveEstimateWindow();
    if (!window || !HasOwnManagementSettings(*window))
        return G().UseManagementDatabase;
    return window->GestionEnvirWord & 2;
}

QString GetManagementDatabasePath()
{
    const Globals& g = G();
    const EstimateWindowBase* window = ActiveEstimateWindow();
    // ManagementDisabled leads to the program-wide path even when the estimate has its own
    // settings.
    if (g.ManagementDisabled || !window || !HasOwnManagementSettings(*window))
        return g.ManagementDatabaseFile.trimmed();
    return window->TheEstimateManageDatabase.trimmed();
}

bool IsAutoRecordToManagement()
{
    const EstimateWindowBase* window = ActiveEstimateWindow();
    if (!window || !HasOwnManagementSettings(*window))
        return G().RecordToManagementOnSave;
    // Both bits are needed: with a word of 5 the estimate has its own settings and bit 4, but the
    // answer is false because bit 2 is missing.
    return (window->GestionEnvirWord & 2) && (window->GestionEnvirWord & 4);
}

int GetRecordToManagementMode()
{
    const EstimateWindowBase* window = ActiveEstimateWindow();
    int mode = 0;
    if (!window || !HasOwnManagementSettings(*window))
        mode = G().DefaultManagementRecordMode;
    else if ((window->GestionEnvirWord & 2) && (window->GestionEnvirWord & 4))
        mode = window->ManagementRecordMode;
    // A stored mode outside 0 to 2 counts as 0, so 3 or -1 gives 0. An estimate with its own
    // settings but without both bits also keeps the initial 0.
    return mode >= 0 && mode <= 2 ? mode : 0;
}

void ShowInsertXLGroupsInfo()
{
    ui::MsgBox(Text(3610), ui::vbInformation, Text(1266));
}

void ShowStructureLockedWarning()
{
    ui::MsgBox(Text(1437) + QStringLiteral("\n\n") + Text(6954), ui::vbExclamation, Text(6164));
}

void ShowOutsideFreeAreaWarning()
{
    ui::MsgBox(Text(3950) + QStringLiteral("\n\n") + Text(3737), ui::vbExclamation, QString());
}

void ShowStructureUpdateErrorMessage()
{
    ui::MsgBox(Text(4027), ui::vbCritical, QString());
}

void OpenTaskTextHook() {}

} // namespace startup
