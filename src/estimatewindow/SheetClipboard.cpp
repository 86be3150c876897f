// Cut, copy and paste of the estimate workbook: cells of the bordereau, one value of the
// task sheet replayed as typed, and a defined name pasted into the bordereau.
#include "estimatewindow/SheetLayoutPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/sheet/BordereauClipboard.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/PasteName.h"
#include "startup/Globals.h"
#include "startup/WindowServices.h"

#include <QLineEdit>
#include <QScopedValueRollback>

namespace estimatewindow {

using detail::Quietly;
using startup::Text;

namespace {

constexpr int CopyOwnerColumn = 41;
constexpr int PastedUnitColumn = 3;

// The columns of the task sheet whose value copy and paste carry: texts, numbers, neither.
enum class TaskValueKind { None, Text, Number };

// Columns 1 to 3 and 41 carry text; 4, 5, 7 and 42 to 46 carry numbers. Column 6, for example,
// gives None, which copy and paste both answer with a message.
TaskValueKind TaskValueKindOf(int col)
{
    if (col == 1 || col == 2 || col == 3 || col == CopyOwnerColumn)
        return TaskValueKind::Text;
    if (col == 4 || col == 5 || col == 7 || (col >= 42 && col <= 46))
        return TaskValueKind::Number;
    return TaskValueKind::None;
}

// A number as the user types it: the program's decimal separator, no grouping.
QString TypedNumber(double value)
{
    // Fifteen significant digits drop binary noise, so 0.1 + 0.2 is written 0.3. The conversion
    // writes a point whatever the locale; with a comma as separator 1234.5 becomes 1234,5.
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

} // namespace

// Bundles what cut and paste both need and is built anew for each command, so it starts from the
// limits and options of that moment. Two of its callbacks hold this object, so the context must
// not outlive it.
sheetcommands::BordereauClipboardContext SheetLayoutPart::BordereauClipboard()
{
    return {EstimateBook(),
            {session_.MaxiTotalLine, session_.Options.FreeBottomLines},
            session_.SetRowManual,
            session_.Options.GlobalInterligne,
            session_.RunningRecall,
            [this](int row) {
                // A fixed marker is passed here, where ShowDepthStyles passes the row's own key.
                QString bookmark = QStringLiteral("XXXCHECKXXX");
                session_.Window->FindOrDefault<startup::TaskRecordsService>().X_RecInWPRMemo(row, bookmark);
            },
            [this](const QString& unit, int row) {
                // Stored as the typed unit it stands for, then shown as the store leaves it.
                const QScopedValueRollback<bool> typed(session_.RunningRecall, false);
                // The store works on these two locals: a cancel other than 0 leaves the cell as it
                // is, otherwise the text is written back to column 3.
                QString text = unit;
                int cancel = 0;
                bordereau::StoreTypedTaskValue(Window(), text, cancel, row);
                if (cancel == 0)
                    Quietly([&] { EstimateBook().sheet(2).setEntry(row, PastedUnitColumn, text); });
            },
            [](QDialog& dialog) { database::RunModal(dialog); }};
}

void SheetLayoutPart::CopyMnu_Click()
{
    sheetcommands::C_Copy(EstimateBook());
}

void SheetLayoutPart::CutMnu_Click()
{
    sheetcommands::BordereauClipboardContext context = BordereauClipboard();
    sheetcommands::C_Cut(context);
    Window().SetNeedToSave();
}

void SheetLayoutPart::PasteMnu_Click()
{
    sheetcommands::BordereauClipboardContext context = BordereauClipboard();
    sheetcommands::C_Paste(context);
    Window().SetNeedToSave();
}

// Fills one of the two copied values and empties the other, so the pair also tells the kind. A
// text copied from column 2 leaves the number at 0, and a paste into column 4 is then refused. A
// column of neither kind keeps the earlier copy.
void SheetLayoutPart::CopyAValueIn1()
{
    const sheet::Sheet& tasks = EstimateBook().sheet(1);
    const sheet::CellRef active = tasks.activeCell();
    switch (TaskValueKindOf(active.col)) {
    case TaskValueKind::Text:
        CopiedTaskText = tasks.text(active.row, active.col);
        CopiedTaskNumber = 0;
        break;
    case TaskValueKind::Number:
        CopiedTaskNumber = tasks.number(active.row, active.col);
        CopiedTaskText.clear();
        break;
    case TaskValueKind::None: ui::MsgBox(Text(3395), ui::vbExclamation, QString()); break;
    }
    Window().GiveFocusTOActiveControl();
}

void SheetLayoutPart::PasteAValueIn1()
{
    sheet::Workbook& book = EstimateBook();
    sheet::Sheet& tasks = book.sheet(1);
    // Kept before the entry is replayed, because editing and the reading after it may move the
    // selection.
    const QString selection = tasks.selectionText();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    const sheet::CellRef active = tasks.activeCell();
    const TaskValueKind kind = TaskValueKindOf(active.col);
    QString entry;
    // Each refusal leaves the entry empty, and that alone decides below whether anything is typed.
    // Empty text or 0 stands for nothing copied of the kind the column takes.
    if (kind == TaskValueKind::None)
        ui::MsgBox(Text(3379), ui::vbExclamation);
    else if (kind == TaskValueKind::Text ? CopiedTaskText.isEmpty() : CopiedTaskNumber == 0)
        ui::MsgBox(Text(5256), ui::vbExclamation);
    else if (active.col == CopyOwnerColumn && tasks.format(active.row, active.col).locked)
        ui::MsgBox(Text(3163), ui::vbExclamation);
    else
        entry = kind == TaskValueKind::Text ? CopiedTaskText : TypedNumber(CopiedTaskNumber);
    if (!entry.isEmpty()) {
        ReplayTypedEntry(entry);
        session_.Window->FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
        Quietly([&] { tasks.setSelectionText(selection); });
    }
    // Puts back the state found on entry, so a caller that had switched repainting off keeps it
    // off.
    book.setRepaint(repaint);
    Window().SetNeedToSave();
    Window().GiveFocusTOActiveControl();
}

// Typing through the editor, rather than writing the cell, is what makes the sheet's edit events
// run.
void SheetLayoutPart::ReplayTypedEntry(const QString& entry)
{
    // The sheet's own edit events check and store it as if it were typed.
    sheet::SheetView& view = *views_[0];
    // A cell that does not open for editing ends the paste here, with nothing entered.
    if (!view.beginEdit(true, true, false))
        return;
    view.cellEditor()->setText(entry);
    // A refused entry would otherwise leave the editor open on the cell.
    if (!view.finishEdit())
        view.abandonEdit();
}

void SheetLayoutPart::BpasteNameMnu_Click()
{
    Window().SetNeedToSave();
    Environ().NeedAnEnvironRefresh(true);
    // Both tests are needed: the active cell must lie in the free area, and a cell there may still
    // be locked.
    if (InFreeArea() != sheetcommands::InsideFreeArea) {
        ui::MsgBox(Text(1418), ui::vbExclamation);
        return;
    }
    // The name goes into the active cell.
    const sheet::Sheet& bill = EstimateBook().sheet(2);
    if (bill.format(bill.activeCell().row, bill.activeCell().col).locked) {
        ui::MsgBox(Text(1369), ui::vbExclamation);
        return;
    }
    startup::Globals& g = startup::G();
    // The dialog's parameters travel through globals, so they are set just before it runs and
    // emptied afterwards, to leave nothing for the next dialog that reads them.
    g.DialogParam4 = QStringLiteral("INBORDEREAU");
    g.DialogParam5.clear();
    g.DialogParam6.clear();
    Quietly([&] {
        sheetcommands::PasteName dialog(EnvironWorkbook(), EstimateBook(), [this] { Window().SetNeedToSave(); });
        database::RunModal(dialog);
    });
    g.DialogParam4.clear();
    g.DialogParam5.clear();
    g.DialogParam6.clear();
}

} // namespace estimatewindow
