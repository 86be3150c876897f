// The formula columns of minute lines computed outside the minute sheet: a
// line is placed into one evaluation row of a buffer workbook, at the columns
// where the minute sheet shows its fields, and each column formula set into
// that row gives the value stored in the line's field.
#pragma once

#include "platform/dao/Dao.h"
#include "platform/sheet/Value.h"
#include "startup/ColumnDefinition.h"
#include "startup/WindowSlots.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace sheet {
class Workbook;
}

namespace calc {

// Stored in a formula field whose formula gives an error.
constexpr double kFormulaError = -0.000123456789;
// The forced selling price of a line forced to zero.
constexpr double kForcedToZero = -1;

// The 96 values of a Minute line, by field slot; Null as an invalid QVariant.
using LineValues = std::array<QVariant, startup::MinuteFieldCount>;

// What the formula passes read of the estimate and its minute layout.
struct FormulaSetup {
    std::array<startup::ColumnDefinition, startup::MinuteFieldCount> Definitions{};
    std::vector<qint16> FieldColumns; // minute-sheet column by field slot, -1 none
    std::vector<qint16> ColumnKinds;  // content code by minute-sheet column
    bool AddedColumns = false;        // a user column is shown
    bool HandlesFormulas = false;     // a shown column carries a formula
    bool BeforeExtended = false;      // a shown standard column carries one
    bool RowInColsShown = false;      // kinds shown as column groups
    bool KindNameFirst = false;       // kind texts as "name [nn]"
    qint16 SharedRoundedMinute = 0;
    QString DecimalSeparator = QStringLiteral(".");
    std::array<QString, startup::KindCount> CurrencyCodes, SupplyKindNames, HoursRateNames;
    std::array<double, startup::KindCount> HoursRateBaseValues{};
    std::vector<std::pair<QString, QString>> Variables; // trimmed name, value with "."
    // The user fields that stand for Quantity, PricePerUnit, TimePerUnit (0: none).
    int QuantityField = 0, PriceField = 0, TimeField = 0;
    // The item of a list column: the text of column 2, `row`, of environment sheet `sheet`.
    std::function<QString(int sheet, int row)> ListItem;

    // Whether a recalculation evaluates formulas at all.
    bool RunsFormulas() const { return (AddedColumns && HandlesFormulas) || BeforeExtended; }
    // The shown formula of a field slot without its total mark, empty when none.
    QString FormulaOf(int slot) const;
    int ColumnOf(int slot) const;
    // The field slots a line's evaluation reads: every shown field, and those the kind groups show.
    std::vector<int> ReadSlots() const;
};

// The texts a line forced to zero shows instead of -1.
QString ZeroMarker(qint16 sharedRoundedMinute, const QString& decimalSeparator);

// One evaluation row (row 2 of sheet 1) of a buffer workbook for a whole pass;
// the rate names and estimate variables are defined once, when a formula needs them.
// Formulas that read no cell of their own column or of a later formula's stay in
// the row from the first line on: each line's values then calculate them at once.
class EvaluationRow {
public:
    EvaluationRow(const FormulaSetup& setup, sheet::Workbook& buffer);

    // How the line's user fields are placed: by the recalculation (Null as 0,
    // list columns as their items, list values brought into 0..499) or by the
    // pass over the whole estimate (plain numbers, Null left empty).
    enum class Placing { Recalculation, WholeEstimate };

    // Writes the line into the row; the slots whose values it corrected are added to `changed`.
    void WriteMinuteLineToBufferRow(LineValues& values, Placing placing, std::vector<int>& changed);
    // Evaluates the formula fields from `lowestSlot` (4 or 36) in field order
    // and stores their results into `values`; the slots it changed are added to
    // `changed`, those whose formula failed to `failed`.
    void EvaluateFormulas(LineValues& values, int lowestSlot, std::vector<int>& changed, std::vector<int>* failed);

private:
    // A formula field's column in the row.
    struct FormulaColumn {
        int Slot = 0;
        int Column = 0;
    };

    // Places the line's cells into placed_ and left_.
    void PlaceLine(LineValues& values, Placing placing, std::vector<int>& changed);
    // The cell of the line at `column` (an empty value: none).
    void Place(int column, sheet::Value value);
    void Put(int column, const QVariant& value, bool asText);
    void DefineNamesFor(const QString& formula);
    // The result of the formula of `slot` at `column` into `values` (an error when it could not be placed).
    void TakeResult(LineValues& values, int slot, int column, bool placed, std::vector<int>& changed,
                    std::vector<int>* failed);
    bool MayKeep(const std::vector<FormulaColumn>& formulas) const;
    void GiveUpKeptFormulas();

    const FormulaSetup& setup_;
    sheet::Workbook& buffer_;
    QString zeroMarker_;
    bool namesDefined_ = false;
    std::vector<std::pair<int, sheet::Value>> placed_; // the line's cells, by column
    std::vector<int> left_;                            // its columns left empty unless placed
    std::vector<std::pair<int, sheet::Value>> cells_;  // the row's cells written, by column
    std::vector<std::pair<int, sheet::Value>> held_;   // those at the kept formulas' columns
    std::vector<FormulaColumn> kept_;                  // in field order
    int keptFrom_ = 0;                                 // the lowest slot they were set from
    bool keepingTried_ = false;
};

// The Minute table's field names by slot.
QStringList MinuteFieldNames(const dao::Recordset& minutes);
// Writes the fields `slots` of the line (key, lineNumber) from `values` in one
// statement; `names` are the table's field names by slot.
void WriteLineFields(const dao::Database& estimate, const QStringList& names, const QString& key, int lineNumber,
                     const LineValues& values, std::vector<int> slots);

// Recomputes the user formula columns of every line of the estimate and writes
// the results that differ; header lines are passed over.
void CalcMinuteFormulaColumns(const dao::Database& estimate, const FormulaSetup& setup);

} // namespace calc
