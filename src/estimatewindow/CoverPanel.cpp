#include "estimatewindow/CoverPanel.h"

#include "attachments/ConfiguratorLaunch.h"
#include "printing/PrintingGlobals.h"

#include <QMouseEvent>

namespace estimatewindow {

CoverPanel::CoverPanel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
}

bool OutsideProgramStarted()
{
    return attachments::Exchange().OutsideProgramTaskId > 0 || reports::G().OutsideProgramTaskId > 0;
}

void CoverPanel::SSPanel5_Click()
{
    if (!OutsideProgramStarted())
        return;
    QWidget* top = window();
    top->raise();
    top->activateWindow();
}

void CoverPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        SSPanel5_Click();
}

} // namespace estimatewindow
