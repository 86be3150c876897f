// The task records as the price chain works on them: read once in key order,
// priced in memory, written back where they changed.
#pragma once

#include "platform/dao/Dao.h"
#include "startup/WindowSlots.h"

#include <QString>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace bordereau {

// The minute's own selling price is zero.
constexpr double ZeroPVFromMinute = -98765.4321;
constexpr int MaxLinkNumber = 10000;
constexpr int MaxTaskDepth = 8;
// The last line of a minute that counts in its totals.
constexpr int LastMinuteLine = 9999;

// A step of the chain that cannot go on (a null in arithmetic, a link
// number outside its table); it carries the error number of the report.
class PricingFault : public std::runtime_error {
public:
    enum Code { Overflow = 6, OutOfTable = 9, NullValue = 94 };
    explicit PricingFault(int number, const char* what = "pricing fault") : std::runtime_error(what), number(number) {}
    int number;
};

using Number = std::optional<double>;
using Coefficient = std::optional<float>;

// The WordProc fields of one task the chain reads or writes.
struct TaskPrice {
    QString Index;
    int PosOnScreen = 0;
    QString Label;
    QString ThirdLines;
    Number Quantity, PricePerUnit, TotalPrice;
    Coefficient Coeff;
    std::optional<bool> ByTotal;
    bool ForcedMode = false;
    Number ForcedPricePerUnit, ForcedTotalPrice;
    Coefficient ForcedCoeff;
    bool DataIsWrong = false;
    Number PRDataFromMinute;
    bool IsAMinute = false;
    Number SellingPricePerUnit, SellingTotalPrice, ForcedSellingPricePerUnit, ForcedSellingTotalPrice;
    Number InternalQuantity;
    std::optional<int> IsAnOption;
    Number PVFromMinute;
    // The minute's amounts by kind, stored in single precision (see TakeExactKindAmounts).
    std::array<double, startup::KindCount> HoursK{};
    std::array<double, startup::KindCount> SupplyK{};
    std::array<std::optional<QString>, 5> BordText;
    std::array<Number, 5> BordValue;
    Number PVAfterCoeffs;

    int depth = 1;              // levels of the key
    bool hasSubTasks = false;   // the tree node has children
    bool changed = false;       // to be written back
    bool kindsChanged = false;  // the kind amounts too (copied from a link master)
    bool quantityShown = false; // the quantity was changed: its cell D is rewritten

    bool byUnit() const { return ByTotal.has_value() && !*ByTotal; }
    bool isOption() const { return IsAnOption.value_or(0) == 1; }
};

// The value, or the fault of a null in arithmetic (error 94).
inline double Need(const Number& value)
{
    if (!value)
        throw PricingFault(PricingFault::NullValue, "invalid use of null");
    return *value;
}
inline float Need(const Coefficient& value)
{
    if (!value)
        throw PricingFault(PricingFault::NullValue, "invalid use of null");
    return *value;
}

// Reads every task record except the buffer copies (keys "FF...") in key order.
std::vector<TaskPrice> ReadTaskPrices(dao::Recordset& records);
// The kind amounts of the tasks to the precision of their minutes' lines: where a task's
// stored amount is its lines' sum in single precision, it takes the sum itself.
void TakeExactKindAmounts(const dao::Database& estimate, std::vector<TaskPrice>& tasks);
// Writes back the tasks marked changed; `each` is then called on every task
// with `records` on its record, in key order.
template <typename Each> void WriteTaskPrices(dao::Recordset& records, std::vector<TaskPrice>& tasks, Each&& each);
void StoreTaskPrice(dao::Recordset& records, const TaskPrice& task);

// Leaves marked changed only the tasks whose stored values differ from `asRead`
// (the same tasks as read), so that a repeated run writes nothing.
void KeepOnlyRealChanges(std::vector<TaskPrice>& tasks, const std::vector<TaskPrice>& asRead);

// Finds a task by key; nullptr when absent. The tasks are in key order.
TaskPrice* FindTask(std::vector<TaskPrice>& tasks, const QString& key);
// The tasks in screen order.
std::vector<TaskPrice*> InScreenOrder(std::vector<TaskPrice>& tasks);

// "LINKED" in WPRBordText02 and a master key in WPRBordText01.
bool CarriesLinkMark(const TaskPrice& task);
// The link number (WPRBordValue01 as a whole number); nullopt when null.
std::optional<qint64> LinkNumberOf(const TaskPrice& task);
void RemoveLink(TaskPrice& task);

// Puts `records` (on "MasterIndex", walking forward) on the record of `task`; false when it is gone.
bool ReachTaskRecord(dao::Recordset& records, const TaskPrice& task);

template <typename Each> void WriteTaskPrices(dao::Recordset& records, std::vector<TaskPrice>& tasks, Each&& each)
{
    records.setIndex(QStringLiteral("MasterIndex"));
    if (!tasks.empty())
        records.MoveFirst();
    for (TaskPrice& task : tasks) {
        if (!ReachTaskRecord(records, task))
            continue;
        if (task.changed) {
            StoreTaskPrice(records, task);
            task.changed = false;
            task.kindsChanged = false;
        }
        each(task);
        records.MoveNext();
    }
}

} // namespace bordereau
