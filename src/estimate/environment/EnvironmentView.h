// What the rest of an estimate window asks of its environment view (view E),
// answered by the part that keeps the view; a window without one does nothing.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <optional>

class QString;
class QTabBar;

namespace dao {
class Database;
}
namespace sheet {
class Sheet;
}

namespace environment {

// The environment workbook's life and the estimate's names published from it.
class EnvironmentContent {
public:
    virtual ~EnvironmentContent() = default;
    virtual void LoadEnvironment() {}
    // The workbook written back to its working file.
    virtual void EOverUnload() {}
    // The task and bordereau workbook read from `workbookFile`, the tasks and minute lines those of
    // `source`, the tree reloaded; the environment's AP1:AT2 stay as they were.
    virtual void ReplaceWholeContent(const QString& /*workbookFile*/, const dao::Database& /*source*/) {}
    // The estimate variables as defined names of the estimate sheet and the environment workbook.
    virtual void LoadENVVar() {}
    virtual void UpdateScenarioDefinedName() {}
    // The "WRITE_" cells of the environment workbook and the estimate sheet into their variables.
    virtual void AssignGlobalVariablesFromEnvir() {}
    // The bill's totals as names of the environment workbook, then the above.
    virtual void SetNamesFromBordereau() {}
    // The estimate's management record as names of the environment workbook and the estimate sheet.
    virtual void WriteManagementDataNames() {}
    // The coefficient formulas of the kind pages rewritten for the price mode.
    virtual void SetCoeffFormulasForMode() {}
};

// The view's controls and dialogs that the other views use.
class EnvironmentControls {
public:
    virtual ~EnvironmentControls() = default;
    // The sheet tab bar, one tab per sheet shown by the option words.
    virtual QTabBar* EnvironTabs() const { return nullptr; }
    virtual void PlaceEnvironCellCombo() {}
    // A key typed on the environment sheet: a letter chooses in the cell combo, a
    // coefficient typed in price mode 1 forces its row.
    virtual void EnvironSheetKeyPress(int& /*keyAscii*/) {}
    // The font dialog from `current`: the chosen face, and the chosen colour when `withColor`
    // offers it (else `current`'s); none when cancelled.
    virtual std::optional<sheet::Font> AskFont(const sheet::Font& /*current*/, bool /*withColor*/) { return {}; }
    // The row-height dialog on the selected rows of `sheet`.
    virtual void AskSelectedRowsHeight(sheet::Sheet& /*sheet*/) {}
    // The estimate modified, the environment to refresh and to record.
    virtual void MarkEnvironFormatted() {}
};

} // namespace environment
