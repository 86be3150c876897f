// The estimate window's prices: the calculation commands and the recalculation
// drivers' services, the deferred repricing, the typed values of the task sheet
// and the bordereau, the price details box, the task links, the scenarios and
// the Data menu.
#pragma once

#include "discounts/DiscountContext.h"
#include "estimate/bordereau/PricingCommands.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/Simulations.h"
#include "estimate/environment/EnvironmentCommands.h"
#include "estimate/minute/FixForcedPrices.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "estimate/sheet/SheetCommands.h"
#include "estimatefile/Sharing.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/TaskTreeService.h"
#include "exchange/excel/MacroWindow.h"
#include "startup/WindowServices.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QDialog;
class QLabel;
class QTreeWidget;
class QWidget;

namespace sheet {
class Sheet;
class SheetView;
class Workbook;
} // namespace sheet

namespace calc {
class MinuteSheetHost;
}

namespace environment {
class EnvironmentWindow;
}

namespace estimatefile {
class EstimateFileWindow;
}

namespace minute {
class MinuteWindow;
struct SubstitutionFields;
} // namespace minute

namespace estimatewindow {

struct EstimateSession;
struct SelectedTaskFacts;

// What the prices call of the rest of the window.
class PricingHost {
public:
    virtual ~PricingHost() = default;

