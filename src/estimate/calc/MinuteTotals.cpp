/*
 * Gathers the results of a minute's lines into running totals. While a price group is open,
 * selling prices collect in the group and reach the selling total only when CloseGroup rounds them
 * as one price, so EndOfLines has to run before SellingTotal is read.
 */
#include "estimate/calc/MinuteTotals.h"

#include "startup/GeneralUtilities.h"

namespace calc {

using startup::RoundToDecimals;

MinuteTotals::MinuteTotals(bool priceGroups, bool perKind, int priceDigits, bool precisionAsDisplayed)
    : priceGroups_(priceGroups), perKind_(perKind), priceDigits_(priceDigits),
      precisionAsDisplayed_(precisionAsDisplayed)
{
}

void MinuteTotals::ForcedToZeroLine(QChar groupLetter, double quantity)
{
    if (!priceGroups_)
        return;
    // F opens a new group even when one is open, G opens one only when none is, and any other
    // letter just closes the current group.
    const bool opens = groupLetter == QLatin1Char('F') || (groupLetter == QLatin1Char('G') && !groupOpen_);
    if (groupLetter == QLatin1Char('G') && groupOpen_)
        return;
    CloseGroup();
    if (opens) {
        groupOpen_ = true;
        groupSum_ = 0;
        // A quantity of 0 becomes 1 because CloseGroup divides by it.
        groupQuantity_ = quantity == 0 ? 1 : quantity;
    }
}

void MinuteTotals::AddCostedLine(const minute::LineCost& cost, int supplyKind, int labourKind)
{
    supply_ += cost.S;
    hours_ += cost.H;
    labour_ += cost.M;
    if (priceGroups_ && groupOpen_)
        groupSum_ += cost.V;
    else
        selling_ += cost.V;
    if (cost.Forced)
        hasForcedLine_ = true;
    if (perKind_) {
        supplyByKind_[std::size_t(minute::KindInRange(supplyKind))] += cost.S;
        labourByKind_[std::size_t(minute::KindInRange(labourKind))] += cost.M;
    }
}

void MinuteTotals::AddPassedLine(double totalSupply, int supplyKind, double totalAmountForTime, int labourKind)
{
    if (!perKind_)
        return;
    // Only the per-kind sums take a passed line; the supply, hours, labour and selling totals stay
    // as they are.
    supplyByKind_[std::size_t(minute::KindInRange(supplyKind))] += totalSupply;
    labourByKind_[std::size_t(minute::KindInRange(labourKind))] += totalAmountForTime;
}

void MinuteTotals::EndOfLines()
{
    if (priceGroups_)
        CloseGroup();
}

double MinuteTotals::SellingTotal() const
{
    return RoundToDecimals(selling_, priceDigits_);
}

void MinuteTotals::CloseGroup()
{
    if (groupOpen_ && groupSum_ != 0) {
        const double sum = precisionAsDisplayed_ ? RoundToDecimals(groupSum_, priceDigits_) : groupSum_;
        // The group's price per unit is rounded and then multiplied back: a sum of 100 for a
        // quantity of 3 at two digits gives 33.33 and adds 99.99 to the selling total.
        const double unitPrice = RoundToDecimals(sum / groupQuantity_, priceDigits_);
        selling_ += RoundToDecimals(unitPrice * groupQuantity_, 2);
    }
    groupSum_ = 0;
    groupOpen_ = false;
}

} // namespace calc
