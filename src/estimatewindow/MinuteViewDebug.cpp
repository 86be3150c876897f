// The debug mode of the rows-in-columns display: the companion rows merged into
// their head row show, each with its own line's figures and its status letter.
#include "estimatewindow/MinuteViewPart.h"

#include "estimatewindow/EstimateSession.h"
#include "platform/ui/Ui.h"

#include <QCheckBox>

namespace estimatewindow {

namespace {

const QString DebugModeQuestion = QStringLiteral("Activate debug mode?");
const QString DebugModeTitle = QStringLiteral("Debug?");

} // namespace

void MinuteViewPart::SSCheck1_Click(bool checked)
{
    ReEvaluateMinuteSize();
    if (!checked && session_.Minute.KindColumnDebugMode) {
        session_.Minute.KindColumnDebugMode = false;
        MinuteRecalcTask();
        GiveFocusTOActiveControl();
    }
    ui::SetMousePointer(ui::MousePointer::Default);
}

void MinuteViewPart::SSCheck1_MouseDown(int button)
{
    if (!SSCheck1->isChecked() || button != RightMouseButton)
        return;
    if (session_.Minute.Map.ThereAreRowInColsShown) {
        session_.Minute.KindColumnDebugMode =
            !session_.Minute.KindColumnDebugMode &&
            ui::MsgBox(DebugModeQuestion, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, DebugModeTitle) ==
                ui::vbYes;
        MinuteRecalcTask();
        GiveFocusTOActiveControl();
    } else {
        session_.Minute.KindColumnDebugMode = false;
    }
    ui::SetMousePointer(ui::MousePointer::Default);
}

} // namespace estimatewindow
