// The dispatcher's commands of the number formats, row heights, line spacing, sheet
// size and frozen panes: each reaches its owner in the views that have one.
#pragma once

#include "startup/WindowSlots.h"

#include <QtGlobal>

namespace mainwindow {

struct Command;

// "ID_Currency", "ID_Percent", "ID_Virgule", "ID_Date": ToolFormatCell(code), in every view.
void NumberFormatCommand(const Command& c, qint16 code);
// "ID_Largeurdecolonne", "ID_ColWidthGP": the column width of the task sheet and the
// bordereau (views A and B) or of the environment (view E).
void ColumnWidthCommand(const Command& c);
// "ID_Hauteur...": the bordereau's row-height dialog, in view B.
void RowHeightCommand(const Command& c);
// "ID_Ajustementmanuel" (manual) and "ID_Ajustementautomatique": in view B, then the tools.
void RowHeightModeCommand(const Command& c, bool manual);
// "ID_Interligne": the line-spacing dialog, in view B.
void LineSpacingCommand(const Command& c);
// "ID_SpreadsheetGrid": the sheet-size dialog of the environment, in view E.
void SheetSizeCommand(const Command& c);
// "ID_Figerlesvolets", "ID_Libererlesvolets": the panes of views B and M.
void FrozenPanesCommand(const Command& c);
// "ID_FrozenArea": the areas frozen at the next progress statement, in every estimate view.
void FrozenAreasCommand(const Command& c);
// "ID_Policesdespostessimples" ... "ID_Alignementdutotalgeneral": SetTheFontsMenu(level,
// forAlignment), in every estimate view.
void LevelFontCommand(const Command& c, qint16 level, bool forAlignment);
// "ID_Appliquerdespolices": the styles dialog of the task depths, in view B.
void DepthStylesCommand(const Command& c);
// "ID_FormulesSpecifiques" (the active column) and "ID_SpecFormulas" (the last one): the
// roll-up formulas of a special column, in view B.
void SpecialFormulasCommand(const Command& c, bool fromTheMainMenu);
// "ID_Colonnesadonneesspecifiques" (main menu, current column) and "ID_SpecCols" (pop-up,
// picked column): a summary column of the bordereau, in view B.
void SummaryColumnCommand(const Command& c, bool fromMainMenu);
// "ID_MergingDate", "ID_MergingFileName" (main menu) and their "ID_Context..." twins
// (pop-up): a merge column of the bordereau, in view B.
void MergeColumnCommand(const Command& c, startup::MergeColumn kind, bool fromMainMenu);

} // namespace mainwindow
