/*
 * Routes opening and key presses to a stored callback, bypassing QComboBox's own handling.
 */
#include "platform/ui/ChooserCombo.h"

#include <QKeyEvent>

namespace ui {

ChooserCombo::ChooserCombo(std::function<void()> choose, QWidget* parent)
    : QComboBox(parent), choose_(std::move(choose))
{
}

void ChooserCombo::showPopup()
{
    choose_();
}

void ChooserCombo::keyPressEvent(QKeyEvent* event)
{
    // Qt offers an ignored key event to the parent widget.
    if (event->key() == Qt::Key_Escape)
        event->ignore();
    else
        choose_();
}

} // namespace ui
