// Coefficient changes: fixed minute prices compensated in the coefficients,
// the environment's coefficients into the tasks (and their formulas frozen),
// the offer to reprice the minutes, and the snapshot that tells whether the
// coefficients changed.
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/PriceSteps.h"
#include "estimate/environment/PriceModes.h"
#include "sheetdialogs/PasteName.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCoreApplication>
#include <QDateTime>

#include <optional>

namespace bordereau {

namespace {

using startup::Text;

constexpr int FirstKindRow = 4; // kind k on row k + 4 of the environment's kind sheets
constexpr int LabourKindSheet = 3, SupplyKindSheet = 4;
constexpr int MainValueSheet = 2, MainValueRow = 7, MainValueColumn = 3;
constexpr int SellingPriceColumnFirst = 26, SellingPriceColumnLast = 31; // ViewColumnDefs entries

// The kind of a minute line as an index of the coefficients: 0 for null or out of range.
std::size_t KindIndex(const QVariant& kind)
{
    // A null, negative or too large kind falls back to entry 0, so a damaged record uses the first
    // coefficient instead of indexing past the arrays.
    const int k = kind.isNull() ? 0 : kind.toInt();
    return std::size_t(k >= 0 && k < startup::KindCount ? k : 0);
}

// The coefficient values of the fixed and free lines of the considered tasks.
struct FixedPriceSums {
    // fixedCoeffValue is what the lines with a fixed price would be worth by the coefficients,
    // fixedValue what their fixed prices bring, and freeCoeffValue the worth of the remaining
    // lines. The gap between the first and the last written here, fixedCoeffValue minus
    // fixedValue, is what the free lines have to absorb.
    double fixedCoeffValue = 0, freeCoeffValue = 0, fixedValue = 0;
};

// Seeks the first minute line of the task, walks on in index order and adds each line to the fixed
// or the free side. The task's InternalQuantity must hold a value, since it is dereferenced
// unchecked; the caller skips tasks where it is null or 0.
void AddMinuteLines(dao::Recordset& lines, const TaskPrice& task, bool perKind, const std::array<double, 100>& supply,
                    const std::array<double, 100>& time, FixedPriceSums& sums)
{
    const double iq = *task.InternalQuantity;
    try {
        lines.Seek(u">=", {task.Index, 1});
    } catch (const dao::Error&) {
        return;
    }
    if (lines.NoMatch())
        return;
    for (; !lines.EOF_(); lines.MoveNext()) {
        const int number = lines("LineNumber").Value().toInt();
        // The recordset is not filtered by task, so the walk ends at the first record of another
        // task or outside the line number range.
        if (lines("TaskIndex").Value().toString() != task.Index || number < 1 || number > LastMinuteLine)
            break;
        if (lines("Quantity").Value().toDouble() == 0)
            continue;
        // Without perKind, entry 0 serves for every line; WriteCoeffInTree fills all entries with
        // the same value, so the choice of entry does not matter there.
        const std::size_t s = perKind ? KindIndex(lines("SupplyKind").Value()) : 0;
        const std::size_t t = perKind ? KindIndex(lines("TimeKind").Value()) : 0;
        const QVariant totalSupply = lines("TotalSupply").Value();
        const QVariant totalTime = lines("TotalAmountForTime").Value();
        double value = 0;
        if (!totalSupply.isNull())
            value += iq * totalSupply.toDouble() * supply[s];
        if (!totalTime.isNull())
            value += iq * totalTime.toDouble() * time[t];
        // A value in FreeDouble2 other than null and 0 marks a fixed price. -1 marks a group line
        // covered by its heading: its worth by the coefficients goes to the fixed side, but it
        // adds no price, because the heading's price already includes it. The amount itself is
        // read from LineSellingPrice.
        const QVariant fixed = lines("FreeDouble2").Value();
        if (!fixed.isNull() && fixed.toDouble() != 0) {
            sums.fixedCoeffValue += value;
            const QVariant price = lines("LineSellingPrice").Value();
            if (fixed.toDouble() != -1 && !price.isNull())
                sums.fixedValue += iq * price.toDouble();
        } else {
            sums.freeCoeffValue += value;
        }
    }
}

// A number of the environment workbook; 0 when the cell holds none.
double EnvironmentNumber(sheet::Workbook& book, int sheetNumber, int row, int column)
{
    // A workbook with too few sheets reads like an empty cell, so callers handle one case, 0, for
    // both.
    if (sheetNumber > book.sheetCount())
        return 0;
    return book.sheet(sheetNumber).number(row, column);
}

// After the kind coefficients changed: compensation, recalculation outside
// the environment view, and the offer to reprice the minutes.
void RepriceAfterCoeffs(startup::EstimateWindowBase& window)
{
    // Compensation comes first because it rescales the coefficients that the recalculation and the
    // repricing then work with.
    CompensateFixedMinutePrices(window);
    if (window.TheWhereAmIString.compare(QLatin1String("E"), Qt::CaseInsensitive) != 0) {
        bool unspread = false;
        CalcAllAndUpdate(window, unspread, false);
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    OfferSellingPriceRecalculation(window);
}

// A global or cost recalculation writes the coefficients only when allowed (DialogValue6).
bool CoefficientsHeldBack(PricingWindow& w)
{
    // Pending events run before the flags are read, so a change they make to the pricing state
    // still counts.
    QCoreApplication::processEvents();
    const PricingState& state = w.Pricing();
    return (state.FromCalculGlobal || state.FromCalculPR) && startup::G().DialogValue6 == 0;
}

} // namespace

// Scales the coefficients so that the estimate's total stays what the coefficients alone would
// give, although some lines have fixed prices. It multiplies the stored coefficients in place, so
// they must be freshly written before each call; a second call would scale already scaled values.
void CompensateFixedMinutePrices(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    const estimatefile::EstimateOptions& o = w.PricingOptions();
    if (!o.MinutePriceHasToBeCompensated)
        return;
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    const auto slot = startup::SlotIndex(window.QuotationID);
    auto& supply = e.SupplyKindCoeffs.at(slot);
    auto& time = e.TimeKindCoeffs.at(slot);
    std::vector<TaskPrice> tasks = ReadTaskPrices(w.TaskRecords());
    FixedPriceSums sums;
    dao::Recordset& lines = w.MinuteRecords();
    for (TaskPrice* t : InScreenOrder(tasks)) {
        // Options, tasks with no internal quantity and parents stay out of the sums; a parent's
        // worth is already counted in its leaves. A null option mark counts as no option.
        if (t->IsAnOption.value_or(0) != 0 || t->InternalQuantity.value_or(0) == 0 || w.HasSubTasks(t->PosOnScreen))
            continue;
        AddMinuteLines(lines, *t, o.PVMode != 0, supply, time, sums);
    }
    // With no free line there is nothing to carry the difference and f would divide by zero. The
    // coefficients stay as they are, and the user is told only when the fixed prices really differ
    // from the computed worth.
    if (sums.freeCoeffValue == 0) {
        if (sums.fixedCoeffValue != sums.fixedValue) {
            ui::SetMousePointer(ui::MousePointer::Default);
            ui::MsgBox(Text(7672) + QStringLiteral("\n\n") + Text(7673), ui::vbCritical, Text(7674));
        }
        return;
    }
    // With free lines worth 800, fixed lines worth 200 by the coefficients and fixed prices of
    // 300, f = (800 + (200 - 300)) / 800 = 0.875. The free lines then bring 700, and 700 + 300
    // gives the 1000 expected without fixed prices.
    const double f = (sums.freeCoeffValue + (sums.fixedCoeffValue - sums.fixedValue)) / sums.freeCoeffValue;
    // One factor for supply and time of every kind keeps the proportions between the kinds.
    for (std::size_t k = 0; k < std::size_t(startup::KindCount); ++k) {
        supply[k] *= f;
        time[k] *= f;
    }
    PricingState& state = w.Pricing();
    // CoeffMajor is a percentage of the selling price, so it is turned into a multiplier, scaled
    // by f and turned back. At 20 the multiplier is 1 / (1 - 0.2) = 1.25; with f = 0.8 the product
    // is 1 and CoeffMajor becomes 0. The tests on 100 and on a zero product avoid dividing by
    // zero.
    if (o.PVMode == 0 && state.CoeffMajor != 100) {
        const double m = 1 / (1 - state.CoeffMajor / 100);
        if (m * f != 0)
            state.CoeffMajor = (1 - 1 / (m * f)) * 100;
    }
}

// Applies the environment's single coefficient to all kinds of the estimate's slot, then
// compensates and reprices. Nothing is touched when a running recalculation may not write
// coefficients.
void WriteCoeffInTree(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    if (CoefficientsHeldBack(w))
        return;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    PricingState& state = w.Pricing();
    state.CoeffMajor = 0;
    double c = 0;
    if (sheet::Workbook* environment = w.EnvironmentBook()) {
        c = EnvironmentNumber(*environment, 2, 10, 3);
        state.CoeffMajor = EnvironmentNumber(*environment, 2, 10, 8);
    } else {
        ui::MsgBox(Text(7417), ui::vbCritical);
    }
    // An empty cell or an absent environment workbook counts as 1, so costs pass into prices
    // unchanged instead of becoming 0.
    if (c == 0)
        c = 1;
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    const auto slot = startup::SlotIndex(window.QuotationID);
    e.SupplyKindCoeffs.at(slot).fill(c);
    e.TimeKindCoeffs.at(slot).fill(c);
    RepriceAfterCoeffs(window);
}

// Takes one coefficient per kind from the labour and supply sheets. Unlike WriteCoeffInTree it
// leaves a 0 as it is and does not touch CoeffMajor.
void WriteMultipleCoeffInTree(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    if (CoefficientsHeldBack(w))
        return;
    // In mode 2 this refreshes the CoeffsAreAutoSet option from the workbook before the
    // recalculation below starts.
    SetCoeffsAreAutoSet(window);
    QCoreApplication::processEvents();
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    const bool modeOne = w.PricingOptions().PVMode == 1;
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    const auto slot = startup::SlotIndex(window.QuotationID);
    sheet::Workbook* environment = w.EnvironmentBook();
    // A cell without a number gives 0: the pricing then names the tasks that use that kind.
    for (int k = 0; k < startup::KindCount; ++k) {
        // Kind 0 is read on row 4, kind 1 on row 5 and so on; mode 1 takes its coefficients one
        // column further right than the other modes.
        const int row = k + FirstKindRow;
        e.TimeKindCoeffs.at(slot)[std::size_t(k)] =
            environment ? EnvironmentNumber(*environment, LabourKindSheet, row, modeOne ? 10 : 9) : 0;
        e.SupplyKindCoeffs.at(slot)[std::size_t(k)] =
            environment ? EnvironmentNumber(*environment, SupplyKindSheet, row, modeOne ? 8 : 7) : 0;
    }
    RepriceAfterCoeffs(window);
}

void WriteCoeffsOnLeavingEnviron(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    PricingState& state = w.Pricing();
    // During a global recalculation the coefficients are written at the first exit only.
    if (state.AlreadyDoneEnv && state.FormMDIEnv)
        return;
    if (w.PricingOptions().PVMode != 0)
        WriteMultipleCoeffInTree(window);
    else
        WriteCoeffInTree(window);
    // Without FormMDIEnv the mark is left alone, and the next exit writes the coefficients again.
    if (state.FormMDIEnv)
        state.AlreadyDoneEnv = true;
}

// Only mode 2 derives the option from the workbook, and an absent workbook then gives false. The
// other modes return the stored option unchanged.
bool SetCoeffsAreAutoSet(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    estimatefile::EstimateOptions& o = w.PricingOptions();
    if (o.PVMode != 2)
        return o.CoeffsAreAutoSet;
    const sheet::Workbook* book = w.EnvironmentBook();
    o.CoeffsAreAutoSet = book && environment::CoefficientsAreAutoSet(*book);
    return o.CoeffsAreAutoSet;
}

// Replaces the coefficient formulas by their present values, after offering a save and asking for
// confirmation. The result tells whether the CoeffsAreAutoSet option changed, not whether the
// freeze took place: a refusal, a failed save and a freeze without effect on the option all return
// false.
bool FreezeCalculatedCoefficients(startup::EstimateWindowBase& window, const QDateTime& lastSave,
                                  const std::function<bool()>& saveEstimate)
{
    PricingWindow& w = PricingOf(window);
    // 0.009 of a day is 777.6 seconds, cut to 777, or about 13 minutes. An estimate without a
    // valid save time is asked about too.
    constexpr qint64 SaveReminderSeconds = qint64(0.009 * 86400);
    if (!lastSave.isValid() || lastSave.secsTo(QDateTime::currentDateTime()) > SaveReminderSeconds) {
        const QString question = Text(6749) + QStringLiteral("\r\r") + Text(5908);
        // Answering No goes on without saving; only a save that was asked for and failed stops the
        // freeze.
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, Text(5908)) == ui::vbYes && !saveEstimate()) {
            ui::MsgBox(Text(4092), ui::vbCritical);
            window.SetNeedToSave();
            window.GiveFocusTOActiveControl();
            return false;
        }
    }
    const QString warning = Text(7577) + QStringLiteral("\r\r") + Text(7578) + QStringLiteral("\r\r") + Text(7579);
    if (ui::MsgBox(warning, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(7580)) != ui::vbYes)
        return false;
    // Columns 9 and 7 are the ones WriteMultipleCoeffInTree reads outside mode 1.
    if (sheet::Workbook* environment = w.EnvironmentBook())
        for (const auto& [sheetNumber, column] : {std::pair{LabourKindSheet, 9}, std::pair{SupplyKindSheet, 7}}) {
            if (sheetNumber > environment->sheetCount())
                continue;
            sheet::Sheet& kinds = environment->sheet(sheetNumber);
            // Only formula cells are rewritten, so numbers typed by hand are not touched.
            for (int row = FirstKindRow; row < FirstKindRow + startup::KindCount; ++row)
                if (kinds.hasFormula(row, column))
                    kinds.setValue(row, column, kinds.value(row, column));
        }
    // The old option must be kept first, because SetCoeffsAreAutoSet overwrites it in mode 2.
    const bool wasAutoSet = w.PricingOptions().CoeffsAreAutoSet;
    const bool changed = SetCoeffsAreAutoSet(window) != wasAutoSet;
    window.SetNeedToSave();
    window.GiveFocusTOActiveControl();
    return changed;
}

