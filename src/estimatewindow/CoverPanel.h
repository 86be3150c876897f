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
    // program's window to the front. The desktop gives no program the right to
    // raise another's window here, so the estimate's own window comes forward.
    void SSPanel5_Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// An outside program (configurator, report generator, site follow-up) was started and not seen to end.
bool OutsideProgramStarted();

} // namespace estimatewindow
