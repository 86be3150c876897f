// The estimate window as the recalculation drivers see it: its run context,
// its flags and the services of the price chain, the environment and the minute.
#include "estimatewindow/PricingPart.h"

#include "estimate/minute/MinuteViewService.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/LineUpdateSettings.h"
#include "estimatewindow/MinuteFormulaSetup.h"
#include "estimatewindow/WindowFrame.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentServices.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/GlobalCollection.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteStoreWindow.h"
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

// Gives the recalculation drivers one object through which to reach an open estimate: its
// settings, sheets, environment and minute. RunContext and Flags gather session options and
// globals into the structures a run reads, while other methods hand the call on to the service
// that does the work. Seven run flags live twice, in RunFlags for the drivers and in
// session_.PriceState for the price chain, and WithRunFlags carries them across and back around a
// chain call. A change made to one set outside that exchange is not seen by the other.
constexpr int CalcTaskSheet = 1;
constexpr int CalcEnvironSummarySheet = 2;
constexpr int CalcEnvironPriceRow = 7, CalcEnvironCostCol = 8;
constexpr int CalcSheetCostRow = 3, CalcSheetCostCol = 27;
// Both ends belong to the range: HasShownSummaryListColumn accepts sheets 20 and 37 and refuses 19
// and 38.
constexpr int FirstSummaryListSheet = 20, LastSummaryListSheet = 37;
constexpr int SummaryBySellingPrice = 4;

} // namespace

// Options are copied as they stand now, so a later change of option needs a new context. The
// callbacks instead capture this and look at the session when they are called, so the context must
// not outlive this object.
calc::CalcContext PricingPart::EstimateRunContext()
{
    const startup::Globals& g = G();
    const auto s = std::size_t(session_.Window->QuotationID);
    calc::CalcContext context;
    context.Estimate = session_.WPRObject;
    context.Tables = minute::CostingTablesOf(session_.Window->QuotationID);
    context.Costing.PrecisionAsDisplayed = session_.Options.PrecisionAsDisplayed;
    context.Costing.QuantityDigits = minute::GetNbDecRoundedQtyInMinutes(session_.Options.RoundedQtyInMinute);
    context.Costing.TheDefaultCurrency = session_.Options.TheDefaultCurrency;
    context.Costing.TheDefaultMaterialKind = session_.Options.TheDefaultMaterialKind;
    context.Costing.TheDefaultWorkForceKind = session_.Options.TheDefaultWorkForceKind;
    context.SharedRoundedMinute = session_.Options.SharedRoundedMinute;
    context.EnvirWord = session_.Options.EnvirWord;
    context.FourthEnvirWord = session_.Options.FourthEnvirWord;
    context.ThisEstimateIsASituation = session_.Options.ThisEstimateIsASituation;
    context.Window = session_.Window;
    context.IsChapter = [this](int position) { return session_.Tree.hasChildren(position); };
    // The tree path of a task by its key; the positions are read once, on the first call.
    context.TaskPath = [this, positions = std::make_shared<QHash<QString, int>>()](const QString& key) {
        // The map sits behind a shared pointer, so copies of the callback share one reading.
        // Positions are those of the first call: a task moved afterwards is still looked up at its
        // old place by this context. While the map is empty, each call runs the query again.
        if (positions->isEmpty()) {
            dao::Recordset tasks = session_.WPRObject.OpenRecordset(
                QStringLiteral("SELECT WPRIndex, WPRPosOnScreen FROM WordProc"), {}, dao::dbOpenSnapshot);
            for (; !tasks.EOF_(); tasks.MoveNext())
                positions->insert(tasks(0).Value().toString(), tasks(1).Value().toInt());
        }
        // A key without a row gives an empty string, not an error.
        const auto found = positions->constFind(key);
        return found == positions->cend()
                   ? QString()
                   : startup::GetTaskPathWithoutCodes(*window_.Catalog(), found.value(), QStringLiteral("\\"))
                         .trimmed();
    };
    context.AssignGlobalVariablesFromEnvir = [this] {
        session_.Window->FindOrDefault<environment::EnvironmentContent>().AssignGlobalVariablesFromEnvir();
    };
    for (int i = 0; i < window_.EnvironWorkbook().nameCount(); ++i)
        context.EnvironmentNames << window_.EnvironWorkbook().nameAt(i).name;
    // The view is tested when the callback runs, not when the context is built; outside views M
    // and H there is nothing to close.
    context.CloseOpenMinute = [this] {
        const QString& view = session_.Window->TheWhereAmIString;
        if (view == QLatin1String("M") || view == QLatin1String("H"))
            minute::MinuteViewOf(*session_.Window).CloseTheTask(true);
    };
    context.Formulas = MinuteFormulaSetup(session_, window_.EnvironWorkbook(), MinuteStore().ShownSubstitutes());
    // Currencies are held per estimate, then per kind; s picks this window's row, so the context
    // carries just its own estimate's values.
    for (int k = 0; k < startup::KindCount; ++k)
        context.HoursRateCurrencies[std::size_t(k)] = g.Estimates.HoursRateCurrencies[s][std::size_t(k)];
    context.UpdateEstimate = LineUpdateEstimateOf(session_, MinuteStore().ShownSubstitutes());
    return context;
}