// Binds the selected free-area cell of the bordereau to a variable of the environment. The
// environment must be unlocked and present and the bordereau must be the current view; each way
// out gives the focus back to the active control.
void WriteVariableInBordereau(startup::EstimateWindowBase& window, const std::function<void(QDialog&)>& runModal)
{
    constexpr int LastColumnBeforeFreeArea = 26;
    PricingWindow& w = PricingOf(window);
    sheet::Workbook* environment = w.EnvironmentBook();
    if (w.PricingOptions().EnvironIsLocked) {
        ui::MsgBox(Text(7495), ui::vbExclamation);
        window.GiveFocusTOActiveControl();
        return;
    }
    if (window.TheWhereAmIString != QLatin1String("B") || !environment) {
        ui::Beep();
        window.GiveFocusTOActiveControl();
        return;
    }
    sheet::Workbook& book = w.PricingBook();
    const sheet::Sheet& s = book.current();
    const std::optional<sheet::CellRef> at = sheetcommands::SingleSelectedCell(s);
    // Column 26 (Z) is still refused and 27 (AA) is the first accepted. Without a single selected
    // cell neither branch runs.
    if (at && at->col <= LastColumnBeforeFreeArea)
        ui::MsgBox(Text(4371), ui::vbExclamation);
    else if (at)
        sheetcommands::BindCellToVariable(
            QStringLiteral("INBORDEREAU"), s, *at, *environment, book, [&window] { window.SetNeedToSave(); }, runModal);
    window.GiveFocusTOActiveControl();
}

