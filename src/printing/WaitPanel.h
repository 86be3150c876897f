// The panel SSPanel5 of an estimate window while an outside program started for its
// estimate (the report generator, the follow-up export) is prepared and runs.
#pragma once

#include <QString>

class QLabel;

namespace startup {
class EstimateWindowBase;
}

namespace reports {

// SSPanel5 of the window; null when it has none.
QLabel* WaitPanel(startup::EstimateWindowBase& window);

// The panel white, captioned `caption`, shown over the window.
void ShowWaitPanel(startup::EstimateWindowBase& window, const QString& caption);

// The panel hidden, captioned with text 6525 and white again.
void RestWaitPanel(startup::EstimateWindowBase& window);

// The first tick that finds the program running (the panel still white): the panel becomes
// `notice` in the button colour over the whole window, which is enabled so that the panel
// can be clicked. Later ticks leave it as it is.
void CoverWithRunningNotice(startup::EstimateWindowBase& window, const QString& notice);

} // namespace reports
