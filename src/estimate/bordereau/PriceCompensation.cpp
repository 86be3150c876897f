// The forced-price compensation and the rounding pass of selling prices.
#include "estimate/bordereau/PriceSteps.h"

#include "startup/GeneralUtilities.h"

#include <algorithm>
#include <cmath>

namespace bordereau {

namespace {

// The margin is a percentage of the selling amount, not of the cost: selling 125 at cost 100 gives
// 20. A selling amount of 0 gives 0 instead of a division by zero.
float MarginOfTotals(double selling, double cost)
{
    return selling == 0 ? 0.0f : float(100 * (selling - cost) / selling);
}

// The minute rounding of one task of the rounding pass.
void RoundMinuteSelling(TaskPrice& t, const PriceContext& c)
{
    const double q = Need(t.Quantity);
    t.SellingPricePerUnit = c.nudged(Need(t.SellingPricePerUnit));
    t.ForcedSellingPricePerUnit = c.nudged(Need(t.ForcedSellingPricePerUnit));
    // The totals are taken from the unit prices just rounded, so that quantity times stored unit
    // price gives the stored total.
    t.SellingTotalPrice = q * *t.SellingPricePerUnit;
    t.ForcedSellingTotalPrice = q * *t.ForcedSellingPricePerUnit;
    if (c.coefficientsInUse())
        t.PVAfterCoeffs =
            c.plain(q * c.plain(ValueAfterCoeffs(t.BordValue, c.MinutePriceDigits, *t.SellingPricePerUnit)));
    t.changed = true;
}

bool BasisPriceForced(const TaskPrice& t)
{
    // A null ByTotal makes byUnit() false, so such a task is judged by its forced total.
    return (t.byUnit() ? t.ForcedPricePerUnit : t.ForcedTotalPrice).has_value();
}

bool CountsAsUnforced(const TaskPrice& t)
{
    return t.IsAMinute && !CountsAsForced(t);
}

// An unforced task that would sell at or below its cost once its selling prices are scaled by `k`.
bool LeftAtOrBelowCost(const TaskPrice& t, float k)
{
    if (!CountsAsUnforced(t))
        return false;
    const double selling = Need(t.SellingTotalPrice);
    // With selling 110, cost 100 and k 0.9 the price falls to 99 and the margin turns negative. A
    // zero selling price is left out, since its margin of 0 would count as a hit.
    return selling != 0 && MarginOfTotals(selling * k, Need(t.TotalPrice)) <= 0;
}

} // namespace

bool CountsAsForced(const TaskPrice& t)
{
    // The mode alone forces nothing: a coefficient or a price in the task's own basis must be
    // there too.
    return t.IsAMinute && t.ForcedMode && (t.ForcedCoeff || BasisPriceForced(t));
}

bool SellingTyped(const TaskPrice& t)
{
    // A forced price with a forced coefficient of exactly 0 is a selling price; LockTask writes
    // this pair. With a null or non-zero coefficient the same price counts as a cost.
    return t.ForcedMode && BasisPriceForced(t) && t.ForcedCoeff && *t.ForcedCoeff == 0;
}

bool CostTyped(const TaskPrice& t)
{
    return t.ForcedMode && BasisPriceForced(t) && !SellingTyped(t);
}

CompensationResult CompensateForcedPrices(std::vector<TaskPrice>& tasks)
{
    CompensationResult result;
    result.forcedFound = std::any_of(tasks.begin(), tasks.end(), CountsAsForced);
    if (!result.forcedFound || tasks.empty())
        return result;
    double unforced = 0;
    for (const TaskPrice& t : tasks)
        if (CountsAsUnforced(t))
            unforced += Need(t.InternalQuantity) * Need(t.byUnit() ? t.SellingPricePerUnit : t.SellingTotalPrice);
    // There is nothing to spread over, and k would divide by zero. No task has been touched yet,
    // here or at the next refusal.
    if (unforced == 0) {
        result.spreadable = false;
        return result;
    }
    const TaskPrice& root = tasks.front();
    // Unforced sales of 600, a computed total of 1000 and a forced total of 1060 give k = 540 /
    // 600 = 0.9: the unforced tasks give back the 60 that the forced ones added.
    const float k = float((unforced + Need(root.SellingTotalPrice) - Need(root.ForcedSellingTotalPrice)) / unforced);
    // Only a cut is checked against cost, and a single failing task refuses the whole
    // compensation.
    if (k <= 0 || (k < 1 && std::any_of(tasks.begin(), tasks.end(),
                                        [k](const TaskPrice& t) { return LeftAtOrBelowCost(t, k); }))) {
        result.belowCost = true;
        return result;
    }
    result.moved = k != 1.0f;
    // A parent's effective cost stays the sum of its tasks' effective costs,
    // forced ones included: only selling prices are compensated.
    for (TaskPrice& t : tasks) {
        t.changed = true;
        if (CountsAsUnforced(t)) {
            t.SellingPricePerUnit = Need(t.SellingPricePerUnit) * k;
            t.SellingTotalPrice = Need(t.SellingTotalPrice) * k;
            t.Coeff = MarginOfTotals(*t.SellingTotalPrice, Need(t.TotalPrice));
        } else if (!t.IsAMinute) {
            t.ForcedSellingPricePerUnit = t.SellingPricePerUnit;
            t.ForcedSellingTotalPrice = t.SellingTotalPrice;
            t.ForcedCoeff = MarginOfTotals(Need(t.ForcedSellingTotalPrice), Need(t.ForcedTotalPrice));
        }
    }
    return result;
}

void RoundSellingPrices(std::vector<TaskPrice>& tasks, const PriceContext& c, const FaultReport& report)
{
    auto gather = [&](TaskPrice& t, ParentSums& sums) {
        try {
            if (t.IsAMinute)
                RoundMinuteSelling(t, c);
            // Under compensation the parents' selling sum is built from the forced totals, so both
            // sums agree; otherwise it keeps to the computed ones.
            sums.selling += Need(c.ForcedPriceHasToBeCompensated ? t.ForcedSellingTotalPrice : t.SellingTotalPrice);
            sums.forcedSelling += Need(t.ForcedSellingTotalPrice);
            if (c.coefficientsInUse())
                sums.afterCoeffs += t.PVAfterCoeffs.value_or(0);
        } catch (const PricingFault& fault) {
            // A null in the arithmetic ends the work on this task only: it is marked and reported,
            // and the fault goes no further.
            t.DataIsWrong = true;
            report(fault);
        }
    };
    auto receive = [&](TaskPrice& t, const ParentSums& sums) {
        const double q = Need(t.Quantity);
        // A parent's unit price is the sum of its subtasks' totals, and its own quantity comes on
        // top: 40 + 60 with quantity 3 gives unit 100 and total 300.
        t.SellingPricePerUnit = sums.selling;
        if (c.coefficientsInUse())
            t.PVAfterCoeffs = q * c.nudged(sums.afterCoeffs);
        t.ForcedSellingPricePerUnit = sums.forcedSelling;
        t.SellingTotalPrice = q * sums.selling;
        t.ForcedSellingTotalPrice = q * sums.forcedSelling;
        t.Coeff = MarginOfTotals(*t.SellingTotalPrice, t.TotalPrice.value_or(0));
        t.ForcedCoeff = MarginOfTotals(*t.ForcedSellingTotalPrice, t.ForcedTotalPrice.value_or(0));
        t.changed = true;
    };
    GatherLevels(
        tasks, [](TaskPrice&) {}, gather, receive);
}

void CarryRoundingDifference(std::vector<TaskPrice>& tasks, const PriceContext& c, double exactTotal,
                             const FaultReport& report)
{
    if (tasks.empty())
        return;
    // The total at the cent, whatever rounding the units take.
    const double difference =
        startup::RoundToDecimals(exactTotal, 2) - tasks.front().ForcedSellingTotalPrice.value_or(0);
    if (std::fabs(difference) < 1e-9)
        return;
    TaskPrice* taker = nullptr;
    double shift = 0;
    for (TaskPrice& t : tasks) {
        // A task whose selling price comes from the coefficients alone, counted once in the total.
        if (!t.IsAMinute || t.ForcedMode || CarriesLinkMark(t) || t.IsAnOption.value_or(0) != 0 ||
            !t.SellingPricePerUnit || !t.ForcedSellingTotalPrice)
            continue;
        const double weight = t.InternalQuantity.value_or(0) * (t.byUnit() ? 1 : t.Quantity.value_or(0));
        if (weight <= 0)
            continue;
        const double unit = *t.SellingPricePerUnit + difference / weight;
        // One unit price must absorb the whole difference and still be a rounded price. With
        // prices kept to cents, 0.06 over weight 3 moves the unit by 0.02 and fits; over weight 4
        // it would be 0.015 and does not.
        const bool whole = std::fabs(c.nudged(unit) - unit) < 1e-9 * std::max(1.0, std::fabs(unit));
        // Among the tasks that fit, the largest total wins, where the shift weighs least; on a tie
        // the first one stays.
        if (whole && unit > 0 &&
            (!taker || std::fabs(*t.ForcedSellingTotalPrice) > std::fabs(*taker->ForcedSellingTotalPrice))) {
            taker = &t;
            shift = difference / weight;
        }
    }
    if (!taker)
        return;
    taker->SellingPricePerUnit = c.nudged(*taker->SellingPricePerUnit + shift);
    taker->ForcedSellingPricePerUnit = taker->SellingPricePerUnit;
    taker->Coeff = MarginOfTotals(Need(taker->Quantity) * *taker->SellingPricePerUnit, Need(taker->TotalPrice));
    // Another rounding pass carries the new unit price into the task's totals and up through its
    // parents.
    RoundSellingPrices(tasks, c, report);
}

} // namespace bordereau