    virtual sheet::Workbook& EstimateBook() const = 0;
    virtual sheet::Workbook& EnvironWorkbook() = 0;
    virtual QTreeWidget* Catalog() const = 0;
    // The status band of view B (Frame10 with Label4).
    virtual QLabel* Frame10() const = 0;
    // A rebuild or a long command is under way: deferred work waits for its end.
    virtual bool DeferredWorkMustWait() const = 0;
    // A right click on the headings of a free column: the column picked, the pop-up shown.
    virtual void PickSpecialColumn(int button, int y, int col) = 0;
    // Opens the automatic modifications on the scope the caller put in
    // DialogParam3..5; after a request has run every minute is due for recalculation.
    virtual void ModifAutomatique() = 0;
    // Opens the request window that extracts minute lines into a new article base.
    virtual void ExtractLinesToNewBase() = 0;
    // The key of the master task whose minute the linked task `key` copies; empty when it is not linked to another.
    virtual QString MasterTaskOf(const QString& key) = 0;
    // Within the minute view: the open minute closed, its undo point ended, `key`'s opened.
    virtual void SwitchMinuteTo(const QString& key, bool openTheHat) = 0;
    // Writes the open minute's totals into its header line and, through
    // WriteValidDataInWPR, into its task record, task row and link; giveBackControl
    // also forgets the open task. fromSaving: a save closes it, the estimate's selling
    // prices are not marked for a global recalculation.
    virtual void CloseTheTask(bool giveBackControl, bool fromSaving = false) = 0;
    // Recalculates the open task's whole minute through the task recalculation
    // and lays the sheet out again, keeping the place.
    virtual void MinuteRecalcTask() = 0;
    // Rebuilds the minute rows (quickly) or the whole sheet (fully), keeping the position.
    virtual void QuicklyRebindTheODBC() = 0;
    virtual void ShowMinuteTotals() = 0;
    // The user columns that stand for the quantity, prices and time of the minute shown.
    virtual minute::SubstitutionFields ShownSubstitutes() const = 0;
    // Shows the sharing and scenario columns of the estimate sheet as the options say.
    virtual void ShowScenarioAndShareColumns() = 0;
    // The File command Save; true when saved.
    virtual bool SaveByFileCommand() = 0;
};

// The window as the price chain, the recalculation drivers and the dialogs see it.
struct PricingWindows {
    calc::CalcWindow& Calc;
    calc::MinuteSheetHost& MinuteSheet;
    environment::EnvironmentWindow& Environment;
    estimatefile::EstimateFileWindow& File;
    minute::MinuteWindow& Minute;
};

class PricingPart : public QObject,
                    public bordereau::PricingCommands,
                    public startup::PriceMarks,
                    public calc::ScenarioWindow,
                    public estimatefile::SharingWindow,
                    public discounts::DiscountContextWindow,
                    public sheetcommands::BordereauPriceCommands,
                    public environment::CoefficientFreezeCommands,
                    public minute::FixForcedPricesWindow,
                    public minute::FixForcedPricesCommands,
                    public excel::MacroRecalculation {
public:
    // `progressText` is the progress box's text, `coverPanel` the panel over the window while it is busy.
    PricingPart(EstimateSession& session, PricingHost& host, const PricingWindows& windows, QWidget* frame,
                QLabel* progressText, QWidget* coverPanel);
    ~PricingPart() override;

    void SetUpPriceControls();

    // --- prices
    sheet::Workbook* EnvironmentBook();
    bool HasSubTasks(int position) const;
    double RoundPricePerUnit(double price, bool nudged) const;
    int GetNbDecRoundedPriceInMinutes() const;
    bool RecalculateMinutesWithPrices();
    // The calculation commands of the task and bordereau views (bordereau::CalcCommand),
    // keeping the task sheet's selection.
    void MnuCalcItem_Click(qint16 index) override;
    void Calc(qint16 index);
    void ModeSelected(qint16 item) override;
    // Command 3: the prices of the task tree; commands 4 and 5: a recalculation driver.
    void RunDriver(void (*driver)(calc::CalcWindow&));
    void CalculPartiel();
    void RecalculateCosts();
    void RecalculateAllPrices();
    void CalculGlobal() override { RecalculateAllPrices(); }
    // A typed quantity was stored: reprice 250 ms later, or mark the selling prices wrong.
    void QuantityStored();
    // Prices marked wrong: in consultation mode the global recalculation runs
    // 250 ms later (GlobalRepriceTimer), else the status line says which tool mends them.
    void PricesMarkedWrong() override;
    // The deferred recalculation after a quantity or price edit (250 ms, one shot).
    QTimer Timer15{this};
    QTimer GlobalRepriceTimer{this};
    // What the typed values of the task sheet and the bordereau need.
    bordereau::TypedEntryState TypedState;
    bordereau::TypedEntryState& TypedEntry() { return TypedState; }
    void SetTaskNodeText(int position, const QString& text);
    void StartRepricing() { Timer15.start(); }
    void ShowBordereauCellInfo();
    // The Delete command of the estimate workbook's current sheet (bordereau::C_Clear);
    // DeleteMnu_Click also marks the estimate modified.
    void C_Clear();
    void DeleteMnu_Click() override;
    void StartPriceDetails() { Timer3.start(); }
    void MinutePricesUnfixed();
    void RebuildFromRecords();
    // The removal of every forced price (0 of the tasks, 1 of the minutes) and the price freezes.
    void MnuSubEditItem_Click(qint16 index) override;
    void FreezePrices(bool lockIncidencesOnly) override;
    void MnuEditItemKillOptions_Click() override;
    void Command2_Click() override;
    // The price details box beside a forced price (Timer3 shows it, Timer4 hides
    // it 1500 ms later) and the unit/total drag cursor (Timer2).
    QLabel* Text2() const { return text2_; }
    QTimer Timer2{this}, Timer3{this}, Timer4{this};
    // The active cell moved: onto a price of a forced task, the details box comes 500 ms later.
    void ShowPriceDetailsLater();
    // The roll-up formulas of a special column: the active one (remembered), or the last one.
    void InsertSpecialFormulas(bool fromTheMainMenu) override;
    int LastSpecialColumn = 0; // the special column chosen last, 0 when none

    // --- task links (the owner is the bordereau folder)
    bordereau::LinkingState& Linking() { return LinkState; }
    void ShowLinkMarksLater(int taskRow, double number);
    bool ChooseLinkBranch(QString& name, QString& key);
    void CreateAutoLinks() override;
    void LinkThisTask() override;
    void RemoveLink() override;
    void RemoveAllLinks() override;
    void DisplayLinks() override;
    // A click on the estimate sheet: while linking, the task clicked joins the source's group.
    void F1Book1_Click(int row, int col);
    void TransferBord2Detail() override;
    void ReachParent() override;
    // --- quantity simulations (the owner is the calculation folder) and sharing
    void ShowSimulationsDialog() override;
    startup::EstimateWindowBase& ScenarioEstimate() override { return *session_.Window; }
    dao::Recordset& ScenarioTaskRecords() override { return session_.WPRCloneRecordset; }
    dao::Database ScenarioDatabase() override { return session_.WPRObject; }
    sheet::Sheet& ScenarioTaskSheet() override;
    QString& ScenarioTitle(int k) override;
    QString& ActiveScenario() override { return session_.Options.TheActiveScenario; }
    bool& SimulationColumnsShown() override { return session_.Options.TheSimColsAreShown; }
    void ShowScenarioAndShareColumns() override { host_.ShowScenarioAndShareColumns(); }
    void UpdateScenarioDefinedName() override;
    void WriteActiveScenarioHeader() override;
    void QuantitiesChanged() override { session_.PriceState.InternalQTIsOk = false; }
    estimatefile::EstimateFileWindow& SharingFile() override { return windows_.File; }
    sheet::Workbook& EstimateBook() const override { return host_.EstimateBook(); }
    dao::Workspace& EstimateWorkspace() override { return session_.MyWorkspace; }
    dao::Recordset& SharingTaskRecords() override { return session_.WPRCloneRecordset; }
    bool TaskNodeHasChildren(int position) const override;
    bool& StructureLockFlag() override { return session_.Options.LockTheStructure; }
    bool& ShareColumnsShown() override { return session_.Options.TheShareColsAreShown; }
    void SetNeedToSave() override { session_.Window->SetNeedToSave(); }
    void AskEnvironmentRefresh() override { session_.Window->NeedEnvirRefresh = true; }
    bool SaveByFileCommand() override { return host_.SaveByFileCommand(); }
    void ShowSharingDialog() override;

    // --- the discount context, kept in the options (the dialog and the project list are the discounts folder's)
    discounts::DiscountContext CurrentDiscountContext() const override;
    void SetDiscountContext(const discounts::DiscountContext& context) override;
    void ContextDiscount() override;
    void GetDiscountContext(bool quiet) override;

    // The Data menu (DataCommand): the price update from the article databases,
    // plain or fast, and the reindex.
    enum DataCommand : qint16 {
        UpdateFromDatabases = 1,
        ExtractToNewBase = 2,
        ReindexEstimate = 20,
        FastUpdateFromDatabases = 101
    };
    void Data(qint16 index);

    // --- what the recalculation drivers need (kept in step with PriceState around each service)
    // A run context on the estimate with the window's options (the minute's and the drivers').
    calc::CalcContext EstimateRunContext();
    calc::CalcContext RunContext();
    calc::RecalcFlags& Flags();
    void SetSheetBulkMode(bool on);
    void ShowProgress(int value, int target);
    void ShowStatus(const QString& text);
    double TaskSheetCost() const;
    bool FirstTaskIsForced() const;
    bool HasShownSummaryListColumn() const;
    void RunModal(QDialog& dialog);
    void CheckIfRatesChanged(bool checkAnyway);
    void LoadEnvironmentWhenNeeded();
    void GetAllDataForEnvironnement(bool letSheetHidden, bool toDisplayPVOnly);
    void RecalculateEnvironmentSheet();
    void ShowEnvironmentSheet();
    void ReadEnvironmentPrices();
    void CalcAllAndUpdate(bool& msgErrorDisp, bool noMessageAtAll);
    void RecallInternalQuantities(bool fromCalcAllAndUpdate, bool updateOptionsQuantities);
    void WriteCoeffInTree();
    void WriteMultipleCoeffInTree();
    void SetActivatedTimePV();
    // The environment's coefficients into the tasks as view E is left; whether mode 2's
    // coefficients are formulas (with the freeze tool's state); their freeze into values.
    void WriteCoeffsOnLeavingEnviron();
    void SetCoeffsAreAutoSet();
    void FreezeCalculatedCoefficients() override;
    void WriteVariableInBordereau() override;
    void MinuteRecalcTask(bool fromRequest, bool speedUpModeForTyping);
    void CopyColumnDefinitions(const QString& mode);

    // --- the forced prices fixed in the minutes, or the lowest tasks transposed into groups of lines
    void FixForcedPricesInMinutes() override { minute::FixForcedPricesInMinutes(*this); }
    int FixSlot() const override { return session_.Window->QuotationID; }
    dao::Database FixDatabase() override { return session_.WPRObject; }
    dao::Recordset& FixMinuteTable() override { return session_.TableRecordset; }
    int FixPriceDigits() const override { return GetNbDecRoundedPriceInMinutes(); }
    bool FixExplanationSkipped() const override
    {
        return (session_.Options.EnvirWord & minute::FixExplanationSkippedBit) != 0;
    }
    void FixDone() override { session_.Window->SetNeedToSave(); }
    void GiveFixFocus() override { session_.Window->GiveFocusTOActiveControl(); }
    std::vector<minute::TransposedTaskRow> FixTaskRows() override;
    dao::Workspace FixWorkspace() override { return session_.MyWorkspace; }
    void FixRebuildAfterTransposition() override;

private:
    EstimateSession& session_;
    PricingHost& host_;
    PricingWindows windows_;
    QWidget* frame_;
    QLabel* progressText_;
    QWidget* coverPanel_;

    calc::RecalcFlags RunFlags;
    bordereau::LinkingState LinkState;
    QLabel* text2_ = nullptr; // the price details box
    sheet::SheetView* EstimateView() const;
    TaskTreeService& Tree() const;
    // The flags the drivers and the price chain share, one way or the other.
    void RunFlagsToPricing();
    void PricingToRunFlags();
    // Runs a price-chain service with the drivers' flags.
    void WithRunFlags(const std::function<void()>& service);
    void SumTaskPrices();
    void Timer15_Timer();
    void GlobalRepriceTimer_Timer();
    // The toolbar's calculation mode is the consultation mode: edits reprice at once.
    bool InConsultationMode() const;
    // A value typed into the task sheet or the bordereau reaches its task record.
    void F1Book1_EndEdit(QString& text, int& cancel);
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void F1Book1_MouseDown(int row, int col);
    void F1Book1_MouseUp(int row, int col);
    // The update dialog, then, when it left its parameters, the update run over every
    // task, its count of rewritten lines and its error log.
    void UpdatePricesFromDatabases();
};

} // namespace estimatewindow
