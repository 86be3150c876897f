// The cover panel of the estimate window: a caption over the window while a
// view is prepared, a structure change runs or an outside program works for
// the estimate.
#pragma once

#include <QLabel>

namespace estimatewindow {

class CoverPanel : public QLabel {
public:
    explicit CoverPanel(QWidget* parent);

    // While an outside program works for the estimate, a click brings the
    // program's window to the front.
    void SSPanel5_Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace estimatewindow
