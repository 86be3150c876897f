// The estimate window as the recalculation drivers see it: its run context,
// its flags and the services of the price chain, the environment and the minute.
#include "estimatewindow/Poste.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentServices.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimatefile/EstimateSave.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QDialog>
#include <QHash>
#include <QLabel>

#include <memory>

namespace estimatewindow {

using startup::G;

namespace {

constexpr int CalcTaskSheet = 1;
constexpr int CalcEnvironSummarySheet = 2;
constexpr int CalcEnvironPriceRow = 7, CalcEnvironSellingCol = 3, CalcEnvironCostCol = 8;
constexpr int CalcSheetCostRow = 3, CalcSheetCostCol = 27;
// Both ends belong to the range that HasShownSummaryListColumn searches.
constexpr int FirstUserColumn = 36, LastUserColumn = 95;
constexpr int FirstSummaryListSheet = 20, LastSummaryListSheet = 37;
constexpr int SummaryBySellingPrice = 4;

} // namespace

// Builds the part of the run context that needs neither the estimate workbook nor the tree's node
// count; RunContext adds those. Option values are copied, so a later change of an option does not
// reach a context already built. The callbacks hold this window's address, so the context must not
// outlive the window.
calc::CalcContext Poste::EstimateRunContext()
{
    const startup::Globals& g = G();
    const auto s = std::size_t(QuotationID);
    calc::CalcContext context;
    context.Estimate = WPRObject;
    context.Tables = minute::CostingTablesOf(QuotationID);
    context.Costing.PrecisionAsDisplayed = Options.PrecisionAsDisplayed;
    context.Costing.QuantityDigits = minute::GetNbDecRoundedQtyInMinutes(Options.RoundedQtyInMinute);
    context.Costing.TheDefaultCurrency = Options.TheDefaultCurrency;
    context.Costing.TheDefaultMaterialKind = Options.TheDefaultMaterialKind;
    context.Costing.TheDefaultWorkForceKind = Options.TheDefaultWorkForceKind;
    context.SharedRoundedMinute = Options.SharedRoundedMinute;
    context.EnvirWord = Options.EnvirWord;
    context.FourthEnvirWord = Options.FourthEnvirWord;
    context.ThisEstimateIsASituation = Options.ThisEstimateIsASituation;
    context.Window = this;
    context.IsChapter = [this](int position) { return Tree.hasChildren(position); };
    // The tree path of a task by its key; the positions are read once, on the first call.
    context.TaskPath = [this, positions = std::make_shared<QHash<QString, int>>()](const QString& key) {
        // The table sits behind a shared pointer so that the callback can fill it and copies of
        // the context share one reading. An empty table counts as not yet read. Once filled it is
        // not read again, so a context kept across a move of tasks would give paths from the old
        // positions.
        if (positions->isEmpty()) {
            dao::Recordset tasks = WPRObject.OpenRecordset(
                QStringLiteral("SELECT WPRIndex, WPRPosOnScreen FROM WordProc"), {}, dao::dbOpenSnapshot);
            for (; !tasks.EOF_(); tasks.MoveNext())
                positions->insert(tasks(0).Value().toString(), tasks(1).Value().toInt());
        }
        // An unknown key gives a null string rather than an error.
        const auto found = positions->constFind(key);
        return found == positions->cend()
                   ? QString()
                   : startup::GetTaskPathWithoutCodes(*catalog_, found.value(), QStringLiteral("\\")).trimmed();
    };
    context.AssignGlobalVariablesFromEnvir = [this] { AssignGlobalVariablesFromEnvir(); };
    // A copy of the names as they stand now; names added to the environment workbook later are not
    // in it.
    for (int i = 0; i < EnvironWorkbook().nameCount(); ++i)
        context.EnvironmentNames << EnvironWorkbook().nameAt(i).name;
    // Does something only in views M and H; in the others the callback returns without closing a
    // task.
    context.CloseOpenMinute = [this] {
        if (TheWhereAmIString == QLatin1String("M") || TheWhereAmIString == QLatin1String("H"))
            CloseTheTask(true);
    };
    // Both lists are filled in the same order, so entry k of one goes with entry k of the other.
    for (int k = 0; k < startup::KindCount; ++k) {
        context.HoursRateCurrencies[std::size_t(k)] = g.Estimates.HoursRateCurrencies[s][std::size_t(k)];
        context.CurrencyCodes << g.Estimates.CurrencyCodes[s][std::size_t(k)].text();
    }
    return context;
}

// The complete context, for runs that also work on the estimate workbook. The book is passed by
// address and the node count is taken at the time of the call.
calc::CalcContext Poste::RunContext()
{
    calc::CalcContext context = EstimateRunContext();
    context.EstimateBook = &EstimateBook();
    context.TaskNodeCount = int(items_.size());
    return context;
}

// ---------------------------------------------------------------- flags

calc::RecalcFlags& Poste::Flags()
{
    // These ten fields are written afresh from the options and the window at every call, so a
    // value that a run puts into one of them lasts only until the next call. The remaining flags
    // keep what the last run left in them.
    RunFlags.PVMode = Options.PVMode;
    RunFlags.CoeffsAreAutoSet = Options.CoeffsAreAutoSet;
    RunFlags.EnvirWord = Options.EnvirWord;
    RunFlags.EHPrintWord = Options.EHPrintWord;
    RunFlags.ThirdEnvirWord = Options.ThirdEnvirWord;
    RunFlags.ThisEstimateIsASituation = Options.ThisEstimateIsASituation;
    RunFlags.ImageInNoms = imageInNoms_;
    RunFlags.ThereAreAddedColsInODBC = Minute.Map.ThereAreAddedColsInODBC;
    RunFlags.MainUnforcedSellingDevisPrice = Options.MainUnforcedSellingDevisPrice;
    RunFlags.MainUnforcedPRDevisPrice = Options.MainUnforcedPRDevisPrice;
    return RunFlags;
}

// Carries over the seven flags that the price chain keeps in its own state. PricingToRunFlags
// copies the same seven back, so a flag added to one must be added to the other.
void Poste::RunFlagsToPricing()
{
    PriceState.MasterDoNotCalcTree = RunFlags.MasterDoNotCalcTree;
    PriceState.NoMoreMessage = RunFlags.NoMoreMessage;
    PriceState.FromCalculGlobal = RunFlags.FromCalculGlobal;
    PriceState.FromCalculPR = RunFlags.FromCalculPR;
    PriceState.SetOptionsOk = RunFlags.SetOptionsOk;
    PriceState.FormMDIEnv = RunFlags.FormMDIEnv;
    PriceState.AlreadyDoneEnv = RunFlags.AlreadyDoneEnv;
}

// The way back: what the price chain changed becomes visible to the recalculation drivers.
void Poste::PricingToRunFlags()
{
    RunFlags.MasterDoNotCalcTree = PriceState.MasterDoNotCalcTree;
    RunFlags.NoMoreMessage = PriceState.NoMoreMessage;
    RunFlags.FromCalculGlobal = PriceState.FromCalculGlobal;
    RunFlags.FromCalculPR = PriceState.FromCalculPR;
    RunFlags.SetOptionsOk = PriceState.SetOptionsOk;
    RunFlags.FormMDIEnv = PriceState.FormMDIEnv;
    RunFlags.AlreadyDoneEnv = PriceState.AlreadyDoneEnv;
}

// The frame around the price chain calls below: the service sees the run's flags in PriceState,
// and its changes to them are copied back to RunFlags when it returns.
void Poste::WithRunFlags(const std::function<void()>& service)
{
    RunFlagsToPricing();
    service();
    PricingToRunFlags();
}

// ---------------------------------------------------------------- window

void Poste::SetSheetBulkMode(bool on)
{
    sheet::Workbook& book = EstimateBook();
    // With bulk mode on, the sheet does not recalculate after each write. Turning it off calls for
    // one full recalculation, without which the cells would go on showing results from before the
    // writes.
    book.setAutoRecalc(!on);
    if (!on)
        book.recalc();
}

// Only the sign of value counts: -1 hides the progress display, 0 and above show it. No proportion
// is drawn, so target has no effect.
void Poste::ShowProgress(int value, int target)
{
    Q_UNUSED(target);
    ShowProgress(value >= 0);
}

void Poste::ShowStatus(const QString& text)
{
    label2_->setText(text);
}

// Reads the cell as it was last calculated. While bulk mode is on, it can still hold the cost from
// before the latest writes.
double Poste::TaskSheetCost() const
{
    return EstimateBook().sheet(CalcTaskSheet).number(CalcSheetCostRow, CalcSheetCostCol);
}

// The first task is the one with the lowest screen position, whatever its key. An estimate without
// tasks gives false.
bool Poste::FirstTaskIsForced() const
{
    dao::Recordset first =
        WPRObject.OpenRecordset(QStringLiteral("SELECT WPRForcedMode FROM WordProc ORDER BY WPRPosOnScreen LIMIT 1"));
    return !first.EOF_() && first(QStringLiteral("WPRForcedMode")).Value().toBool();
}

// Looks for a displayed list column whose summary sheet is between 20 and 37 and which has 4 as
// one of its two summary data. A column with sheet 20 and data 1 and 4 counts; with sheet 19, or
// data 1 and 2, it does not. The search also ends with the definitions, which may stop before
// column 95.
bool Poste::HasShownSummaryListColumn() const
{
    const auto& defs = G().Estimates.ViewColumnDefs[std::size_t(QuotationID)];
    for (int k = FirstUserColumn; k <= LastUserColumn && k < int(defs.size()); ++k) {
        const startup::ColumnDefinition& def = defs[std::size_t(k)];
        if (def.PositionOfField > 0 && def.ListBox && def.SummarySheet >= FirstSummaryListSheet &&
            def.SummarySheet <= LastSummaryListSheet &&
            (def.SummaryDataOne == SummaryBySellingPrice || def.SummaryDataTwo == SummaryBySellingPrice))
            return true;
    }
    return false;
}

// Blocks until the dialog closes. The dialog's result code is dropped, so a caller that needs the
// answer must take it from the dialog object.
void Poste::RunModal(QDialog& dialog)
{
    dialog.exec();
}

// ---------------------------------------------------------------- environment

void Poste::CheckIfRatesChanged(bool checkAnyway)
{
    environment::CheckIfRatesChanged(*this, checkAnyway);
}

void Poste::LoadEnvironmentWhenNeeded()
{
    // Both parts are needed: one missing is enough to load the environment.
    if (!Environment.EnvironIsLoadedYet || !Environment.DataSheetIsLoaded)
        LoadEnvironment();
}

void Poste::GetAllDataForEnvironnement(bool letSheetHidden, bool toDisplayPVOnly)
{
    // A call made while a collection is running returns at once, so the collection cannot start a
    // second one inside itself.
    if (EnvironUpdateRunning)
        return;
    EnvironUpdateRunning = true;
    // The window is passed twice because it fills two roles for the collection.
    const bool collected = environment::GetAllDataForEnvironnement(*this, *this, letSheetHidden, toDisplayPVOnly);
    EnvironUpdateRunning = false;
    NeedAnEnvironRefresh(false); // the notice goes once the collection has run
    // The names are set only after a successful collection, and with the running flag already
    // down, so a collection they lead to would not be refused.
    if (collected)
        SetNamesFromBordereau();
}

void Poste::RecalculateEnvironmentSheet()
{
    // Recalculates the whole environment workbook, not just the sheet shown.
    EnvironWorkbook().recalc();
}

void Poste::ShowEnvironmentSheet()
{
    // Goes through the ordinary view switch, so the view being left is closed in the usual way.
    MenuStrip(QStringLiteral("E"));
}

// Keeps the selling price (row 7, column 3) and the cost price (row 7, column 8) of the summary
// sheet in the run flags. Flags() does not refresh these two, so they stay as read until they are
// written again.
void Poste::ReadEnvironmentPrices()
{
    const sheet::Sheet& summary = EnvironWorkbook().sheet(CalcEnvironSummarySheet);
    RunFlags.ImageOfEnvirCell = summary.number(CalcEnvironPriceRow, CalcEnvironSellingCol);
    RunFlags.ImageOfEnvirPR = summary.number(CalcEnvironPriceRow, CalcEnvironCostCol);
}

// ---------------------------------------------------------------- price chain

void Poste::CalcAllAndUpdate(bool& msgErrorDisp, bool noMessageAtAll)
{
    WithRunFlags([&] { bordereau::CalcAllAndUpdate(*this, msgErrorDisp, noMessageAtAll); });
}

void Poste::RecallInternalQuantities(bool fromCalcAllAndUpdate, bool updateOptionsQuantities)
{
    WithRunFlags([&] { bordereau::RecallInternalQuantities(*this, fromCalcAllAndUpdate, updateOptionsQuantities); });
}

void Poste::WriteCoeffInTree()
{
    WithRunFlags([&] { bordereau::WriteCoeffInTree(*this); });
}

void Poste::WriteMultipleCoeffInTree()
{
    WithRunFlags([&] { bordereau::WriteMultipleCoeffInTree(*this); });
}

void Poste::WriteCoeffsOnLeavingEnviron()
{
    // Noted before the service runs, so that it finds the sheet the user was on when leaving the
    // environment.
    Environment.CurrentTabVCI = EnvironWorkbook().currentSheet();
    WithRunFlags([&] { bordereau::WriteCoeffsOnLeavingEnviron(*this); });
}

// The tool is set after the service has run, from the options as they are by then: it is available
// only in PVMode 2 with automatic coefficients. Without a main tool bar, or without this tool in
// it, only the service runs.
void Poste::SetCoeffsAreAutoSet()
{
    bordereau::SetCoeffsAreAutoSet(*this);
    if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel())
        if (toolbar::Tool* freeze = bar->tool(QStringLiteral("ID_FreezeCalculatedCoefficients")))
            freeze->setEnabled(Options.PVMode == 2 && Options.CoeffsAreAutoSet);
}

