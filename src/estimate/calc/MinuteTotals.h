#include "estimate/minute/LineCosting.h"
// The totals of one minute while its lines are costed: supply, hours, labour
// and selling price, the per-kind cost sums and the price groups whose
// selling price is rounded as a whole.
#pragma once


#include <QChar>

namespace calc {

// Marker of WPRPVFromMinute: the minute dictates the task's price and sells at 0.
constexpr double kZeroMinutePrice = -98765.4321;

class MinuteTotals {
public:
    // `priceGroups` is bit 0x2000 of EnvirWord; `perKind` a PVMode of 1 or more.
    MinuteTotals(bool priceGroups, bool perKind, int priceDigits, bool precisionAsDisplayed);

    // A costed line forced to a zero price (FreeDouble2 -1) with its group
    // letter and quantity: opens, continues or closes a price group.
    void ForcedToZeroLine(QChar groupLetter, double quantity);
    // Adds a costed line's results.
    void AddCostedLine(const minute::LineCost& cost, int supplyKind, int labourKind);
    // Adds the stored costs of a line that was passed over.
    void AddPassedLine(double totalSupply, int supplyKind, double totalAmountForTime, int labourKind);
    // End of the line loop: closes the open group.
    void EndOfLines();

    double SupplyTotal() const { return supply_; }
    double Hours() const { return hours_; }
    double LabourTotal() const { return labour_; }
    double CostPrice() const { return supply_ + labour_; }
    // The minute's selling total rounded to the price digits.
    double SellingTotal() const;
    bool HasForcedLine() const { return hasForcedLine_; }
    void MarkForcedLine() { hasForcedLine_ = true; }
    const minute::KindTable& SupplyByKind() const { return supplyByKind_; }
    const minute::KindTable& LabourByKind() const { return labourByKind_; }
    bool PerKind() const { return perKind_; }
    bool PriceGroups() const { return priceGroups_; }

private:
    void CloseGroup();

    bool priceGroups_;
    bool perKind_;
    int priceDigits_;
    bool precisionAsDisplayed_;
    double supply_ = 0, hours_ = 0, labour_ = 0, selling_ = 0;
    bool groupOpen_ = false;
    double groupSum_ = 0, groupQuantity_ = 1;
    bool hasForcedLine_ = false;
    minute::KindTable supplyByKind_{};
    minute::KindTable labourByKind_{};
};

} // namespace calc
