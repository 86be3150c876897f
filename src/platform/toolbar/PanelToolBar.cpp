#include "PanelToolBar.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolButton>

#include <algorithm>

namespace toolbar {

namespace {

// What QToolBar::paintEvent draws of a docked tool bar, into `painter`.
void DrawPanel(QPainter& painter, QStyleOptionToolBar option, const QWidget& bar)
{
    QStyle* style = bar.style();
    style->drawControl(QStyle::CE_ToolBar, &option, &painter, &bar);
    option.rect = style->subElementRect(QStyle::SE_ToolBarHandle, &option, &bar);
    if (option.rect.isValid())
        style->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, &bar);
}

bool Opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// The panel painted into an image; null when the style leaves any of it see-through, for
// then only painting it in place gives the same pixels.
QImage PaintedPanel(const QStyleOptionToolBar& option, const QWidget& bar)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        DrawPanel(painter, option, bar);
    }
    return Opaque(image) ? image.convertToFormat(QImage::Format_RGB32) : QImage();
}

} // namespace

// A tool bar floating, or expanded to show the tools it has no room for, is painted by
// QToolBar itself (a window-coloured ground and a frame), as is one on a scaled screen.
bool PanelToolBar::expanded() const
{
    const auto* extension =
        findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    return isWindow() || (extension && extension->isChecked()) || devicePixelRatio() != 1;
}

PanelToolBar::PanelKey PanelToolBar::KeyOf(const QStyleOptionToolBar& o) const
{
    return {style(),
            o.rect.size(),
            int(o.state),
            int(o.direction),
            int(o.toolBarArea),
            int(o.positionOfLine),
            int(o.positionWithinLine),
            int(o.features),
            o.lineWidth,
            o.midLineWidth,
            o.palette.cacheKey()};
}

const QImage& PanelToolBar::panel(const QStyleOptionToolBar& option)
{
    const PanelKey key = KeyOf(option);
    const auto found = std::find_if(panels_.begin(), panels_.end(), [&](const Panel& p) { return p.key == key; });
    if (found != panels_.end()) {
        std::rotate(panels_.begin(), found, found + 1);
        return panels_.front().image;
    }
    // Two kept: a bar is painted disabled while the window is busy, then enabled again.
    constexpr std::size_t kKept = 2;
    if (panels_.size() == kKept)
        panels_.pop_back();
    panels_.insert(panels_.begin(), Panel{key, PaintedPanel(option, *this)});
    return panels_.front().image;
}

void PanelToolBar::paintEvent(QPaintEvent* event)
{
    if (expanded())
        return QToolBar::paintEvent(event);
    QStyleOptionToolBar option;
    initStyleOption(&option);
    const QImage& image = panel(option);
    QPainter painter(this);
    if (image.isNull())
        return DrawPanel(painter, option, *this);
    painter.drawImage(event->rect().topLeft(), image, event->rect());
}

} // namespace toolbar
