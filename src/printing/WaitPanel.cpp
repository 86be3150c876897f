/*
 * Drives the window's wait panel, with the panel's own background colour as the only record of its
 * state. ShowWaitPanel and RestWaitPanel leave it white, which lets the next
 * CoverWithRunningNotice act; the button colour set there then makes later calls return at once.
 * When the window has no such panel, these calls do nothing.
 */
#include "printing/WaitPanel.h"

#include "platform/ui/Twips.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QApplication>
#include <QLabel>

namespace reports {

namespace {

constexpr int WaitPanelStretchTwips = 400;

QColor ButtonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

void ColourWaitPanel(QLabel& panel, const QColor& colour)
{
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, colour);
    panel.setPalette(palette);
}

} // namespace

QLabel* WaitPanel(startup::EstimateWindowBase& window)
{
    return qobject_cast<QLabel*>(window.SSPanel5());
}

void ShowWaitPanel(startup::EstimateWindowBase& window, const QString& caption)
{
    if (QLabel* panel = WaitPanel(window)) {
        ColourWaitPanel(*panel, Qt::white);
        panel->setText(caption);
        panel->show();
        panel->raise();
        // Painted at once, without waiting for the event loop, which the caller may not return to
        // soon.
        panel->repaint();
    }
}

void RestWaitPanel(startup::EstimateWindowBase& window)
{
    if (QLabel* panel = WaitPanel(window)) {
        panel->hide();
        panel->setText(startup::Text(6525));
        ColourWaitPanel(*panel, Qt::white);
    }
}

void CoverWithRunningNotice(startup::EstimateWindowBase& window, const QString& notice)
{
    QLabel* panel = WaitPanel(window);
    if (!panel || panel->palette().color(QPalette::Window) == ButtonFace())
        return;
    panel->setText(notice);
    panel->setEnabled(true);
    ColourWaitPanel(*panel, ButtonFace());
    if (auto* estimate = dynamic_cast<QWidget*>(&window)) {
        estimate->setEnabled(true);
        // At 1440 twips to the inch, 400 twips are about 0.28 inch, by which the panel is taller
        // than the window.
        panel->setGeometry(0, 0, estimate->width(), estimate->height() + ui::TwipsToPixelsY(WaitPanelStretchTwips));
    }
    panel->repaint();
}

} // namespace reports