// Reprices the minutes once the conditions allow it, asking the user only when the options leave
// the choice open.
void OfferSellingPriceRecalculation(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    const PricingState& state = w.Pricing();
    const estimatefile::EstimateOptions& o = w.PricingOptions();
    if ((state.FromCalculGlobal || state.FromCalculPR) && startup::G().DialogValue6 == 0)
        return;
    // Minute prices that no visible column shows are not recomputed, unless ForcePVVentilation
    // demands it.
    if (!state.ForcePVVentilation && !PVColsAreShown(window.QuotationID))
        return;
    // WriteThePVs 1 reprices without a question, 2 declines without one, and other values ask,
    // with No as the default. A global recalculation skips this block, so it reprices even when
    // the option is 2.
    if (!state.FromCalculGlobal && o.WriteThePVs != 1) {
        if (o.WriteThePVs == 2)
            return;
        const QString question = Text(6800) + QStringLiteral("\n\n") + Text(1447) + QStringLiteral("\n\n") + Text(4651);
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
            return;
    }
    w.RecalculateMinutesWithPrices();
}

// Records the coefficients now in use, for ActivatedCoeffsChanged to compare with later.
void SetActivatedTimePV(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    PricingState& state = w.Pricing();
    // While the global price is wrong, the snapshot holds NoActivatedCoeff throughout instead of
    // coefficients that led to a wrong result.
    if (window.GlobalPVIsWrong) {
        for (auto& row : state.ActivatedKindCoeffs)
            row.fill(NoActivatedCoeff);
        state.ActivatedMainValue = NoActivatedCoeff;
        return;
    }
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    const auto slot = startup::SlotIndex(window.QuotationID);
    for (std::size_t k = 0; k < std::size_t(startup::KindCount); ++k) {
        // Values are narrowed to float here and again in the comparison. A double such as 1.1
        // differs from its float form, so narrowing one side only would report a change that never
        // happened.
        state.ActivatedKindCoeffs[0][k] = float(e.SupplyKindCoeffs.at(slot)[k]);
        state.ActivatedKindCoeffs[1][k] = float(e.TimeKindCoeffs.at(slot)[k]);
    }
    sheet::Workbook* environment = w.EnvironmentBook();
    state.ActivatedMainValue =
        environment ? EnvironmentNumber(*environment, MainValueSheet, MainValueRow, MainValueColumn) : 0;
}