// Adds to EstimateRunContext what depends on the window: a pointer to its workbook, which must
// stay alive during the run, and the number of tree items at this moment.
calc::CalcContext PricingPart::RunContext()
{
    calc::CalcContext context = EstimateRunContext();
    context.EstimateBook = &window_.EstimateBook();
    context.TaskNodeCount = int(session_.items_.size());
    return context;
}

// ---------------------------------------------------------------- flags

calc::RecalcFlags& PricingPart::Flags()
{
    // These eleven fields are written afresh from the session on each call, so a driver that
    // changes one in RunFlags loses the change at the next Flags(). The other fields keep their
    // values between calls, and the reference returned is to the member itself, not a copy.
    RunFlags.PVMode = session_.Options.PVMode;
    RunFlags.CoeffsAreAutoSet = session_.Options.CoeffsAreAutoSet;
    RunFlags.EnvirWord = session_.Options.EnvirWord;
    RunFlags.EHPrintWord = session_.Options.EHPrintWord;
    RunFlags.ThirdEnvirWord = session_.Options.ThirdEnvirWord;
    RunFlags.ThisEstimateIsASituation = session_.Options.ThisEstimateIsASituation;
    RunFlags.ImageInNoms = session_.imageInNoms_;
    RunFlags.ThereAreAddedColsInODBC = session_.Minute.Map.ThereAreAddedColsInODBC;
    RunFlags.MainUnforcedSellingDevisPrice = session_.Options.MainUnforcedSellingDevisPrice;
    RunFlags.MainUnforcedPRDevisPrice = session_.Options.MainUnforcedPRDevisPrice;
    RunFlags.MainPRDevisPrice = session_.Options.MainPRDevisPrice;
    return RunFlags;
}

// Must list the same seven fields as PricingToRunFlags. A flag copied here but not there would
// reach the price chain, yet what the chain sets in it would not come back to the drivers.
void PricingPart::RunFlagsToPricing()
{
    session_.PriceState.MasterDoNotCalcTree = RunFlags.MasterDoNotCalcTree;
    session_.PriceState.NoMoreMessage = RunFlags.NoMoreMessage;
    session_.PriceState.FromCalculGlobal = RunFlags.FromCalculGlobal;
    session_.PriceState.FromCalculPR = RunFlags.FromCalculPR;
    session_.PriceState.SetOptionsOk = RunFlags.SetOptionsOk;
    session_.PriceState.FormMDIEnv = RunFlags.FormMDIEnv;
    session_.PriceState.AlreadyDoneEnv = RunFlags.AlreadyDoneEnv;
}

void PricingPart::PricingToRunFlags()
{
    RunFlags.MasterDoNotCalcTree = session_.PriceState.MasterDoNotCalcTree;
    RunFlags.NoMoreMessage = session_.PriceState.NoMoreMessage;
    RunFlags.FromCalculGlobal = session_.PriceState.FromCalculGlobal;
    RunFlags.FromCalculPR = session_.PriceState.FromCalculPR;
    RunFlags.SetOptionsOk = session_.PriceState.SetOptionsOk;
    RunFlags.FormMDIEnv = session_.PriceState.FormMDIEnv;
    RunFlags.AlreadyDoneEnv = session_.PriceState.AlreadyDoneEnv;
}

// The service works on session_.PriceState, so the flags go out before it and come back after it.
// Whatever is written directly into those seven RunFlags fields while the service runs is
// overwritten by the copy back.
void PricingPart::WithRunFlags(const std::function<void()>& service)
{
    RunFlagsToPricing();
    service();
    PricingToRunFlags();
}

// ---------------------------------------------------------------- window

void PricingPart::SetSheetBulkMode(bool on)
{
    sheet::Workbook& book = window_.EstimateBook();
    // Automatic recalculation is off while bulk mode is on. When the mode ends it is switched on
    // again first, then one explicit recalculation brings the cells written meanwhile up to date.
    book.setAutoRecalc(!on);
    if (!on)
        book.recalc();
}

