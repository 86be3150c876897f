// Which minute rows show: the run marks of the rows-in-columns display and the
// Screen menu's command that shows every minute again; the Help menu, forwarded.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/minute/MinuteCompanionMarks.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatefile/EstimateFileTools.h"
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

namespace estimatewindow {

using detail::Quietly;
using startup::G;
using startup::Text;

namespace {

constexpr int MarkingRowsStatus = 5128;
constexpr qint16 ShowAllMinutesItem = 11;

} // namespace

void MinuteViewPart::DefineIfRowsShouldBeShown(bool onlyThisMinute)
{
    if (!session_.Minute.Map.ThereAreRowInColsShown)
        return;
    const QString task =
        onlyThisMinute ? G().Estimates.MinuteTaskKeys[std::size_t(session_.Window->QuotationID)].text() : QString();
    if (onlyThisMinute && task.trimmed().isEmpty())
        return;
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
                session_.MyWorkspace.Rollback();
                throw;
            }
            session_.MyWorkspace.CommitTrans();
        });
        Quietly([&] { session_.Minute.TableRecordset.setBookmark(bookmark); });
        if (!G().OperationRunning && session_.EstimateLoaded)
            startup::EnableEstimateWindows(true);
    }
    estimatefile::ShowStatusPanel(keptStatus);
    ui::SetMousePointer(keptPointer);
}

void MinuteViewPart::MMnuHelpItem_Click(qint16 index)
{
    if (view_->isEditing())
        view_->abandonEdit();
    if (G().MainHelpMenu)
        G().MainHelpMenu(index);
}

void MinuteViewPart::MmnuScreenItem_Click(qint16 index)
{
    if (view_->isEditing())
        view_->abandonEdit();
    host_.SetWindowBusy(true);
    view_->setEnabled(false);
    if (index == ShowAllMinutesItem)
        ShowAllMinutes();
    host_.SetWindowBusy(false);
    view_->setEnabled(true);
    GiveFocusTOActiveControl();
}

// The sheet laid out again on every minute; its tool is spent.
void MinuteViewPart::ShowAllMinutes()
{
    host_.MText2()->hide();
    if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel()) {
        bar->setRedraw(false);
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
    const int top = sheet.topRow();
    const int left = sheet.leftCol();
    const sheet::CellRef active = sheet.activeCell();
    BindToODBC(false);
    sheet.setTopLeft(top, left);
    sheet.setActiveCell(active.row, active.col);
    view_->ShowActiveCell();
}

} // namespace estimatewindow
