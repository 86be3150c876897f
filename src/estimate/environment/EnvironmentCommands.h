// The environment view's commands of the main window (menus and tools of view E).
#pragma once

#include <QString>

namespace environment {

// The main window's dispatcher reaches these through the active window's parts.
// The defaults do nothing.

// The environment's calculated kind coefficients frozen into values, after confirmation.
class CoefficientFreezeCommands {
public:
    virtual ~CoefficientFreezeCommands() = default;
    virtual void FreezeCalculatedCoefficients() {}
};

class EnvironmentCommands {
public:
    virtual ~EnvironmentCommands() = default;

    // Applies the price mode chosen in the toolbar's "ID_Mode" to the environment.
    virtual void ECboModeCheck() {}
    // View E on the supply kinds (0), the labour kinds (1) or the currencies (2).
    virtual void GoDirectlyToEnviron(qint16 /*page*/) {}
    // The formats of the environment's generated pages copied again from the master.
    virtual void RepairEnvironFromMaster() {}
    // Asks the environment workbook's iteration limits.
    virtual void DefineIterations() {}
    // The estimate variables dialog over the window's variables.
    virtual void ShowEstimateVariablesDialog() {}
    // Delimited text into the selected block of the environment workbook.
    virtual void ImportCSVIntoEnviron() {}
    // The environment workbook (or its current sheet) taken from another estimate file.
    virtual void LoadEnvironFromEstimate() {}
    // Delete of the environment view; Clear all of the environment and bordereau views.
    virtual void EDeleteMnu_Click() {}
    virtual void ClearAllData() {}
    // Cut, copy, paste, insert cells and delete cells of the environment view.
    virtual void ECutMnu_Click() {}
    virtual void ECopyMnu_Click() {}
    virtual void EPasteMnu_Click() {}
    virtual void EInsertMnu_Click() {}
    virtual void EKillMnu_Click() {}
    // The environment workbook replaced by an Excel workbook the user chooses.
    virtual void ImportFromExcel() {}
    // The environment written back, then the estimate's Save As.
    virtual void ESaveAS() {}
    // The environment written back, then the estimate's save.
    virtual void ErecordMnu_Click() {}
    // The environment's active cell bound to an estimate variable.
    virtual void WriteVariableInEnv() {}
    // A defined name pasted into the environment's active cell.
    virtual void EpasteNameMnu_Click() {}
    // The environment's Calc menu: 3 partial, 4 cost-price and 5 global recalculation, 11 automatic modifications.
    virtual void EMnuCalcItem_Click(qint16 /*item*/) {}
    // The environment's Tools menu: 5 the estimate variables (1 and 2 belong to quotation management).
    virtual void EMnuToolsItem_Click(qint16 /*item*/) {}
    // Format dialogs of the environment's selection: font, row height, column width, number format,
    // alignment, borders and fill pattern.
    virtual void EFontMnu_Click() {}
    virtual void ERowHeight() {}
    virtual void EColumnWidth() {}
    virtual void EFmnNumberMnu_Click() {}
    virtual void EAlignMnu_Click() {}
    virtual void EBorderMnu_Click() {}
    virtual void EFillMnu_Click() {}
    // The character colour palette, writing into the environment's selection.
    virtual void EFontColorMnu_Click() {}
    // A control drawn on the environment's current sheet at the selection, then defined:
    // `passedParm` a SheetObjectParm.
    virtual void InsertANewChart(qint16 /*passedParm*/) {}
    // Find, and find and replace, in the environment's current sheet.
    virtual void EFindMnu_Click() {}
    virtual void FindAndReplace() {}
    // Go To and define-name in the environment's workbook.
    virtual void EGotoMnu_Click() {}
    virtual void ENameMnu_Click() {}
    // The environment's cell protection dialog, refused on the cells the program keeps.
    virtual void EProtectMnu_Click() {}
};

} // namespace environment
