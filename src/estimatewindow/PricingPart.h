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
#include "estimatewindow/SheetLayoutService.h"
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

namespace environment {
class EnvironmentWindow;
}

namespace minute {
class MinuteStoreWindow;
}

namespace estimatewindow {

class WindowFrame;
struct EstimateSession;
struct SelectedTaskFacts;

class PricingPart : public QObject,
                    public bordereau::PricingWindow,
                    public calc::CalcWindow,
                    public calc::CalcRuns,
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
    PricingPart(EstimateSession& session, WindowFrame& window, QWidget* frame, QLabel* progressText,
                QWidget* coverPanel);
    ~PricingPart() override;

    void SetUpPriceControls();

    // --- the estimate as the price chain sees it
    startup::EstimateWindowBase& Base() override { return *session_.Window; }
    bordereau::PricingState& Pricing() override { return session_.PriceState; }
    estimatefile::EstimateOptions& PricingOptions() override { return session_.Options; }
    dao::Recordset& TaskRecords() override { return session_.WPRCloneRecordset; }
    dao::Recordset& MinuteRecords() override { return session_.TableRecordset; }
    sheet::Workbook& PricingBook() override { return EstimateBook(); }
    bool& RunningRecallFlag() override { return session_.RunningRecall; }
    bordereau::RowWriterSettings RowSettings() const override { return RowWriterSettingsOf(session_); }
    bool RowHeightsSetByHand() const override { return session_.SetRowManual; }
    void RealignRecordsets() override { session_.AssignRecordsets(); }
    dao::Database EstimateDatabase() override { return session_.WPRObject; }
    void StartAsianTimer() override;

    // --- prices
    sheet::Workbook* EnvironmentBook() override;
    bool HasSubTasks(int position) const override;
    double RoundPricePerUnit(double price, bool nudged) const override;
    int GetNbDecRoundedPriceInMinutes() const override;
    bool RecalculateMinutesWithPrices() override;
    // The calculation commands of the task and bordereau views (bordereau::CalcCommand),
    // keeping the task sheet's selection.
    void MnuCalcItem_Click(qint16 index) override;
    void Calc(qint16 index) override;
    void ModeSelected(qint16 item) override;
    // Command 3: the prices of the task tree; commands 4 and 5: a recalculation driver.
    void RunDriver(void (*driver)(calc::CalcWindow&)) override;
    void CalculPartiel() override;
    void RecalculateCosts() override;
    void RecalculateAllPrices() override;
    void CalculGlobal() override { RecalculateAllPrices(); }
    // A typed quantity was stored: reprice 250 ms later, or mark the selling prices wrong.
    void QuantityStored() override;
    // Prices marked wrong: in consultation mode the global recalculation runs
    // 250 ms later (GlobalRepriceTimer), else the status line says which tool mends them.
    void PricesMarkedWrong() override;
    // The deferred recalculation after a quantity or price edit (250 ms, one shot).
    QTimer Timer15{this};
    QTimer GlobalRepriceTimer{this};
    // What the typed values of the task sheet and the bordereau need.
    bordereau::TypedEntryState TypedState;
    bordereau::TypedEntryState& TypedEntry() override { return TypedState; }
    void SetTaskNodeText(int position, const QString& text) override;
    void StartRepricing() override { Timer15.start(); }
    void ShowBordereauCellInfo() override;
    // The Delete command of the estimate workbook's current sheet (bordereau::C_Clear);
    // DeleteMnu_Click also marks the estimate modified.
    void C_Clear();
    void DeleteMnu_Click() override;
    void StartPriceDetails() override { Timer3.start(); }
    void MinutePricesUnfixed() override;
    void RebuildFromRecords() override;
    // The removal of every forced price (0 of the tasks, 1 of the minutes) and the price freezes.
    void MnuSubEditItem_Click(qint16 index) override;
    void FreezePrices(bool lockIncidencesOnly) override;
    void MnuEditItemKillOptions_Click() override;
    void Command2_Click() override;
    // The price details box beside a forced price (Timer3 shows it, Timer4 hides
    // it 1500 ms later) and the unit/total drag cursor (Timer2).
    QLabel* Text2() const { return text2_; }
    QTimer Timer2{this}, Timer3{this}, Timer4{this};
    void ShowPriceDetailsLater() override;
    // The roll-up formulas of a special column: the active one (remembered), or the last one.
    void InsertSpecialFormulas(bool fromTheMainMenu) override;
    int LastSpecialColumn = 0; // the special column chosen last, 0 when none

