// The global collection: the totals of every collected minute line of an
// estimate, by supply kind, labour kind, currency, supplier, family, user field
// and user number column, gathered in memory by a walk over the task records.
#pragma once

#include "platform/dao/Dao.h"
#include "startup/WindowSlots.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace environment {

class ListColumnPages;

// Name slots 0..249 of the supplier, family and user-field tables; position
// 250 gathers the lines without a name and, once the table is full, the lines
// of names that found no slot.
constexpr int NameSlotCount = 250;
constexpr int OthersPosition = NameSlotCount;
constexpr int NamePositions = NameSlotCount + 1;
// User number columns 36..95 of the minute.
constexpr int FirstUserColumn = 36;
constexpr int UserColumnCount = 60;
// A line holding exactly this value in a user number column has no value: the column's total becomes it.
constexpr double NoValueMarker = -0.000123456789;

using CollectKinds = std::array<double, startup::KindCount>;
using CollectNames = std::array<double, NamePositions>;

// How one run collects.
struct CollectionMode {
    bool SellingPass = false; // ToDisplayPVOnly: the amounts that need the selling prices
    bool OptionMode = false;  // option tasks (or the hat minute) into the option columns
    bool Hat = false;         // RefreshHat: the hat minute is collected first, as an option
    bool Suppliers = false;   // EnvirWord 0x1, 0x2, 0x4
    bool Families = false;
    bool UserFields = false;
    // The user number columns shown in the minute (PositionOfField 1..256), by column - 36.
    std::array<bool, UserColumnCount> ShownColumns{};
    bool UserColumns = false; // ThereAreAddedColsInODBC
    int ArrondiWord = 0;      // the rounding of the tasks' unit prices
};

// The slot's tables a line's amounts are read against.
struct CollectionTables {
    CollectKinds SupplyKindCoeffs{};
    CollectKinds TimeKindCoeffs{};
    CollectKinds HoursRateValues{};
    std::array<int, startup::KindCount> HoursRateCurrencies{};
};

// The totals of one name dimension (suppliers, families or user fields).
struct NameTotals {
    std::array<QString, NameSlotCount> Names;
    int Count = 0;
    bool Full = false; // a name found no slot (reported once)
    CollectNames Supply{}, Net{}, Gross{}, Labour{};
    CollectNames OptSupply{}, OptNet{}, OptGross{}, OptLabour{};
    CollectNames SellSupply{}, SellLabour{}, OptSellSupply{}, OptSellLabour{};
    CollectNames Selling{};
    std::vector<CollectKinds> Hours = std::vector<CollectKinds>(NamePositions, CollectKinds{});
    std::array<bool, startup::KindCount> KindsUsed{};

    // The position of `name` (trimmed, compared without regard to case); a
    // new name takes the next free slot; past the last slot it goes to the
    // others position and Full is set.
    int PositionOf(const QString& name);
    // The labour kinds used, completed from kind 0 upward to `atLeast` kinds.
    void CompleteKindsUsed(int atLeast);
};

struct CollectionSums {
    CollectKinds Supply{}, Net{}, Gross{}, OptSupply{}, OptNet{};
    CollectKinds Hours{}, Labour{}, OptHours{}, OptLabour{};
    CollectKinds Currency{}, OptCurrency{};
    NameTotals Suppliers, Families, UserFields;
    std::array<double, UserColumnCount> Columns{}, OptColumns{};
    // The collected tasks' costs as their rows show them, and the part of them typed on the
    // tasks beyond their minutes' cost.
    double TaskCosts = 0, TypedCosts = 0;
    // The lines left out, each as "task path, line n: reason".
    QStringList Skipped;
};

// What the walk reads besides the estimate's tables.
struct CollectionWalk {
    dao::Database Estimate;
    CollectionMode Mode;
    CollectionTables Tables;
    // True when the task at a screen position has sub-tasks.
    std::function<bool(int position)> IsChapter;
    // The task's path for the progress text and the reports (GetTaskPathWithoutCodes).
    std::function<QString(const QString& key)> TaskPath;
    // Shows the progress text of the task being collected.
    std::function<void(const QString& text)> Progress;
    // The list-column sheets the lines add into; none without list columns.
    ListColumnPages* ListColumns = nullptr;
};

// The walk: the hat minute first when asked, then every leaf task in screen
// order. dao::Error from the estimate's tables ends it; an odd line is only
// skipped and listed in Skipped.
CollectionSums CollectEstimate(const CollectionWalk& walk);

// The progress text of a task path: longer than 80 characters, its first 5,
// "..." and its last 72.
QString ShortTaskPath(const QString& path);

} // namespace environment
