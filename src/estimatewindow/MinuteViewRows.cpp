// Which minute rows show: the run marks of the rows-in-columns display and the
// Screen menu's command that shows every minute again; whether the selected rows
// lie within a group; the Help menu, forwarded.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/minute/MinuteCompanionMarks.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatefile/EstimateFileTools.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QLabel>

#include <exception>
#include <optional>

namespace estimatewindow {

using detail::Quietly;
using startup::G;
using startup::Text;

namespace {

constexpr int MarkingRowsStatus = 5128;
constexpr qint16 ShowAllMinutesItem = 11;
constexpr double ShallowestGroupLevel = 1;
constexpr double DeepestHeadingLevel = 8;

// The level a row shows in the group-structure column; nothing when the cell holds a text or an error.
std::optional<double> ShownGroupLevel(const sheet::Sheet& sheet, int row, int column)
{
    const sheet::Value value = sheet.value(row, column);
    if (value.isText() || value.isError())
        return std::nullopt;
    return sheet.number(row, column);
}

} // namespace

// Writes the run marks into the stored lines through MarkCompanionLines; it does not lay the sheet
// out itself. Without rows shown in columns there is nothing to mark.
void MinuteViewPart::DefineIfRowsShouldBeShown(bool onlyThisMinute)
{
    if (!session_.Minute.Map.ThereAreRowInColsShown)
        return;
    const QString task =
        onlyThisMinute ? G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text() : QString();
    // An empty task stands for the whole estimate below, so a blank key must stop here, or a call
    // meant for one minute would mark them all.
    if (onlyThisMinute && task.trimmed().isEmpty())
        return;
    // Status text and pointer are read before the marking changes them, and put back after the
    // inner block, once the temporary status object has been destroyed.
    const QString keptStatus = estimatefile::StatusPanelText();
    const ui::MousePointer keptPointer = ui::CurrentMousePointer();
    {
        estimatefile::StatusText status(Text(MarkingRowsStatus));
        startup::EnableEstimateWindows(false);
        QByteArray bookmark;
        Quietly([&] { bookmark = session_.Minute.TableRecordset.Bookmark(); });
        // One transaction: fast over a whole estimate, and a failure leaves the lines as they were.
        Quietly([&] {
            session_.MyWorkspace.BeginTrans();
            try {
                minute::MarkCompanionLines(session_.WPRObject, session_.Minute.Map, task);
            } catch (const std::exception&) {
                // The rollback comes before the rethrow so that no transaction stays open; the
                // rethrow also skips the commit.
                session_.MyWorkspace.Rollback();
                throw;
            }
            session_.MyWorkspace.CommitTrans();
        });
        Quietly([&] { session_.Minute.TableRecordset.setBookmark(bookmark); });
        // The windows stay disabled while a larger operation runs or the estimate is not yet
        // loaded.
        if (!G().OperationRunning && session_.EstimateLoaded)
            startup::EnableEstimateWindows(true);
    }
    estimatefile::ShowStatusPanel(keptStatus);
    ui::SetMousePointer(keptPointer);
}

// Works from the levels shown in the group-structure column when the map has one, else from the
// flags stored with each line. The first row that fails settles the answer.
bool MinuteViewPart::RowIsOnAGroup()
{
    if (InNomenclatureView())
        return false;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // Only the first area of a multiple selection is looked at.
    const sheet::Range area = sheet.selection().areas.front();
    const bool range = area.row1 != area.row2;
    // A selection of rows 5 to 9 is checked from 5 to 9; within a single row, the active cell's
    // row is both first and last.
    const int first = range ? area.row1 : sheet.activeCell().row;
    const int last = range ? area.row2 : first;
    const int levelColumn = session_.Minute.Map.SHAREDColGroupStructure;
    if (levelColumn < 1) {
        for (int row = first; row <= last; ++row) {
            // The sheet supplies only the key and line number; the mark itself is read from the
            // table, and one line without it refuses the whole selection.
            const QVariant flags = minute::ReadMinuteLineField(session_.Minute.TableRecordset,
                                                               sheet.text(row, minute::TaskKeyColumn),
                                                               int(sheet.number(row, minute::LineNumberSheetColumn)),
                                                               minute::SlotFreeField);
            if (minute::FreeFieldFlags(flags).at(minute::GroupMarkFlag) != minute::GroupMemberMark)
                return false;
        }
        return true;
    }
    const std::optional<double> level = ShownGroupLevel(sheet, first, levelColumn);
    // A text or an error in the first row's level cell is accepted for a single row but refuses a
    // selection of several.
    if (!level)
        return !range;
    if (*level < ShallowestGroupLevel || *level > DeepestHeadingLevel)
        return false;
    // Each row is compared with the first one, not with its neighbour: levels 2, 4, 3 pass, while
    // 2, 3, 1 fail at the third row because 1 is shallower than 2.
    for (int row = first + 1; row <= last; ++row) {
        const std::optional<double> below = ShownGroupLevel(sheet, row, levelColumn);
        if (!below || *below < *level)
            return false;
    }
    return true;
}

void MinuteViewPart::MMnuHelpItem_Click(qint16 index)
{
    if (view_->isEditing())
        view_->abandonEdit();
    // The main window's handler may be unset; the item then does no more than cancel the cell
    // edit.
    if (G().MainHelpMenu)
        G().MainHelpMenu(index);
}

void MinuteViewPart::MmnuScreenItem_Click(qint16 index)
{
    if (view_->isEditing())
        view_->abandonEdit();
    Frame().SetWindowBusy(true);
    view_->setEnabled(false);
    if (index == ShowAllMinutesItem)
        ShowAllMinutes();
    Frame().SetWindowBusy(false);
    view_->setEnabled(true);
    // Focus is given back last, since a disabled widget cannot take it.
    GiveFocusTOActiveControl();
}

// The sheet laid out again on every minute; its tool is spent.
void MinuteViewPart::ShowAllMinutes()
{
    Frame().MText2()->hide();
    // Without a main tool bar the tool is passed over, but the sheet is still laid out.
    if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel()) {
        bar->setRedraw(false);
        // MenusReady is down while the tool changes, and redrawing resumes after it is up again,
        // so the bar is drawn with the final state.
        G().MenusReady = false;
        if (toolbar::Tool* tool = bar->tool(QStringLiteral("ID_Affichertouteslesminutes"))) {
            tool->setVisible(false);
            tool->setEnabled(false);
            tool->setState(1);
        }
        G().MenusReady = true;
        bar->setRedraw(true);
    }
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // Read before the layout, which may move them. They are row and column numbers, not line keys.
    const int top = sheet.topRow();
    const int left = sheet.leftCol();
    const sheet::CellRef active = sheet.activeCell();
    BindToODBC(false);
    sheet.setTopLeft(top, left);
    sheet.setActiveCell(active.row, active.col);
    // Comes after the scroll position is restored, as the active cell may lie outside that part of
    // the sheet.
    view_->ShowActiveCell();
}

} // namespace estimatewindow
