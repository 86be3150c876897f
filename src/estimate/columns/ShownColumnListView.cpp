#include "estimate/columns/ShownColumnListView.h"

#include <QDropEvent>

namespace columns {

ShownColumnListView::ShownColumnListView(QWidget* parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

void ShownColumnListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ShownColumnListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ShownColumnListView::dropEvent(QDropEvent* event)
{
    // The list is rebuilt from the work copies: the view itself moves nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (event->source() != this || !Dropped)
        return;
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    const int dragged = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    Dropped(dragged, target ? indexOfTopLevelItem(target) : -1);
}

} // namespace columns
