/*
 * Lets items be dragged within the list and passes each drop on as two indexes through the Dropped
 * callback, without moving any row itself.
 */
#include "estimate/columns/ShownColumnListView.h"

#include <QDropEvent>
#include <QMimeData>

namespace columns {

ShownColumnListView::ShownColumnListView(QWidget* parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

bool ShownColumnListView::IsOwnDrag(const QDropEvent& event) const
{
    const QObject* source = event.source();
    return (source == nullptr || source == this) && event.mimeData() &&
           event.mimeData()->hasFormat(mimeTypes().constFirst());
}

void ShownColumnListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (IsOwnDrag(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ShownColumnListView::dragMoveEvent(QDragMoveEvent* event)
{
    // Every point of the list gets the same answer here; whether the target is valid is left to
    // the receiver of the drop.
    if (IsOwnDrag(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ShownColumnListView::dropEvent(QDropEvent* event)
{
    // The list is rebuilt from the work copies: the view itself moves nothing.
    event->setDropAction(Qt::IgnoreAction);
    // Accepted with IgnoreAction, so the drag does not end as a move and the view does not remove
    // the dragged row.
    event->accept();
    if (!IsOwnDrag(*event) || !Dropped)
        return;
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // Without a current item the dragged index is -1, which DropOnShownList refuses.
    const int dragged = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    Dropped(dragged, target ? indexOfTopLevelItem(target) : -1);
}

} // namespace columns
