// The steps of the price chain on the tasks held in memory: the task price
// step, the parent sums, the level walks, the forced-price compensation, the
// rounding pass and the internal quantities.
#pragma once

#include "estimate/bordereau/PriceModel.h"

#include <functional>
#include <set>

namespace bordereau {

// What the steps read of the estimate.
struct PriceContext {
    qint32 EnvirWord = 0;
    qint16 PVMode = 0;
    bool ForcedPriceHasToBeCompensated = false;
    int MinutePriceDigits = 2;      // GetNbDecRoundedPriceInMinutes
    int ArrondiWord = 0;
    bool UnitPricesRounded = false; // the options round unit prices (ArrondiWord 1 to 10)
    std::array<double, startup::KindCount> SupplyKindCoeffs{};
    std::array<double, startup::KindCount> TimeKindCoeffs{};
    std::function<double(double price, bool nudged)> RoundPricePerUnit;

    bool coefficientsInUse() const { return (EnvirWord & 0x800) != 0; }
    double plain(double price) const { return RoundPricePerUnit(price, false); }
    double nudged(double price) const { return RoundPricePerUnit(price, true); }
};

// The sums by which the tasks of one parent are gathered into it.
struct ParentSums {
    double cost = 0, selling = 0, forcedCost = 0, forcedSelling = 0, afterCoeffs = 0;
    bool anyForced = false, anyWrong = false;
};

// The masters' keys by link number 0..MaxLinkNumber, for one run.
class LinkMasters {
public:
    LinkMasters() : keys_(std::size_t(MaxLinkNumber) + 1) {}
    // The entry of link `n`; a number outside the table is a fault (error 9).
    QString& at(qint64 n);

private:
    std::vector<QString> keys_;
};

// Kinds with an amount but an empty coefficient met by the per-kind pricing.
struct EmptyKindCoeffs {
    QStringList tasks; // labels of the tasks concerned
    std::set<int> supplyKinds, labourKinds;
};

// Runs a step of the chain; a fault is handed to `report` and the step ends there.
using FaultReport = std::function<void(const PricingFault&)>;

// Prices `task` (its minute or its sums) and adds it to `sums`.
void PriceTask(TaskPrice& task, std::vector<TaskPrice>& tasks, const PriceContext& context, LinkMasters& masters,
               ParentSums& sums, EmptyKindCoeffs& emptyKinds);
// Writes `sums` into the parent `task`.
void UpdateParent(TaskPrice& task, const ParentSums& sums, const PriceContext& context);

// Gathers the tasks into their parents from the deepest level up: the runs of
// depth-8 tasks (`reach` is called on each record the walk reaches outside
// them), then levels 7 to 2, whose last parent is the root. `gather` adds a
// task of the level to the sums, `receive` gives them to its parent.
void GatherLevels(std::vector<TaskPrice>& tasks, const std::function<void(TaskPrice&)>& reach,
                  const std::function<void(TaskPrice&, ParentSums&)>& gather,
                  const std::function<void(TaskPrice&, const ParentSums&)>& receive);

// A minute task forced by a coefficient or by the forced price of its basis.
bool CountsAsForced(const TaskPrice& task);
// The forced price of the task's basis is a typed selling price (with the forced coefficient 0).
bool SellingTyped(const TaskPrice& task);
// The forced price of the task's basis is a typed cost.
bool CostTyped(const TaskPrice& task);

// The forced-price compensation. Returns whether a forced task was found;
// `spreadable` is false when no unforced task has a selling price to take the
// difference; `belowCost` when taking it would leave an unforced task selling
// at or below its cost (or below zero), and nothing was changed; `moved` when
// the selling prices of the unforced tasks were changed.
struct CompensationResult {
    bool forcedFound = false;
    bool spreadable = true;
    bool belowCost = false;
    bool moved = false;
};
CompensationResult CompensateForcedPrices(std::vector<TaskPrice>& tasks);

// The rounding pass: minute selling prices rounded, parents summed again.
void RoundSellingPrices(std::vector<TaskPrice>& tasks, const PriceContext& context, const FaultReport& report);
// After the rounding pass: the difference between `exactTotal` (the estimate's selling total
// before it) at the cent and the rounded total is carried onto the unit selling price of the one
// task that takes it whole at its rounding, the largest such task; the parents are summed again.
// Nothing changes when no task can take it.
void CarryRoundingDifference(std::vector<TaskPrice>& tasks, const PriceContext& context, double exactTotal,
                             const FaultReport& report);

// The price through the five bordereau coefficients (null or 0 counts as 1),
// rounded to `digits` after each one.
double ValueAfterCoeffs(const std::array<Number, 5>& values, int digits, double price);

// Internal quantities of the tasks; option quantities and option subtrees on request.
struct InternalQuantityRequest {
    qint32 EnvirWord = 0;
    bool optionQuantities = false;
    bool markOptionSubtrees = false;
};
// The tasks whose first link task was not named as the link's master (for the warning).
std::vector<const TaskPrice*> ComputeInternalQuantities(std::vector<TaskPrice>& tasks,
                                                        const InternalQuantityRequest& request);

} // namespace bordereau
