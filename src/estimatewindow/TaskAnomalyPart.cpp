/*
 * Finds the next task that fails one of the chosen checks and takes the user to it. The dialog
 * command starts the search once confirmed, and the search can also be called directly. It turns
 * the cursor's row into a task position, gathers the facts of the tasks from the records and the
 * tree, and leaves the choice to bordereau::FindTaskAnomaly. The position found is turned back
 * into a row of the sheet on show, task sheet or bordereau, by way of the row numbers that the two
 * sheets keep of each other.
 */
#include "estimatewindow/TaskAnomalyPart.h"

#include "database/DirectoryFiles.h"
#include "estimate/bordereau/AnomalySearch.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QTreeWidgetItem>

namespace estimatewindow {

using namespace detail;
using startup::G;
using startup::Text;

namespace {

constexpr int NoAnomalyText = 1164;
constexpr int TaskKeyColumn = 10;   // column J: the task key, or "NODE" on a bordereau node row
constexpr int TaskRowColumn = 12;   // column L: the row of the same task on the other sheet
constexpr int FirstHeadingRows = 2; // the bordereau's walk up stops above them
const QString NodeMark = QStringLiteral("NODE");

} // namespace

int TaskAnomalyPart::StartPosition() const
{
    sheet::Workbook& book = *session_.Workbooks[0];
    sheet::SheetView* view = session_.Window->F1Book1(0);
    int row = view ? view->Row() : 0;
    // On the task sheet the position is the row less TaskSheetFirstRow; rows above the first task
    // count as 0.
    if (book.currentSheet() == EstimateTaskSheet)
        return std::max(0, row - tasks::TaskSheetFirstRow);
    const sheet::Sheet& bordereau = book.sheet(EstimateBordereauSheet);
    // A bordereau row may be a detail of the task above it, so the walk climbs to the nearest row
    // with a full-length key or the node mark. Column L there gives the row in the task sheet,
    // from which the position follows.
    for (; row > FirstHeadingRows; --row) {
        const QString key = bordereau.text(row, TaskKeyColumn);
        if (key.size() == minute::TaskKeyLength || key == NodeMark)
            return std::max(0, int(bordereau.number(row, TaskRowColumn)) - tasks::TaskSheetFirstRow);
    }
    return 0;
}

void TaskAnomalyPart::FindNextTaskAnomaly()
{
    const int start = StartPosition();
    // The estimate windows stay disabled during the search and its message; both ways out enable
    // them again before giving the focus back.
    startup::EnableEstimateWindows(false);
    G().DialogReply.clear();
    std::vector<bordereau::TaskCheckFacts> tasks;
    const auto& items = session_.items_;
    Quietly([&] {
        dao::Recordset r = session_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT WPRPosOnScreen, WPRIsAnOption, WPRQuantity, WPRUnit, WPRThirdLines FROM WordProc "
                           "WHERE WPRPosOnScreen > 0 ORDER BY WPRPosOnScreen"),
            {}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext()) {
            bordereau::TaskCheckFacts task;
            task.position = r(0).Value().toInt();
            if (task.position >= int(items.size()))
                continue; // buffer records stand beyond the tree
            const QTreeWidgetItem* node = items[std::size_t(task.position)];
            // An empty tree entry counts as a task without sub-tasks.
            task.hasSubTasks = node && node->childCount() > 0;
            task.option = qint16(r(1).Value().toInt());
            // A null quantity is not converted, so the field keeps its initial value instead of
            // one read from the record.
            if (!r(2).Value().isNull())
                task.quantity = r(2).Value().toDouble();
            task.unit = r(3).Value().toString();
            task.thirdLines = r(4).Value().toString();
            tasks.push_back(task);
        }
    });
    const std::optional<bordereau::TaskAnomaly> found =
        bordereau::FindTaskAnomaly(tasks, start, bordereau::AnomalySearch().BordereauAnomalySearchFlags);
    if (!found) {
        ui::MsgBox(Text(NoAnomalyText), ui::vbInformation);
        startup::EnableEstimateWindows(true);
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    sheet::Workbook& book = *session_.Workbooks[0];
    const int taskRow = found->position + tasks::TaskSheetFirstRow;
    // The task sheet needs just the offset; for the bordereau, column L of the task's row names
    // the row to go to.
    const int row = book.currentSheet() == EstimateTaskSheet
                        ? taskRow
                        : int(book.sheet(EstimateTaskSheet).number(taskRow, TaskRowColumn));
    // A task with no row in the bordereau leaves the cursor where it is, but its message is still
    // shown.
    if (sheet::SheetView* view = session_.Window->F1Book1(0); view && row > 0) {
        Quietly([&] { view->setRow(row); });
        view->ShowActiveCell();
    }
    ui::MsgBox(Text(found->messageText), ui::vbExclamation, QString());
    G().DialogReply.clear();
    startup::EnableEstimateWindows(true);
    session_.Window->GiveFocusTOActiveControl();
}

void TaskAnomalyPart::TroublesBordereau()
{
    // Emptied before the dialog so that an \"OK\" left by an earlier one cannot start the search.
    G().DialogReply.clear();
    bordereau::TroubleBordereau dialog(frame_);
    database::RunModal(dialog);
    // The search runs after the modal dialog has returned, and any reply other than OK, in
    // whatever case, skips it.
    if (G().DialogReply.compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0)
        FindNextTaskAnomaly();
    G().DialogReply.clear();
    session_.Window->GiveFocusTOActiveControl();
}

} // namespace estimatewindow
