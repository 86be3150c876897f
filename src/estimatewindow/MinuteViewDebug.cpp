// The debug mode of the rows-in-columns display: the companion rows merged into
// their head row show, each with its own line's figures and its status letter.
#include "estimatewindow/Poste.h"

#include "platform/ui/Ui.h"

#include <QCheckBox>

namespace estimatewindow {

namespace {

const QString DebugModeQuestion = QStringLiteral("Activate debug mode?");
const QString DebugModeTitle = QStringLiteral("Debug?");

} // namespace

void Poste::SSCheck1_Click(bool checked)
{
    ReEvaluateMinuteSize();
    if (!checked && Minute.KindColumnDebugMode) {
        Minute.KindColumnDebugMode = false;
        MinuteRecalcTask();
        GiveFocusTOActiveControl();
    }
    ui::SetMousePointer(ui::MousePointer::Default);
}

void Poste::SSCheck1_MouseDown(int button)
{
    if (!SSCheck1->isChecked() || button != RightMouseButton)
        return;
    if (Minute.Map.ThereAreRowInColsShown) {
        Minute.KindColumnDebugMode = !Minute.KindColumnDebugMode &&
                                     ui::MsgBox(DebugModeQuestion, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                                                DebugModeTitle) == ui::vbYes;
        MinuteRecalcTask();
        GiveFocusTOActiveControl();
    } else {
        Minute.KindColumnDebugMode = false;
    }
    ui::SetMousePointer(ui::MousePointer::Default);
}

} // namespace estimatewindow
