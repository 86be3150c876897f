// The tool operations of the view tables and their shared procedures, on the
// registered toolbar control. Each does nothing for a tool the control lacks.
#pragma once

#include "platform/toolbar/ToolBarModel.h"
#include "toolbars/EstimateToolState.h"

namespace startup {
class EstimateWindowBase;
}

namespace toolbars {

void ShowTool(toolbar::ToolBarModel& model, const QString& id, bool show);
void EnableTool(toolbar::ToolBarModel& model, const QString& id, bool enabled);
// A command tool whose click would reach no command is never enabled.
void DisableToolsWithoutCommand(toolbar::ToolBarModel& model);
bool IsToolDown(const toolbar::ToolBarModel& model, const QString& id);
// True for a tool the user hid through the personalised menus (TagVariant 1).
bool UserHidTool(const toolbar::Tool& tool);
// Shows the tool unless the user hid it; hides it whatever its mark.
void ShowUnlessUserHid(toolbar::ToolBarModel& model, const QString& id, bool show);

// The state the tables read of the active estimate window; an estimate with
// every option clear when none is active or it does not say.
EstimateToolState ActiveEstimateToolState();
// The current sheet of the window's environment workbook, from 1; 0 when it has none.
int CurrentEnvironSheet(const startup::EstimateWindowBase* window);

// View N: the estimate's nomenclature settings with a sort key out of range
// reset to 0, the environment flag cleared without the hat-minute option and
// no grouping in row mode.
NomenclatureSettings CorrectedNomenclatureSettings(const EstimateToolState& state);
// View N: the items selected in the tree, sort-key, display, grouping and colour combos.
void SetNomenclatureCombos(toolbar::ToolBarModel& model, const NomenclatureSettings& settings);

} // namespace toolbars
