// Which minute rows show: the run marks of the rows-in-columns display and the
// Screen menu's command that shows every minute again; the Help menu, forwarded.
#include "estimatewindow/Poste.h"

#include "estimate/minute/MinuteCompanionMarks.h"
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

void Poste::DefineIfRowsShouldBeShown(bool onlyThisMinute)
{
    if (!Minute.Map.ThereAreRowInColsShown)
        return;
    const QString task = onlyThisMinute ? G().Estimates.MinuteTaskKeys[std::size_t(QuotationID)].text() : QString();
    if (onlyThisMinute && task.trimmed().isEmpty())
        return;
    const QString keptStatus = estimatefile::StatusPanelText();
    const ui::MousePointer keptPointer = ui::CurrentMousePointer();
    {
        estimatefile::StatusText status(Text(MarkingRowsStatus));
        startup::EnableEstimateWindows(false);
        QByteArray bookmark;
        Quietly([&] { bookmark = Minute.TableRecordset.Bookmark(); });
        // One transaction: fast over a whole estimate, and a failure leaves the lines as they were.
        Quietly([&] {
            MyWorkspace.BeginTrans();
            try {
                minute::MarkCompanionLines(WPRObject, Minute.Map, task);
            } catch (const std::exception&) {
                MyWorkspace.Rollback();
                throw;
            }
            MyWorkspace.CommitTrans();
        });
        Quietly([&] { Minute.TableRecordset.setBookmark(bookmark); });
        if (!G().OperationRunning && EstimateLoaded)
            startup::EnableEstimateWindows(true);
    }
    estimatefile::ShowStatusPanel(keptStatus);
    ui::SetMousePointer(keptPointer);
}

void Poste::MMnuHelpItem_Click(qint16 index)
{
    if (views_[2]->isEditing())
        views_[2]->abandonEdit();
    if (G().MainHelpMenu)
        G().MainHelpMenu(index);
}

void Poste::MmnuScreenItem_Click(qint16 index)
{
    if (views_[2]->isEditing())
        views_[2]->abandonEdit();
    SetWindowBusy(true);
    views_[2]->setEnabled(false);
    if (index == ShowAllMinutesItem)
        ShowAllMinutes();
    SetWindowBusy(false);
    views_[2]->setEnabled(true);
    GiveFocusTOActiveControl();
}

// The sheet laid out again on every minute; its tool is spent.
void Poste::ShowAllMinutes()
{
    mText2_->hide();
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
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const int top = sheet.topRow();
    const int left = sheet.leftCol();
    const sheet::CellRef active = sheet.activeCell();
    BindToODBC(false);
    sheet.setTopLeft(top, left);
    sheet.setActiveCell(active.row, active.col);
    views_[2]->ShowActiveCell();
}

} // namespace estimatewindow
