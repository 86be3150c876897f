/*
 * Shows a list of codes over a cell and reports the outcome through two signals, Picked with the
 * item's text or Closed without a pick. Clicks and the confirming keys meet in pickCurrent, so
 * they behave alike. The free functions cut codes out of item and cell texts, find the entry to
 * highlight and size the list.
 */
#include "estimate/minute/MinutePickerList.h"

#include "platform/ui/Ui.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace minute {

namespace {

constexpr int TwipsPerEntry = 190;
constexpr int LowestListHeight = 380;
constexpr int HighestListHeight = 1500;

} // namespace

// The zeros guarantee a full-length code even for an empty text, which gives "00" or "000". With
// two digits, "07 Paint" gives "07"; with names first, "Paint [07]" is cut to "07]" and then to
// "07".
QString PickedCode(const QString& item, bool userList, bool nameFirst)
{
    const QString text = item.trimmed();
    const int digits = userList ? 3 : 2;
    const QString zeros(digits, QLatin1Char('0'));
    if (!nameFirst)
        return (text + zeros).left(digits);
    // "name [07]": the digits before the closing bracket.
    return (zeros + text).right(digits + 1).left(digits);
}

int PreselectedEntry(const QStringList& entries, const QString& cellText, bool userList, bool nameFirst, int limit)
{
    const QString code = PickedCode(cellText, userList, nameFirst);
    bool isNumber = false;
    // toInt() returns 0 for text that is not a number, so an empty cell, code "00" and plain words
    // all end here.
    if (code.toInt(&isNumber) <= 0 || !isNumber)
        return -1;
    const int count = std::min(limit, int(entries.size()));
    for (int i = 0; i < count; ++i)
        if (PickedCode(entries[i], userList, nameFirst) == code)
            return i;
    return -1;
}

int PickerListHeight(int count)
{
    // One entry gives 380, five give 1140, and seven would give 1520 and are held at 1500.
    return std::clamp(TwipsPerEntry * (count + 1), LowestListHeight, HighestListHeight);
}

MinutePickerList::MinutePickerList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::Box);
    hide();
    connect(this, &QListWidget::itemClicked, this, [this] { pickCurrent(); });
}

void MinutePickerList::pickCurrent()
{
    // Without a current item the list still answers, with Closed, so the receiver is not left
    // waiting for a signal.
    if (QListWidgetItem* item = currentItem())
        Q_EMIT Picked(item->text());
    else
        Q_EMIT Closed();
}

void MinutePickerList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: QListWidget::keyPressEvent(event); return;
    case Qt::Key_Escape: Q_EMIT Closed(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: pickCurrent(); return;
    // Other keys are not passed to QListWidget, which would otherwise use typed letters to search
    // the items.
    default: ui::Beep(); return;
    }
}

void MinutePickerList::mousePressEvent(QMouseEvent* event)
{
    // The base class does not see the right button, so the highlighted item stays the same.
    if (event->button() == Qt::RightButton) {
        Q_EMIT Closed();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void MinutePickerList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // Once the list is hidden, a loss of focus sends no further Closed.
    if (isVisible())
        Q_EMIT Closed();
}

} // namespace minute