    // --- task links (the owner is the bordereau folder)
    bordereau::LinkingState& Linking() override { return LinkState; }
    void ShowLinkMarksLater(int taskRow, double number) override;
    bool ChooseLinkBranch(QString& name, QString& key) override;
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
    void ShowScenarioAndShareColumns() override { SheetBuildOf(*session_.Window).ShowScenarioAndShareColumns(); }
    void UpdateScenarioDefinedName() override;
    void WriteActiveScenarioHeader() override;
    void QuantitiesChanged() override { session_.PriceState.InternalQTIsOk = false; }
    estimatefile::EstimateFileWindow& SharingFile() override;
    sheet::Workbook& EstimateBook() const override;
    dao::Workspace& EstimateWorkspace() override { return session_.MyWorkspace; }
    dao::Recordset& SharingTaskRecords() override { return session_.WPRCloneRecordset; }
    bool TaskNodeHasChildren(int position) const override;
    bool& StructureLockFlag() override { return session_.Options.LockTheStructure; }
    bool& ShareColumnsShown() override { return session_.Options.TheShareColsAreShown; }
    void SetNeedToSave() override { session_.Window->SetNeedToSave(); }
    void AskEnvironmentRefresh() override { session_.Window->NeedEnvirRefresh = true; }
    bool SaveByFileCommand() override;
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
    void Data(qint16 index) override;

    // --- what the recalculation drivers need (kept in step with PriceState around each service)
    calc::CalcContext EstimateRunContext() override;
    calc::CalcContext RunContext() override;
    calc::RecalcFlags& Flags() override;
    bool EstimateFileOpen() const override { return session_.EstimateLoaded; }
    void SetSheetBulkMode(bool on) override;
    void ShowProgress(int value, int target) override;
    void ShowStatus(const QString& text) override;
    double TaskSheetCost() const override;
    bool FirstTaskIsForced() const override;
    bool HasShownSummaryListColumn() const override;
    int RecalculStartDelay() const override { return RecalculDelay; }
    void RunModal(QDialog& dialog) override;
    // How a test runs the modal dialogs (exec() while unset) and the Recalcul window's delay.
    std::function<void(QDialog&)> ModalRunner;
    int RecalculDelay = 100;
    void CheckIfRatesChanged(bool checkAnyway) override;
    void LoadEnvironmentWhenNeeded() override;
    void GetAllDataForEnvironnement(bool letSheetHidden, bool toDisplayPVOnly) override;
    void RecalculateEnvironmentSheet() override;
    void ShowEnvironmentSheet() override;
    void ReadEnvironmentPrices() override;
    void CalcAllAndUpdate(bool& msgErrorDisp, bool noMessageAtAll) override;
    void RecallInternalQuantities(bool fromCalcAllAndUpdate, bool updateOptionsQuantities) override;
    void WriteCoeffInTree() override;
    void WriteMultipleCoeffInTree() override;
    void SetActivatedTimePV() override;
    // The environment's coefficients into the tasks as view E is left; whether mode 2's
    // coefficients are formulas (with the freeze tool's state); their freeze into values.
    void WriteCoeffsOnLeavingEnviron();
    void SetCoeffsAreAutoSet() override;
    void FreezeCalculatedCoefficients() override;
    void WriteVariableInBordereau() override;
    void MinuteRecalcTask(bool fromRequest, bool speedUpModeForTyping) override;
    void CopyColumnDefinitions(const QString& mode) override;
    void RecordToManagementIfAutomatic() override;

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
    WindowFrame& window_;
    QWidget* frame_;
    QLabel* progressText_;
    QWidget* coverPanel_;

    calc::RecalcFlags RunFlags;
    bordereau::LinkingState LinkState;
    QLabel* text2_ = nullptr; // the price details box
    sheet::SheetView* EstimateView() const;
    TaskTreeService& Tree() const;
    environment::EnvironmentWindow& Environment() const;
    minute::MinuteStoreWindow& MinuteStore() const;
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
