// The article sheet as the start of a drag: its pointers while the mouse
// moves, and the drag of the selection that a drop target hands back through
// startup::DragSourceWindow.
#include "articles/ListArtMatrix.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"

#include <QCursor>
#include <QDrag>
#include <QLabel>
#include <QTimer>

#include <cstdlib>

namespace articles {

namespace {

constexpr int LongPressTolerance = 50;    // twips the pointer may stray from a long press
constexpr int HeaderZone = 510;           // twips at the top of the sheet
constexpr int ReducedHeaderZone = 255;    // in the reduced window
constexpr int SelectionColumnWidth = 180; // twips from the sheet's left edge
constexpr int PriceBoxGap = 90;           // twips between the pointer and the price box

} // namespace

void ListArtMatrix::F1BookART_MouseMove(int button, int /*shift*/, int x, int y)
{
    ReinitTimer10();
    if (Timer7->isActive() &&
        (std::abs(x - pressedAt_.x()) >= LongPressTolerance || std::abs(y - pressedAt_.y()) >= LongPressTolerance)) {
        Timer7->stop();
        pressedRow_ = 0;
    }
    if (SharedModeEdit == ReducedMode)
        ShowPickPrice(x, y);
    Qt::CursorShape pointer = Qt::ArrowCursor;
    if (y >= (SharedModeEdit == ReducedMode ? ReducedHeaderZone : HeaderZone)) {
        int row = 0, col = 0;
        F1BookART->TwipsToRC(x, y, row, col);
        if (row >= 1 && row <= int(list_.rows().size())) {
            const bool selected = selection_.find(list_.rows()[std::size_t(row - 1)].bookmark) >= 0;
            if (x <= SelectionColumnWidth)
                pointer = selected ? Qt::PointingHandCursor : Qt::UpArrowCursor;
            else if (selected)
                pointer = Qt::OpenHandCursor;
        }
    }
    if (SharedModeEdit == EditMode) {
        F1BookART->setMousePointer(0); // the sheet's own pointers
        return;
    }
    F1BookART->setMouseIcon(QCursor(pointer));
    F1BookART->setMousePointer(sheet::SheetView::CustomPointer);
    if (button != sheet::SheetView::LeftButton || dragging_ || MyID < 0)
        return;
    // The drag starts at once: the drop target decides what the articles become.
    Timer7->stop();
    dragging_ = true;
    auto* drag = new QDrag(F1BookART);
    drag->setMimeData(startup::MakeWindowDragData({startup::DragSourceKind::ArticleSheet, MyID}));
    if (ExecDrag)
        ExecDrag(*drag);
    else
        drag->exec(Qt::CopyAction);
    drag->deleteLater();
    dragging_ = false;
    F1BookART->setMouseIcon(QCursor(Qt::ArrowCursor));
}

// The reduced window: over its current row the net price follows the pointer,
// on its right in the left half of the window and on its left in the right half.
void ListArtMatrix::ShowPickPrice(int x, int y)
{
    int row = 0, col = 0;
    F1BookART->TwipsToRC(x, y, row, col);
    if (row < 1 || row != F1BookART->Row() || row > int(list_.rows().size())) {
        Text2->hide();
        return;
    }
    Text2->setText(ShowTotal[2]->text());
    Text2->adjustSize();
    const QPoint pointer = F1BookART->pos() + QPoint(ui::TwipsToPixelsX(x), ui::TwipsToPixelsY(y));
    const int gap = ui::TwipsToPixelsX(PriceBoxGap);
    const bool rightHalf = F1BookART->mapTo(this, pointer - F1BookART->pos()).x() > width() / 2;
    Text2->move(rightHalf ? pointer.x() - gap - Text2->width() : pointer.x() + gap, pointer.y());
    Text2->show();
    Text2->raise();
    Timer1->start();
}

} // namespace articles
