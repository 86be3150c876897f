// The task price step, the parent sums and the level walks.
#include "estimate/bordereau/PriceSteps.h"

#include "estimate/minute/LineCosting.h"

#include "startup/GeneralUtilities.h"

#include <algorithm>
#include <cmath>

namespace bordereau {

namespace {

constexpr float MaxMinuteCoeff = 95;

float ClampMinuteCoeff(float coefficient)
{
    return std::clamp(coefficient, -MaxMinuteCoeff, MaxMinuteCoeff);
}

// A margin in percent from a cost and a selling total; 0 without selling total.
float MarginOf(double selling, double cost)
{
    return selling == 0 ? 0.0f : float(100 * (selling - cost) / selling);
}

// Overflow (error 6) where a price left the doubles.
void CheckFinite(const TaskPrice& t)
{
    for (const Number* v :
         {&t.PricePerUnit, &t.TotalPrice, &t.SellingPricePerUnit, &t.SellingTotalPrice, &t.ForcedPricePerUnit,
          &t.ForcedTotalPrice, &t.ForcedSellingPricePerUnit, &t.ForcedSellingTotalPrice, &t.PVAfterCoeffs})
        if (*v && !std::isfinite(**v))
            throw PricingFault(PricingFault::Overflow, "overflow");
}

// A linked task takes its master's prices (and kind amounts in per-kind mode).
void TakeMasterPrices(TaskPrice& t, std::vector<TaskPrice>& tasks, const PriceContext& c, LinkMasters& masters)
{
    const qint64 n = *LinkNumberOf(t);
    const QString& masterKey = masters.at(n);
    if (masterKey.size() != 16)
        return;
    if (const TaskPrice* m = FindTask(tasks, masterKey)) {
        t.PricePerUnit = m->PricePerUnit;
        t.TotalPrice = m->TotalPrice;
        t.Coeff = m->Coeff;
        t.ByTotal = m->ByTotal;
        t.ForcedMode = m->ForcedMode;
        t.ForcedPricePerUnit = m->ForcedPricePerUnit;
        t.ForcedTotalPrice = m->ForcedTotalPrice;
        t.ForcedCoeff = m->ForcedCoeff;
        t.DataIsWrong = m->DataIsWrong;
        t.PRDataFromMinute = m->PRDataFromMinute;
        t.IsAMinute = m->IsAMinute;
        t.SellingPricePerUnit = m->SellingPricePerUnit;
        t.SellingTotalPrice = m->SellingTotalPrice;
        t.ForcedSellingPricePerUnit = m->ForcedSellingPricePerUnit;
        t.ForcedSellingTotalPrice = m->ForcedSellingTotalPrice;
        if (c.PVMode > 0) {
            t.HoursK = m->HoursK;
            t.SupplyK = m->SupplyK;
            t.kindsChanged = true;
        }
        t.PVFromMinute = m->PVFromMinute;
    }
    t.ByTotal = false;
    t.InternalQuantity = 0;
}

// Link data of a minute task: a master records itself, a linked task takes its master's figures.
void ApplyLink(TaskPrice& t, std::vector<TaskPrice>& tasks, const PriceContext& c, LinkMasters& masters)
{
    if (c.coefficientsInUse() || !CarriesLinkMark(t))
        return;
    const std::optional<qint64> n = LinkNumberOf(t);
    if (!n || *n < 1)
        return;
    if (t.BordText[0]->compare(t.Index, Qt::CaseInsensitive) == 0) {
        masters.at(*n) = t.Index;
        t.ByTotal = false;
    } else {
        TakeMasterPrices(t, tasks, c, masters);
    }
}

// The selling value of the kind amounts by their coefficients; an amount
// whose coefficient is empty is noted.
double KindValue(const TaskPrice& t, const PriceContext& c, EmptyKindCoeffs& empty)
{
    double value = 0;
    bool noted = false;
    auto note = [&](std::set<int>& kinds, int k) {
        kinds.insert(k);
        if (!noted)
            empty.tasks << t.Label.trimmed();
        noted = true;
    };
    for (int k = 0; k < startup::KindCount; ++k) {
        const std::size_t i = std::size_t(k);
        value += c.TimeKindCoeffs[i] * t.HoursK[i] + c.SupplyKindCoeffs[i] * t.SupplyK[i];
        if (t.HoursK[i] != 0 && c.TimeKindCoeffs[i] == 0)
            note(empty.labourKinds, k);
        if (t.SupplyK[i] != 0 && c.SupplyKindCoeffs[i] == 0)
            note(empty.supplyKinds, k);
    }
    return value;
}

// Selling prices from a selling value of the task's basis (unit or total).
void SetSellingFrom(TaskPrice& t, double value, double q)
{
    if (t.byUnit()) {
        t.SellingPricePerUnit = value;
        t.SellingTotalPrice = q * value;
    } else {
        t.SellingTotalPrice = value;
        t.SellingPricePerUnit = q != 0 ? value / q : 0;
    }
}

// Selling prices of a minute task; returns whether the coefficient follows from them.
bool PriceMinuteSelling(TaskPrice& t, const PriceContext& c, double q, EmptyKindCoeffs& empty)
{
    const Number& p = t.PVFromMinute;
    const bool own = p && *p != 0 && *p != ZeroPVFromMinute;
    if (own) {
        SetSellingFrom(t, *p, q);
    } else if (p && *p == 0) {
        if (c.PVMode == 0) {
            const double divisor = 1 - double(Need(t.Coeff)) / 100;
            t.SellingPricePerUnit = Need(t.PricePerUnit) / divisor;
            t.SellingTotalPrice = Need(t.TotalPrice) / divisor;
            return false;
        }
        SetSellingFrom(t, KindValue(t, c, empty), q);
    } else {
        t.SellingPricePerUnit = 0;
        t.SellingTotalPrice = 0;
    }
    return true;
}

// A typed cost is the task's cost (`u` per unit, `total`). With one coefficient the task sells it
// at its margin; with the kinds' coefficients its minute sells at them and the rest of the typed
// cost at cost, as view E counts the costs typed on tasks. Without a forced coefficient that is
// also its effective selling price.
void SellTypedCost(TaskPrice& t, const PriceContext& c, double u, double total)
{
    if (c.PVMode == 0) {
        const double own = 1 - double(*t.Coeff) / 100;
        t.SellingPricePerUnit = u / own;
        t.SellingTotalPrice = total / own;
    } else {
        const double q = Need(t.Quantity);
        if (t.byUnit())
            SetSellingFrom(t, Need(t.SellingPricePerUnit) + u - Need(t.PricePerUnit), q);
        else
            SetSellingFrom(t, Need(t.SellingTotalPrice) + total - Need(t.TotalPrice), q);
        t.Coeff = MarginOf(*t.SellingTotalPrice, total);
    }
    if (!t.ForcedCoeff) {
        t.ForcedSellingPricePerUnit = t.SellingPricePerUnit;
        t.ForcedSellingTotalPrice = t.SellingTotalPrice;
    }
}

// The cost per unit of a minute task priced by unit at the cents the task sheet shows, when the
// options round unit prices: its total is then the quantity times the unit shown, as its selling
// total is.
double ShownUnitCost(const TaskPrice& t, const PriceContext& c, double unit)
{
    return t.IsAMinute && t.byUnit() ? minute::ShownUnitCost(c.ArrondiWord, unit) : unit;
}

} // namespace

QString& LinkMasters::at(qint64 n)
{
    if (n < 0 || n > MaxLinkNumber)
        throw PricingFault(PricingFault::OutOfTable, "link number outside its table");
    return keys_[std::size_t(n)];
}

double ValueAfterCoeffs(const std::array<Number, 5>& values, int digits, double price)
{
    double p = price;
    for (const Number& v : values)
        p = startup::RoundToDecimals(p * ((!v || *v == 0) ? 1.0 : *v), digits);
    return p;
}

void PriceTask(TaskPrice& t, std::vector<TaskPrice>& tasks, const PriceContext& c, LinkMasters& masters,
               ParentSums& sums, EmptyKindCoeffs& empty)
{
    t.changed = true;
    const double q = Need(t.Quantity);
    double u = 0, total = 0; // effective unit and total cost
    float e = 0;             // effective coefficient
    const bool sellingTyped = t.IsAMinute && SellingTyped(t);
    const bool costTyped = t.IsAMinute && CostTyped(t);
    if (t.IsAMinute) {
        ApplyLink(t, tasks, c, masters);
        t.Coeff = ClampMinuteCoeff(Need(t.Coeff));
        if (t.ForcedCoeff)
            t.ForcedCoeff = ClampMinuteCoeff(*t.ForcedCoeff);
        e = t.ForcedCoeff ? *t.ForcedCoeff : *t.Coeff;
        if (t.byUnit()) {
            u = t.ForcedPricePerUnit ? *t.ForcedPricePerUnit : ShownUnitCost(t, c, Need(t.PricePerUnit));
            total = q * u;
            t.ForcedTotalPrice = total;
        } else {
            total = t.ForcedTotalPrice ? *t.ForcedTotalPrice : Need(t.TotalPrice);
            u = q != 0 ? total / q : 0;
            t.ForcedPricePerUnit = u;
        }
    }
    // Cost.
    const double m = ShownUnitCost(t, c, Need(t.PRDataFromMinute));
    if (t.byUnit() || !t.IsAMinute) {
        t.PRDataFromMinute = m;
        t.PricePerUnit = m;
        t.TotalPrice = q * m;
        if (t.IsAMinute)
            t.ForcedTotalPrice = q * u;
    } else if (q != 0) {
        t.TotalPrice = m;
        t.PricePerUnit = m / q;
        t.ForcedPricePerUnit = total / q;
    } else {
        t.PricePerUnit = t.TotalPrice = t.ForcedPricePerUnit = t.ForcedTotalPrice = 0;
    }
    if (t.IsAMinute) {
        if (PriceMinuteSelling(t, c, q, empty)) {
            const double cost = Need(t.TotalPrice);
            const float r = cost != 0 ? float(t.SellingTotalPrice.value_or(0) / cost) : 0.0f;
            t.Coeff = r == 0 ? 0.0f : (1 - 1 / r) * 100;
            if (!t.ForcedCoeff)
                e = *t.Coeff;
        }
        const double divisor = 1 - double(e) / 100;
        t.ForcedSellingPricePerUnit = u / divisor;
        t.ForcedSellingTotalPrice = total / divisor;
        if (costTyped)
            SellTypedCost(t, c, u, total);
        if (c.coefficientsInUse())
            t.PVAfterCoeffs =
                c.plain(q * c.plain(ValueAfterCoeffs(t.BordValue, c.MinutePriceDigits, *t.SellingPricePerUnit)));
    } else {
        t.SellingTotalPrice = q * Need(t.SellingPricePerUnit);
        t.TotalPrice = q * Need(t.PricePerUnit);
        t.ForcedSellingTotalPrice = q * Need(t.ForcedSellingPricePerUnit);
        t.ForcedTotalPrice = q * Need(t.ForcedPricePerUnit);
        t.Coeff = MarginOf(*t.SellingTotalPrice, *t.TotalPrice);
        t.ForcedCoeff = MarginOf(*t.ForcedSellingTotalPrice, *t.ForcedTotalPrice);
    }
    if (!t.ForcedMode) {
        t.ForcedPricePerUnit = t.PricePerUnit;
        t.ForcedTotalPrice = t.TotalPrice;
        t.ForcedSellingPricePerUnit = t.SellingPricePerUnit;
        t.ForcedSellingTotalPrice = t.SellingTotalPrice;
    }
    CheckFinite(t);
    // Contribution to the parent.
    sums.cost += Need(t.TotalPrice);
    sums.selling += Need(t.SellingTotalPrice);
    if (c.coefficientsInUse())
        sums.afterCoeffs += t.PVAfterCoeffs.value_or(0);
    sums.anyWrong = sums.anyWrong || t.DataIsWrong;
    if (t.ForcedMode) {
        sums.anyForced = true;
        // A typed selling price is no cost: the task costs its minute.
        if (sellingTyped)
            sums.forcedCost += *t.TotalPrice;
        else
            sums.forcedCost += t.byUnit() ? Need(t.ForcedTotalPrice) : q * Need(t.ForcedPricePerUnit);
        sums.forcedSelling += t.byUnit() ? Need(t.ForcedSellingTotalPrice) : q * Need(t.ForcedSellingPricePerUnit);
    } else {
        sums.forcedCost += *t.TotalPrice;
        sums.forcedSelling += *t.SellingTotalPrice;
    }
}

void UpdateParent(TaskPrice& t, const ParentSums& sums, const PriceContext& c)
{
    t.changed = true;
    t.DataIsWrong = sums.anyWrong;
    t.PricePerUnit = sums.cost;
    t.PRDataFromMinute = sums.cost;
    t.ForcedPricePerUnit = sums.forcedCost;
    t.SellingPricePerUnit = sums.selling;
    t.ForcedSellingPricePerUnit = sums.forcedSelling;
    if (c.coefficientsInUse())
        t.PVAfterCoeffs = Need(t.Quantity) * c.nudged(sums.afterCoeffs);
    t.ByTotal = false;
    t.IsAMinute = false;
    t.ForcedMode = sums.anyForced;
}

void GatherLevels(std::vector<TaskPrice>& tasks, const std::function<void(TaskPrice&)>& reach,
                  const std::function<void(TaskPrice&, ParentSums&)>& gather,
                  const std::function<void(TaskPrice&, const ParentSums&)>& receive)
{
    const auto last = std::ptrdiff_t(tasks.size()) - 1;
    auto at = [&](std::ptrdiff_t i) -> TaskPrice& { return tasks[std::size_t(i)]; };
    // Walks back over the run ending at `i` (tasks of depth `from` or more,
    // gathering those of exactly `depth`) into its parent; the index before the parent.
    auto run = [&](std::ptrdiff_t i, int depth) {
        ParentSums sums;
        std::ptrdiff_t j = i;
        for (; j >= 0 && at(j).depth >= depth; --j)
            if (at(j).depth == depth)
                gather(at(j), sums);
        if (j >= 0)
            receive(at(j), sums);
        return j - 1;
    };
    for (std::ptrdiff_t i = last; i >= 0;) {
        reach(at(i));
        i = at(i).depth == MaxTaskDepth ? run(i, MaxTaskDepth) : i - 1;
    }
    for (int level = MaxTaskDepth - 1; level >= 2; --level)
        for (std::ptrdiff_t i = last; i >= 0;)
            i = at(i).depth < level ? i - 1 : run(i, level);
}

} // namespace bordereau
