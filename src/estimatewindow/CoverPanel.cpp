#include "estimatewindow/CoverPanel.h"

#include "attachments/ConfiguratorLaunch.h"
#include "platform/desktop/WindowActivation.h"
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

namespace {

// The outside program (configurator, report generator, site follow-up)
// started and not seen to end, the configurator first; 0 when none.
qint64 OutsideProgramTaskId()
{
    const qint64 configurator = attachments::Exchange().OutsideProgramTaskId;
    return configurator > 0 ? configurator : std::max<qint64>(reports::G().OutsideProgramTaskId, 0);
}

} // namespace

void CoverPanel::SSPanel5_Click()
{
    // Errors (the program has ended, a desktop that refuses) are ignored.
    if (const qint64 taskId = OutsideProgramTaskId(); taskId > 0)
        desktop::ActivateProgramWindow(taskId);
}

void CoverPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        SSPanel5_Click();
}

} // namespace estimatewindow