void PricingPart::ShowProgress(int value, int target)
{
    // Only the sign of value counts: 0 or 40 passes true to the tree, -1 passes false. No
    // proportion of target is shown.
    Q_UNUSED(target);
    Tree().ShowProgress(value >= 0);
}

void PricingPart::ShowStatus(const QString& text)
{
    progressText_->setText(text);
}

double PricingPart::TaskSheetCost() const
{
    return window_.EstimateBook().sheet(CalcTaskSheet).number(CalcSheetCostRow, CalcSheetCostCol);
}

// Sorting by screen position and taking one row gives the task at the top of the tree. An estimate
// without tasks counts as not forced.
bool PricingPart::FirstTaskIsForced() const
{
    dao::Recordset first = session_.WPRObject.OpenRecordset(
        QStringLiteral("SELECT WPRForcedMode FROM WordProc ORDER BY WPRPosOnScreen LIMIT 1"));
    return !first.EOF_() && first(QStringLiteral("WPRForcedMode")).Value().toBool();
}

// Looks for one user column that is shown, has a list box, sums into a list sheet and has the
// selling price as either of its two summary data. With SummarySheet 20, SummaryDataOne 1 and
// SummaryDataTwo 4 the answer is true; the same column with PositionOfField 0 is passed over.
bool PricingPart::HasShownSummaryListColumn() const
{
    const auto& defs = G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)];
    for (int k = environment::FirstUserColumn;
         k < environment::FirstUserColumn + environment::UserColumnCount && k < int(defs.size()); ++k) {
        const startup::ColumnDefinition& def = defs[std::size_t(k)];
        if (def.PositionOfField > 0 && def.ListBox && def.SummarySheet >= FirstSummaryListSheet &&
            def.SummarySheet <= LastSummaryListSheet &&
            (def.SummaryDataOne == SummaryBySellingPrice || def.SummaryDataTwo == SummaryBySellingPrice))
            return true;
    }
    return false;
}

void PricingPart::RunModal(QDialog& dialog)
{
    // ModalRunner, when set, takes the place of exec(). Neither way returns a result, so the
    // caller must read the outcome from the dialog or from what it leaves behind.
    if (ModalRunner)
        ModalRunner(dialog);
    else
        dialog.exec();
}

// ---------------------------------------------------------------- environment

void PricingPart::CheckIfRatesChanged(bool checkAnyway)
{
    environment::CheckIfRatesChanged(Environment(), checkAnyway);
}

void PricingPart::LoadEnvironmentWhenNeeded()
{
    // Either flag missing is enough to load: the environment and its data sheet are both needed.
    if (!session_.Environment.EnvironIsLoadedYet || !session_.Environment.DataSheetIsLoaded)
        session_.Window->FindOrDefault<environment::EnvironmentContent>().LoadEnvironment();
}

void PricingPart::GetAllDataForEnvironnement(bool letSheetHidden, bool toDisplayPVOnly)
{
    // A collection that leads back here while still running stops at this test, so it neither
    // nests nor clears the mark of the outer call.
    if (session_.EnvironUpdateRunning)
        return;
    session_.EnvironUpdateRunning = true;
    const bool collected =
        environment::GetAllDataForEnvironnement(*this, Environment(), letSheetHidden, toDisplayPVOnly);
    session_.EnvironUpdateRunning = false;
    // The notice goes once the collection has run.
    session_.Window->Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(false);
    // Names are taken from the bordereau only after a collection that reports success; the refresh
    // notice above is withdrawn in both cases.
    if (collected)
        session_.Window->FindOrDefault<environment::EnvironmentContent>().SetNamesFromBordereau();
}

void PricingPart::RecalculateEnvironmentSheet()
{
    window_.EnvironWorkbook().recalc();
}

void PricingPart::ShowEnvironmentSheet()
{
    session_.Window->MenuStrip(QStringLiteral("E"));
}

// Copies the typed selling price and the cost at row 7, column 8 of the summary sheet into
// RunFlags. Flags() does not refresh these two, so call this again after the environment sheet has
// changed.
void PricingPart::ReadEnvironmentPrices()
{
    const sheet::Sheet& summary = window_.EnvironWorkbook().sheet(CalcEnvironSummarySheet);
    RunFlags.ImageOfEnvirCell = environment::TypedSellingPrice(window_.EnvironWorkbook());
    RunFlags.ImageOfEnvirPR = summary.number(CalcEnvironPriceRow, CalcEnvironCostCol);
}