// Compares the present main value and kind coefficients with the snapshot and stops at the first
// difference. Both sides read an absent environment as 0, so that alone is no change.
bool ActivatedCoeffsChanged(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    const PricingState& state = w.Pricing();
    sheet::Workbook* environment = w.EnvironmentBook();
    const double main =
        environment ? EnvironmentNumber(*environment, MainValueSheet, MainValueRow, MainValueColumn) : 0;
    if (main != state.ActivatedMainValue)
        return true;
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    const auto slot = startup::SlotIndex(window.QuotationID);
    for (std::size_t k = 0; k < std::size_t(startup::KindCount); ++k)
        if (float(e.SupplyKindCoeffs.at(slot)[k]) != state.ActivatedKindCoeffs[0][k] ||
            float(e.TimeKindCoeffs.at(slot)[k]) != state.ActivatedKindCoeffs[1][k])
            return true;
    return false;
}

// One column of the selling price range with a width above 0 is enough; a width of 0 means hidden.
bool PVColsAreShown(int slot)
{
    const auto& definitions = startup::G().Estimates.ViewColumnDefs.at(startup::SlotIndex(slot));
    for (int i = SellingPriceColumnFirst; i <= SellingPriceColumnLast; ++i)
        if (definitions[std::size_t(i)].Width > 0)
            return true;
    return false;
}

} // namespace bordereau
