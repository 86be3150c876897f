#include "estimate/minute/LineCosting.h"
// Kind columns of the bordereau: columns 27 to 256 of the estimate
// workbook's sheet 2 whose row 1 holds a kind-column code and whose row 2 a
// script ("ID:" and two-digit kind or currency numbers). A walk over all
// tasks prepares them, sums each minute's lines by kind and writes the sums
// into the task's bordereau row.
#pragma once


#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace sheet {
class Workbook;
}

namespace calc {

// What a kind column sums, by its stored code.
enum class KindMeasure {
    SupplyCost,      // "FO-PR": TotalSupply by supply kind
    SupplySelling,   // "FO-PV": KSPForSupply x TotalSupply
    SupplyGross,     // "FO-PP": Quantity x PricePerUnit (x rate), when above 0
    SupplyForced,    // "FO-PF": Quantity x forced price, when above 0
    LabourForced,    // "MO-PF": the same by labour kind
    SupplyQuantity,  // "FO-QT": Quantity by supply kind
    LabourQuantity,  // "MO-QT": Quantity by labour kind
    LabourCost,      // "MO-PR": TotalAmountForTime
    LabourSelling,   // "MO-PV": KSPForTime x TotalAmountForTime
    CurrencyCost,    // "MN-PR": supply cost by currency, labour cost by the rate's currency
    CurrencySelling, // "MN-PV": the same, selling
    LabourHours,     // "MO-HR": TotalTime
};
constexpr int kKindMeasureCount = 12;

// The measure of a row-1 code (trimmed, case-blind), none for another text.
std::optional<KindMeasure> KindMeasureOfCode(const QString& code);

struct KindColumn {
    int Column = 0;
    KindMeasure Measure = KindMeasure::SupplyCost;
    std::vector<int> Numbers; // the kinds or currencies of its script
};

// The task sheet (sheet 1) and bordereau (sheet 2) columns kind columns use.
constexpr int kFirstKindColumn = 27;
constexpr int kLastKindColumn = 256;
constexpr int kTaskSheetBordereauRowColumn = 12;
constexpr int kTaskSheetLinkNumberColumn = 47;
constexpr int kTaskSheetLinkWorkColumn = 48;
constexpr int kFirstTaskRow = 3;

// Clears and formats rows 3 to the last of bordereau column `column`, reads
// its script and its numbers. A script group that is not a number shows the
// message once per run (`errorShown`) and sets `errorsFound`.
std::vector<int> PrepareKindColumn(sheet::Workbook& book, int column, QString& script, bool& errorShown,
                                   bool& errorsFound);
// Makes each later task of a link group show, in `column`, the value of the
// task before it (task rows 3 to taskNodeCount + 3); nothing when links are off.
void WriteLinkFormulasInKindColumn(sheet::Workbook& book, int column, int taskNodeCount, bool linksOff);
// Finds, prepares and links every kind column of the bordereau.
std::vector<KindColumn> PrepareKindColumns(sheet::Workbook& book, int taskNodeCount, bool linksOff);

// The sums of one minute for the measures of `columns`.
class KindSums {
public:
    explicit KindSums(const std::vector<KindColumn>& columns);
    void Clear();
    // Adds a line as stored after its costing; `rateCurrencies` gives the
    // currency of each labour kind's hourly rate.
    void AddLine(const minute::MinuteLine& line, const minute::CostingTables& tables,
                 const std::array<int, startup::KindCount>& rateCurrencies);
    // The value of a column: its measure summed over its numbers.
    double Value(const KindColumn& column) const;

private:
    std::array<bool, kKindMeasureCount> present_{};
    std::array<minute::KindTable, kKindMeasureCount> sums_{};
    std::array<minute::KindTable, 2> secondSums_{}; // the labour parts of the currency measures
};

enum class KindRowResult { Written, KeptLinkFormulas, NoBordereauRow };

// Writes the sums into the bordereau row of the task at screen `position`
// (task sheet row position + 3, column 12); divided by the quantity for a
// task priced by its total. Unless links are off, a row whose kind cells hold
// link formulas is left as it is, and a task without bordereau row is
// reported (nothing written).
KindRowResult FillKindRow(sheet::Workbook& book, const std::vector<KindColumn>& columns, const KindSums& sums,
                          int position, bool byTotal, double quantity, bool linksOff);

} // namespace calc
