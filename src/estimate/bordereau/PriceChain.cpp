// The recalculation of all tasks and the internal quantities of the window.
#include "estimate/bordereau/PriceChain.h"

#include "estimate/bordereau/PriceSteps.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QScopeGuard>

#include <cmath>
#include <stdexcept>

namespace bordereau {

namespace {

using startup::Text;

// A task's sheet row is its PosOnScreen plus this constant: position 0 stands on row 3, position 5
// on row 8.
constexpr int TaskSheetFirstRow = 3;
constexpr int QuantityColumn = 4;
constexpr int ForcedPricesCompensatedText = 9942;
constexpr int CompensationBelowCostText = 9948;

// The recordset's index and bookmark, restored when the run ends.
class KeptPlace {
public:
    // A recordset that cannot tell its index or bookmark leaves that field empty, and the
    // destructor then skips it. The index is read first, so it is kept even when reading the
    // bookmark fails.
    explicit KeptPlace(dao::Recordset& records) : records_(records)
    {
        try {
            index_ = records.Index();
            bookmark_ = records.Bookmark();
        } catch (const dao::Error&) {
        }
    }
    ~KeptPlace()
    {
        try {
            // The index goes back before the bookmark, so that the bookmark has the last word on
            // the current record. Errors are swallowed here because an exception leaving a
            // destructor would end the program.
            if (!index_.isEmpty() && records_.Index() != index_)
                records_.setIndex(index_);
            if (!bookmark_.isEmpty())
                records_.setBookmark(bookmark_);
        } catch (const dao::Error&) {
        }
    }
    KeptPlace(const KeptPlace&) = delete;
    KeptPlace& operator=(const KeptPlace&) = delete;

private:
    dao::Recordset& records_;
    QString index_;
    QByteArray bookmark_;
};

// Panel 1 of the main window's status bar and its status timer, kept while
// a long step runs: the timer is off, the panel shows `text` (when not empty),
// and both get their state back at the end.
class KeptStatus {
public:
    // The panel's text is taken before the new one is shown; otherwise the destructor would put
    // back this run's own text. An empty `text` leaves the panel as it stands.
    explicit KeptStatus(const QString& text) : text_(estimatefile::StatusPanelText())
    {
        const estimatefile::MainWindowStatus& hooks = estimatefile::StatusHooks();
        // The hooks may be unset, and without TimerEnabled the timer counts as off. The state is
        // read before the timer is stopped, since it would be lost afterwards.
        timerEnabled_ = hooks.TimerEnabled && hooks.TimerEnabled();
        if (hooks.SetTimerEnabled)
            hooks.SetTimerEnabled(false);
        if (!text.isEmpty())
            estimatefile::ShowStatusPanel(text);
    }
    // These objects nest: during CalcAllAndUpdate the one in RecallOn finds the outer text and a
    // stopped timer, and restores just that. The outer one then brings back what stood there
    // before the run.
    ~KeptStatus()
    {
        estimatefile::ShowStatusPanel(text_);
        if (estimatefile::StatusHooks().SetTimerEnabled)
            estimatefile::StatusHooks().SetTimerEnabled(timerEnabled_);
    }
    KeptStatus(const KeptStatus&) = delete;
    KeptStatus& operator=(const KeptStatus&) = delete;

private:
    QString text_;
    bool timerEnabled_ = false;
};

// The description of a fault of the chain.
QString FaultDescription(const PricingFault& fault)
{
    // Two fault numbers have a text in the language table; the others show the message the fault
    // was thrown with.
    switch (fault.number) {
    case PricingFault::NullValue: return Text(9875);
    case PricingFault::OutOfTable: return Text(9876);
    default: return QString::fromUtf8(fault.what());
    }
}

// The error report of one run: the first fault is told, every fault marks the
// selling prices wrong, so that no skipped task passes for priced.
class RunReport {
public:
    RunReport(PricingWindow& window, bool noMessageAtAll) : window_(window), silent_(noMessageAtAll) {}
    void operator()(const PricingFault& fault)
    {
        // The mark comes before the early return below, so that faults nobody is told about still
        // set it.
        startup::SetGlobalPVIsWrong(window_.Base(), true);
        PricingState& state = window_.Pricing();
        // `reported_` limits the messages to one per run, while NoMoreMessage lives in the
        // window's state and also silences later runs.
        if (reported_ || state.NoMoreMessage)
            return;
        reported_ = true;
        // The number is padded with zeros to six digits: 42 is shown as 000042.
        const QString number = QStringLiteral("%1").arg(fault.number, 6, 10, QLatin1Char('0'));
        if (!silent_) {
            if (fault.number == PricingFault::Overflow)
                ui::MsgBox(Text(4411) + QLatin1Char('\n') + Text(6679) + QStringLiteral("\n\n") + Text(2538) + number,
                           ui::vbCritical);
            else
                ui::MsgBox(Text(6580) + QLatin1Char('\n') + Text(2560) + QStringLiteral("\n\n") + Text(2538) + number +
                               QStringLiteral("  ") + FaultDescription(fault),
                           ui::vbCritical);
        }
        // In a global or PR calculation the first fault silences the messages that follow, even
        // when this run itself was told to stay silent.
        if (state.FromCalculGlobal || state.FromCalculPR)
            state.NoMoreMessage = true;
        startup::G().DialogValue6 = 0;
    }

private:
    PricingWindow& window_;
    bool silent_;
    bool reported_ = false;
};

// Gathers the options the pricing steps read into one value. It keeps a reference to the window in
// RoundPricePerUnit, so it must not outlive `w`.
PriceContext ContextOf(PricingWindow& w)
{
    const estimatefile::EstimateOptions& o = w.PricingOptions();
    PriceContext c;
    c.EnvirWord = o.EnvirWord;
    c.PVMode = o.PVMode;
    c.ForcedPriceHasToBeCompensated = o.ForcedPriceHasToBeCompensated;
    c.MinutePriceDigits = w.GetNbDecRoundedPriceInMinutes();
    c.ArrondiWord = o.ArrondiWord;
    // Only 1 to 10 switch the rounding of unit prices on; 0 or 11 leaves it off.
    c.UnitPricesRounded = o.ArrondiWord >= 1 && o.ArrondiWord <= 10;
    const auto slot = startup::SlotIndex(w.Base().QuotationID);
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    // When the estimate's slot lies beyond the array, both sets of kind coefficients keep their
    // default values.
    if (slot < e.SupplyKindCoeffs.size()) {
        c.SupplyKindCoeffs = e.SupplyKindCoeffs[slot];
        c.TimeKindCoeffs = e.TimeKindCoeffs[slot];
    }
    c.RoundPricePerUnit = [&w](double price, bool nudged) { return w.RoundPricePerUnit(price, nudged); };
    return c;
}

// The records supply the prices, but whether a task has sub-tasks is asked of the window by screen
// position.
std::vector<TaskPrice> ReadTasksOf(PricingWindow& w)
{
    std::vector<TaskPrice> tasks = ReadTaskPrices(w.TaskRecords());
    for (TaskPrice& t : tasks)
        t.hasSubTasks = w.HasSubTasks(t.PosOnScreen);
    return tasks;
}

// Rounds half to even at `decimals`.
double RoundHalfEven(double value, int decimals)
{
    // nearbyint follows the current rounding mode, by default to the nearest even number: 0.125 at
    // 2 decimals becomes 12.5, then 12, and gives 0.12.
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

// A quantity brought to the bordereau's decimals in the 4-decimal currency
// form (halves to even); true when it changed.
bool NormaliseQuantity(TaskPrice& t, int decimals)
{
    constexpr int CurrencyDecimals = 4;
    // A missing quantity becomes 1 and counts as a change.
    if (!t.Quantity) {
        t.Quantity = 1;
    } else {
        // The comparison is made in whole ten-thousandths, the unit of a 4-decimal currency value:
        // 1.125 becomes 11250.
        const double currency = std::nearbyint(*t.Quantity * 1e4);
        double rounded = 0;
        if (decimals >= CurrencyDecimals) {
            rounded = std::nearbyint(RoundHalfEven(*t.Quantity, decimals) * 1e4);
        } else {
            // With 2 decimals the step is 100 ten-thousandths: 11250 / 100 is 112.5, which goes to
            // the even 112, so 1.125 becomes 1.12.
            const double step = std::pow(10.0, CurrencyDecimals - decimals);
            rounded = std::nearbyint(currency / step) * step;
        }
        // Equal in ten-thousandths means unchanged, and the quantity keeps its digits beyond the
        // fourth decimal: 1.00001 is left as it is.
        if (rounded == currency)
            return false;
        t.Quantity = rounded / 1e4;
    }
    // `quantityShown` makes WriteBackAndShow put the new quantity into the sheet as well as the
    // records.
    t.changed = t.quantityShown = true;
    return true;
}

// Whether the internal quantities must be computed; option quantities are
// not asked while the bordereau coefficients use their fields.
bool RecallNeeded(PricingWindow& w, bool& updateOptionsQuantities)
{
    estimatefile::EstimateOptions& o = w.PricingOptions();
    // This test changes state: it clears the bit and drops the caller's request for option
    // quantities. A second call in the same run, as RecallInternalQuantities makes through
    // RecallOn, finds the request already dropped and gives the same answer.
    if ((o.ThirdEnvirWord & 0x800) && (o.EnvirWord & 0x800)) {
        o.ThirdEnvirWord = qint16(o.ThirdEnvirWord & ~0x800);
        updateOptionsQuantities = false;
    }
    return !w.Pricing().InternalQTIsOk || updateOptionsQuantities;
}

// Computes the internal quantities in memory only; writing the tasks back is left to the caller.
// It does nothing when RecallNeeded says the quantities still hold.
void RecallOn(PricingWindow& w, std::vector<TaskPrice>& tasks, bool fromCalcAllAndUpdate, bool& updateOptionsQuantities)
{
    estimatefile::EstimateOptions& o = w.PricingOptions();
    PricingState& state = w.Pricing();
    if (!RecallNeeded(w, updateOptionsQuantities))
        return;
    const ui::BusyCursor busy;
    // Within CalcAllAndUpdate the text is empty, so the panel goes on showing that run's own text.
    const KeptStatus status(fromCalcAllAndUpdate ? QString() : Text(4683));
    // This comes after the decision to run, so a request for option quantities can start the
    // computation and still be dropped from it.
    if (o.EnvirWord & 0x800)
        updateOptionsQuantities = false;
    InternalQuantityRequest request;
    request.EnvirWord = o.EnvirWord;
    request.optionQuantities = updateOptionsQuantities;
    // The option subtrees are marked only in a global or PR calculation, and once: SetOptionsOk,
    // set below, keeps later passes from doing it again.
    request.markOptionSubtrees = (state.FromCalculGlobal || state.FromCalculPR) && !state.SetOptionsOk;
    for (const TaskPrice* t : ComputeInternalQuantities(tasks, request))
        ui::MsgBox(Text(7648) + QLatin1Char(' ') + t->Label + QStringLiteral(" / ") + t->ThirdLines +
                       QStringLiteral(" est assimilé à un lien et non à une minute !") + QStringLiteral("\n\n") +
                       Text(7649),
                   ui::vbExclamation, Text(7650));
    if (request.markOptionSubtrees)
        state.SetOptionsOk = true;
    // From here on calls return early unless option quantities are asked for, until something such
    // as a switch of an optional task clears the flag.
    state.InternalQTIsOk = true;
}

// Pre-pass: the link masters priced and recorded first.
void PriceLinkMasters(std::vector<TaskPrice>& tasks, const PriceContext& c, LinkMasters& masters,
                      EmptyKindCoeffs& empty, RunReport& report, bool noMessageAtAll)
{
    // The pre-pass is left out altogether while the coefficients are in use.
    if (c.coefficientsInUse())
        return;
    bool tooMany = false;
    for (TaskPrice& t : tasks) {
        const std::optional<qint64> n = LinkNumberOf(t);
        // A master is a task whose first bordereau text is its own index, compared without regard
        // to case, with a link number of at least 1. The link mark is tested before BordText[0] is
        // read, and `n` is known to hold a value before it is compared.
        if (!CarriesLinkMark(t) || t.BordText[0]->compare(t.Index, Qt::CaseInsensitive) != 0 || !n || *n < 1)
            continue;
        if (*n > MaxLinkNumber) {
            // Each master above MaxLinkNumber is skipped, but the user is told once for the whole
            // pass.
            if (!tooMany && !noMessageAtAll)
                ui::MsgBox(Text(7160) + QStringLiteral("\n\n") + Text(7161), ui::vbInformation, Text(7162));
            tooMany = true;
            continue;
        }
        // The sums are thrown away because this pass only fills `masters`; PriceTree gathers the
        // real sums level by level afterwards.
        ParentSums unused;
        try {
            PriceTask(t, tasks, c, masters, unused, empty);
        } catch (const PricingFault& fault) {
            // A fault spoils only this master; the loop goes on with the next one.
            t.DataIsWrong = true;
            report(fault);
        }
    }
}

// Parents must have quantity 1 (an option parent 0): set, or told.
void CheckParentQuantities(std::vector<TaskPrice>& tasks)
{
    bool set = false;
    for (TaskPrice& t : tasks) {
        if (t.IsAMinute || !t.hasSubTasks)
            continue;
        // An option parent with a quantity other than 0 is only reported, by name, and keeps it. A
        // normal parent is corrected to 1, also when its quantity is missing, and one message at
        // the end covers all corrections.
        if (t.isOption()) {
            if (t.Quantity.value_or(0) != 0)
                ui::MsgBox(Text(4240) + QLatin1Char(' ') + t.Label + QLatin1Char(' ') + Text(4840), ui::vbCritical,
                           Text(995));
        } else if (!t.Quantity || *t.Quantity != 1) {
            t.Quantity = 1;
            t.changed = t.quantityShown = set = true;
        }
    }
    if (set)
        ui::MsgBox(Text(2070) + QStringLiteral("\n\n") + Text(6014), ui::vbExclamation, Text(5577));
}

// Tells of the first normal task without a quantity and stops there, changing nothing. A missing
// quantity counts as 0; options are passed over because an option head is stored with quantity 0.
void CheckZeroQuantities(const std::vector<TaskPrice>& tasks)
{
    for (const TaskPrice& t : tasks) {
        if (t.IsAMinute && !t.isOption() && t.Quantity.value_or(0) == 0) {
            ui::MsgBox(Text(8257) + QLatin1Char(' ') + t.Label.trimmed() + QStringLiteral("\n\n") + Text(8258),
                       ui::vbExclamation);
            return;
        }
    }
}

// The kinds priced at zero because their coefficient is empty.
void TellEmptyKindCoeffs(const EmptyKindCoeffs& empty)
{
    if (empty.tasks.isEmpty())
        return;
    // A set is sorted, so kinds 12 and 3 are listed as "03, 12".
    auto list = [](const std::set<int>& kinds) {
        QStringList numbers;
        for (int k : kinds)
            numbers << QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        return numbers.join(QStringLiteral(", "));
    };
    // At most the first ten tasks are listed, to keep the message box readable.
    QString text = Text(9871) + QStringLiteral("\n\n") + empty.tasks.mid(0, 10).join(QStringLiteral("\n"));
    if (!empty.supplyKinds.empty())
        text += QStringLiteral("\n\n") + Text(9873) + QStringLiteral(" : ") + list(empty.supplyKinds);
    if (!empty.labourKinds.empty())
        text += QStringLiteral("\n") + Text(9874) + QStringLiteral(" : ") + list(empty.labourKinds);
    ui::MsgBox(text, ui::vbExclamation, Text(9872));
}

// Steps 4 to 15: every price of the tree, in memory. True when the forced-price
// compensation changed the selling prices of other tasks.
bool PriceTree(PricingWindow& w, std::vector<TaskPrice>& tasks, bool& msgErrorDisp, bool noMessageAtAll,
               RunReport& report)
{
    estimatefile::EstimateOptions& o = w.PricingOptions();
    PricingState& state = w.Pricing();
    const PriceContext c = ContextOf(w);
    LinkMasters masters;
    EmptyKindCoeffs empty;
    PriceLinkMasters(tasks, c, masters, empty, report, noMessageAtAll);
    for (TaskPrice& t : tasks) {
        // In mode 0 every task takes the window's one coefficient instead of its own.
        if (o.PVMode == 0)
            t.Coeff = float(state.CoeffMajor);
        t.IsAMinute = true;
        // Every task is flagged here; CalcAllAndUpdate later drops the flag where nothing differs
        // from what was read.
        t.changed = true;
    }
    const int decimals = GetNbDecRoundedQtyInBordereau(o.RoundedQtyInBordereau);
    bool quantityChanged = false;
    auto price = [&](TaskPrice& t, ParentSums& sums) {
        try {
            PriceTask(t, tasks, c, masters, sums, empty);
        } catch (const PricingFault& fault) {
            t.DataIsWrong = true;
            // The faulty task also marks its parent's sums, so that the parent does not take an
            // incomplete sum for a good one.
            sums.anyWrong = true;
            report(fault);
        }
    };
    auto receive = [&](TaskPrice& t, const ParentSums& sums) {
        try {
            UpdateParent(t, sums, c);
        } catch (const PricingFault& fault) {
            t.DataIsWrong = true;
            report(fault);
        }
    };
    // NormaliseQuantity stands on the left of the `||` on purpose: the other way round, the first
    // changed quantity would keep all later ones from being rounded.
    GatherLevels(
        tasks, [&](TaskPrice& t) { quantityChanged = NormaliseQuantity(t, decimals) || quantityChanged; }, price,
        receive);
    // The steps below read the root with front(), which needs at least one task.
    if (tasks.empty())
        return false;
    // The root has no parent to receive its price, so it is priced by itself after the levels
    // below it, into sums nobody reads.
    ParentSums rootSums;
    price(tasks.front(), rootSums);
    bool noOptions = false;
    RecallOn(w, tasks, true, noOptions);
    if (o.ProhibitsQtyDiffOne && !noMessageAtAll)
        CheckParentQuantities(tasks);
    if (o.ProhibitsZeroInTasks && !noMessageAtAll)
        CheckZeroQuantities(tasks);
    bool forcedFound = false;
    bool compensated = false;
    if (o.ForcedPriceHasToBeCompensated) {
        try {
            const CompensationResult compensation = CompensateForcedPrices(tasks);
            forcedFound = compensation.forcedFound;
            compensated = compensation.moved;
            // When the difference cannot be spread, the selling prices are marked wrong even in a
            // silent run; only the message box depends on `noMessageAtAll`.
            if (!compensation.spreadable && !msgErrorDisp && !state.NoMoreMessage) {
                if (!noMessageAtAll)
                    ui::MsgBox(Text(6846) + QStringLiteral("\n\n") + Text(5880) + QLatin1Char('\n') + Text(6027),
                               ui::vbCritical);
                startup::SetGlobalPVIsWrong(w.Base(), true);
                msgErrorDisp = true;
                if (state.FromCalculGlobal || state.FromCalculPR)
                    state.NoMoreMessage = true;
                startup::G().DialogValue6 = 0;
            }
            if (compensation.belowCost && !state.NoMoreMessage) {
                if (!noMessageAtAll)
                    ui::MsgBox(Text(CompensationBelowCostText), ui::vbExclamation);
                if (state.FromCalculGlobal || state.FromCalculPR)
                    state.NoMoreMessage = true;
            }
        } catch (const PricingFault& fault) {
            report(fault);
        }
    }
    // Tasks without a forced price take their calculated one, compensation included, so the steps
    // below can read the Forced fields of any task.
    for (TaskPrice& t : tasks) {
        if (!t.ForcedMode) {
            t.ForcedSellingPricePerUnit = t.SellingPricePerUnit;
            t.ForcedSellingTotalPrice = t.SellingTotalPrice;
        }
    }
    // The estimate's main prices are taken before the rounding below.
    o.MainUnforcedSellingDevisPrice = tasks.front().SellingTotalPrice.value_or(0);
    o.MainUnforcedPRDevisPrice = tasks.front().TotalPrice.value_or(0);
    o.MainPRDevisPrice = tasks.front().ForcedTotalPrice.value_or(0);
    if (c.UnitPricesRounded || forcedFound) {
        // The estimate sells for its exact total at the rounding: the tasks' roundings are carried.
        const double exactSelling = tasks.front().ForcedSellingTotalPrice.value_or(0);
        // `exactSelling` has to be read before this call, which may change the root's total. A
        // forced price alone also leads here, but the difference is carried only when unit prices
        // are rounded.
        RoundSellingPrices(tasks, c, report);
        if (c.UnitPricesRounded)
            CarryRoundingDifference(tasks, c, exactSelling, report);
    }
    // Both bits must be set, and only the root gets this value.
    if ((o.EnvirWord & 0x800) && (o.EnvirWord & 0x4000)) {
        TaskPrice& root = tasks.front();
        root.PVAfterCoeffs =
            c.plain(ValueAfterCoeffs(root.BordValue, c.MinutePriceDigits, root.SellingTotalPrice.value_or(0)));
    }
    if (!noMessageAtAll)
        TellEmptyKindCoeffs(empty);
    if (quantityChanged && !noMessageAtAll)
        ui::MsgBox(Text(4216), ui::vbInformation);
    return compensated;
}

// Step 16: the tasks written back and their rows rewritten.
void WriteBackAndShow(PricingWindow& w, std::vector<TaskPrice>& tasks)
{
    dao::Recordset& records = w.TaskRecords();
    sheet::Workbook& book = w.PricingBook();
    const RowWriterSettings settings = w.RowSettings();
    const HasChildren hasChildren = [&w](int position) { return w.HasSubTasks(position); };
    // The flag returns to its earlier value on every way out, also when a write throws.
    const QScopedValueRollback<bool> recall(w.RunningRecallFlag(), true);
    // The sheet is calculated and drawn once, after every row is written.
    const bool autoRecalc = book.autoRecalc();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    book.setAutoRecalc(false);
    // Recalculation comes back before repainting, so the sheet is drawn with calculated values.
    const auto restoreBook = qScopeGuard([&] {
        book.setAutoRecalc(autoRecalc);
        book.setRepaint(repaint);
    });
    WriteTaskPrices(records, tasks, [&](TaskPrice& t) {
        const int row = t.PosOnScreen + TaskSheetFirstRow;
        // Only a quantity changed by this run is written to its cell; the flag is then cleared so
        // that it is not written again.
        if (t.quantityShown)
            book.sheet(1).setNumber(row, QuantityColumn, t.Quantity.value_or(0));
        t.quantityShown = false;
        int bordereauRow = 0;
        X_PullBasicDataInSheet1(book, records, hasChildren, row, false, bordereauRow, false, settings);
    });
}

} // namespace

// Throws when the window has no PricingWindow, so callers may use the reference without a test.
// The object stays the window's.
PricingWindow& PricingOf(startup::EstimateWindowBase& window)
{
    if (auto* pricing = window.Find<PricingWindow>())
        return *pricing;
    throw std::logic_error("the estimate window does not price its tasks");
}

void CalcAllAndUpdate(startup::EstimateWindowBase& window, bool& MsgErrorDisp, bool NoMessageAtAll)
{
    PricingWindow& w = PricingOf(window);
    MsgErrorDisp = false;
    const ui::BusyCursor busy;
    QCoreApplication::processEvents();
    dao::Recordset& records = w.TaskRecords();
    bool compensated = false;
    {
        // The inner block ends before ReadInformation below, so the records are back on their
        // former place when the information is read.
        const KeptPlace kept(records);
        std::vector<TaskPrice> tasks = ReadTasksOf(w);
        // With MasterDoNotCalcTree set nothing is priced, but the tasks still go through
        // WriteBackAndShow.
        if (!w.Pricing().MasterDoNotCalcTree) {
            // The kinds price the tasks: their amounts as exact as the job's price of view E.
            if (w.PricingOptions().PVMode > 0)
                TakeExactKindAmounts(w.EstimateDatabase(), tasks);
            // The copy is taken after the exact kind amounts are in, so those amounts alone do not
            // count as changes.
            const std::vector<TaskPrice> asRead = tasks;
            const KeptStatus status(Text(5655));
            RunReport report(w, NoMessageAtAll);
            compensated = PriceTree(w, tasks, MsgErrorDisp, NoMessageAtAll, report);
            // PriceTree flags every task as changed; comparing with `asRead` leaves only those
            // that really differ to be written.
            KeepOnlyRealChanges(tasks, asRead);
        }
        WriteBackAndShow(w, tasks);
    }
    w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
    // Told once the run's own status text is gone.
    if (compensated && !NoMessageAtAll)
        estimatefile::ShowStatusNotice(Text(ForcedPricesCompensatedText));
    QCoreApplication::processEvents();
}

void RecallInternalQuantities(startup::EstimateWindowBase& window, bool& FromCalcAllAndUpdate,
                              bool& UpdateOptionsQuantities)
{
    PricingWindow& w = PricingOf(window);
    // Asked before the tasks are read, so that a call with nothing to do costs no pass over the
    // records.
    if (!RecallNeeded(w, UpdateOptionsQuantities))
        return;
    dao::Recordset& records = w.TaskRecords();
    const KeptPlace kept(records);
    std::vector<TaskPrice> tasks = ReadTasksOf(w);
    const std::vector<TaskPrice> asRead = tasks;
    RecallOn(w, tasks, FromCalcAllAndUpdate, UpdateOptionsQuantities);
    KeepOnlyRealChanges(tasks, asRead);
    // The empty callback means that only the records are written; the sheet rows stay as they are.
    WriteTaskPrices(records, tasks, [](TaskPrice&) {});
}

} // namespace bordereau