void Poste::FreezeCalculatedCoefficients()
{
    // Passed as a callback, so the service decides if and when the estimate is saved.
    const auto save = [this] { return estimatefile::SaveEstimatePlain(*this); };
    // The menus are refreshed only when the service reports that it did the freeze.
    if (bordereau::FreezeCalculatedCoefficients(*this, LastSaveTime, save))
        toolbars::UpdateMenusForCurrentView(0);
}

void Poste::WriteVariableInBordereau()
{
    // The dialog is created by the service and shown through RunModal, like the other dialogs of a
    // run.
    bordereau::WriteVariableInBordereau(*this, [this](QDialog& dialog) { RunModal(dialog); });
}

void Poste::SetActivatedTimePV()
{
    bordereau::SetActivatedTimePV(*this);
}

// The answer is true in every case and says nothing about what the recalculation changed.
bool Poste::RecalculateMinutesWithPrices()
{
    calc::RecalculateMinutesWithPrices(*this);
    return true;
}

// ---------------------------------------------------------------- minute

void Poste::MinuteRecalcTask(bool fromRequest, bool speedUpModeForTyping)
{
    // An explicit request recalculates even when automatic calculation is off;
    // DoNotCalcAutoMinutes holds back only the automatic calls.
    if (fromRequest || !Options.DoNotCalcAutoMinutes) {
        MinuteRecalcTask();
        return;
    }
    // Automatic recalculation is off: the minute only waits for one.
    if (TheWhereAmIString == QLatin1String("N"))
        return;
    // Left out during typing, where a rebind at each entry would slow the user down.
    if (!speedUpModeForTyping && Minute.ODBCIsBinded)
        QuicklyRebindTheODBC();
    // Marks the totals as out of date. MinuteInsertArticles, for one, tests this flag and then
    // recalculates instead of only rebinding.
    Minute.MinuteInErrorCalc = true;
    ShowMinuteTotals();
}

void Poste::CopyColumnDefinitions(const QString& mode)
{
    calc::CopyColumnDefinitions(*this, mode);
}

} // namespace estimatewindow
