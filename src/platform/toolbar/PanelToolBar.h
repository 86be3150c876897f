// A tool bar that keeps its painted panel.
#pragma once

#include <QImage>
#include <QToolBar>

#include <tuple>
#include <vector>

class QStyle;
class QStyleOptionToolBar;

namespace toolbar {

// A QToolBar whose panel (the style's tool bar background and handle) is painted once
// into an image and copied while nothing the style is told of changes. The style draws
// the panel's long edges a pixel at a time, which Qt's painting cuts into pieces for
// other threads; a copy is one blit.
class PanelToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style is told when it paints the panel, and the style.
    using PanelKey = std::tuple<const QStyle*, QSize, int, int, int, int, int, int, int, int, qint64>;

    PanelKey KeyOf(const QStyleOptionToolBar& option) const;
    bool expanded() const;
    // The panel drawn with `option`, painted unless kept; null when it is painted in place.
    const QImage& panel(const QStyleOptionToolBar& option);

    struct Panel {
        PanelKey key;
        QImage image;
    };
    std::vector<Panel> panels_; // the latest first
};

} // namespace toolbar
