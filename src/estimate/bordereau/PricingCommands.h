// The pricing commands of the main window: calculation, price tools, links, simulations.
#pragma once

#include <QString>

namespace bordereau {

// The items of the Calc menu of the task and bordereau views.
enum class CalcCommand : qint16 { Sum = 3, CostSum = 4, GlobalSum = 5, Calculator = 7, AutomaticChanges = 11 };

// The estimate window implements it; the main window's dispatcher reaches it
// through the active window. The defaults do nothing.
class PricingCommands {
public:
    virtual ~PricingCommands() = default;

    // From a linked task (its row or its minute) to its master task.
    virtual void ReachParent() {}
    // Calculation commands: 3 prices the task tree.
    virtual void MnuCalcItem_Click(qint16 /*index*/) {}
    // The price tools: 0 total entry, 1 unit entry, 2 force, 3 remove the forced values,
    // 4 make the task an option, 5 make the option a normal task again.
    virtual void ModeSelected(qint16 /*item*/) {}
    // Every option of the estimate a normal task again, after confirmation.
    virtual void MnuEditItemKillOptions_Click() {}
    // Removes every forced price: 0 of the tasks, 1 of the minutes.
    virtual void MnuSubEditItem_Click(qint16 /*index*/) {}
    // Freezes the present selling prices (or margin rates) into forced values, after confirmation.
    virtual void FreezePrices(bool /*lockIncidencesOnly*/) {}
    // The bordereau's selected free-area cell bound to an estimate variable.
    virtual void WriteVariableInBordereau() {}
    // The task links of the task and bordereau views: linking started on the task of the
    // cursor, its link removed, every link of the estimate removed, the list of its group.
    virtual void LinkThisTask() {}
    virtual void RemoveLink() {}
    virtual void RemoveAllLinks() {}
    virtual void DisplayLinks() {}
    // Links every leaf whose texts repeat an earlier task's, after the user's choices.
    virtual void CreateAutoLinks() {}
    // The positions from the current task down carried into the first lines of their minutes.
    virtual void TransferBord2Detail() {}
    // The quantity simulations dialog (Simulations), then the focus back to the window.
    virtual void ShowSimulationsDialog() {}
    // The bordereau coefficients dialog over the current task (or the whole estimate).
    virtual void Command2_Click() {}
    // The estimate sharing dialog (Sharing), then the focus back to the window.
    virtual void ShowSharingDialog() {}
};

// The bill-of-quantities check of the task and bordereau views.
class AnomalyCommands {
public:
    virtual ~AnomalyCommands() = default;
    // The check dialog, then the search for the next task failing a check.
    virtual void TroublesBordereau() {}
};

// The items of the estimate window's parameters menu in the task, bordereau and environment views.
class ParameterCommands {
public:
    virtual ~ParameterCommands() = default;
    virtual void MnuVentilItem_Click(qint16 /*index*/) {}
};

// The estimate workbook's commands of the task and bordereau views.
class WorkbookCommands {
public:
    virtual ~WorkbookCommands() = default;
    // Find (views A and B), Go To (view B) and define-name (views A and B) in the estimate workbook.
    virtual void FindMnu_Click() {}
    virtual void GotoMnu_Click() {}
    virtual void NameMnu_Click() {}
};

} // namespace bordereau