// ---------------------------------------------------------------- price chain

void PricingPart::CalcAllAndUpdate(bool& msgErrorDisp, bool noMessageAtAll)
{
    // Capturing by reference is sound because WithRunFlags runs the lambda before it returns;
    // msgErrorDisp is thus the caller's own variable.
    WithRunFlags([&] { bordereau::CalcAllAndUpdate(*session_.Window, msgErrorDisp, noMessageAtAll); });
}

void PricingPart::RecallInternalQuantities(bool fromCalcAllAndUpdate, bool updateOptionsQuantities)
{
    WithRunFlags(
        [&] { bordereau::RecallInternalQuantities(*session_.Window, fromCalcAllAndUpdate, updateOptionsQuantities); });
}

void PricingPart::WriteCoeffInTree()
{
    WithRunFlags([&] { bordereau::WriteCoeffInTree(*session_.Window); });
}

void PricingPart::WriteMultipleCoeffInTree()
{
    WithRunFlags([&] { bordereau::WriteMultipleCoeffInTree(*session_.Window); });
}

void PricingPart::WriteCoeffsOnLeavingEnviron()
{
    // Recorded before the service starts, so that the session already names the tab being left
    // while the coefficients are written.
    session_.Environment.CurrentTabVCI = window_.EnvironWorkbook().currentSheet();
    WithRunFlags([&] { bordereau::WriteCoeffsOnLeavingEnviron(*session_.Window); });
}

void PricingPart::SetCoeffsAreAutoSet()
{
    // Comes first because the test for the toolbar button reads CoeffsAreAutoSet afterwards. The
    // button is enabled only with PVMode 2 and that option on; a missing toolbar or tool is simply
    // skipped.
    bordereau::SetCoeffsAreAutoSet(*session_.Window);
    if (toolbar::ToolBarModel* bar = toolbars::MainToolBarModel())
        if (toolbar::Tool* freeze = bar->tool(QStringLiteral("ID_FreezeCalculatedCoefficients")))
            freeze->setEnabled(session_.Options.PVMode == 2 && session_.Options.CoeffsAreAutoSet);
}

void PricingPart::FreezeCalculatedCoefficients()
{
    // Saving is passed in as a callback, so the bordereau service decides whether and when it
    // happens. The menus are refreshed only when the service returns true.
    const auto save = [this] { return estimatefile::SaveEstimatePlain(SharingFile()); };
    if (bordereau::FreezeCalculatedCoefficients(*session_.Window, session_.LastSaveTime, save))
        toolbars::UpdateMenusForCurrentView(0);
}

void PricingPart::WriteVariableInBordereau()
{
    // Handing over RunModal lets the service's dialogs go through ModalRunner as well when one is
    // set.
    bordereau::WriteVariableInBordereau(*session_.Window, [this](QDialog& dialog) { RunModal(dialog); });
}

void PricingPart::SetActivatedTimePV()
{
    bordereau::SetActivatedTimePV(*session_.Window);
}

// The result is always true and says nothing about how the recalculation went.
bool PricingPart::RecalculateMinutesWithPrices()
{
    calc::RecalculateMinutesWithPrices(*this);
    return true;
}

// ---------------------------------------------------------------- minute

void PricingPart::MinuteRecalcTask(bool fromRequest, bool speedUpModeForTyping)
{
    // A request by the user recalculates even when automatic calculation is off; without a
    // request, DoNotCalcAutoMinutes decides.
    if (fromRequest || !session_.Options.DoNotCalcAutoMinutes) {
        minute::MinuteViewOf(*session_.Window).MinuteRecalcTask();
        return;
    }
    // Automatic recalculation is off: the minute only waits for one.
    if (session_.Window->TheWhereAmIString == QLatin1String("N"))
        return;
    // The rebinding is left out in the fast typing mode, and has no purpose when no ODBC data is
    // bound.
    if (!speedUpModeForTyping && session_.Minute.ODBCIsBinded)
        minute::MinuteViewOf(*session_.Window).QuicklyRebindTheODBC();
    // Set before the totals are shown, so that they are drawn with the minute already marked as
    // waiting.
    session_.Minute.MinuteInErrorCalc = true;
    MinuteStore().ShowMinuteTotals();
}

void PricingPart::CopyColumnDefinitions(const QString& mode)
{
    // Find is dereferenced at once: the window must already have its minute sheet host when this
    // is called.
    calc::CopyColumnDefinitions(*session_.Window->Find<calc::MinuteSheetHost>(), mode);
}

} // namespace estimatewindow
