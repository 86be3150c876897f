/*
 * Fills the bordereau columns that break a task's costs down by kind. PrepareKindColumns
 * recognises them by the code in row 1, empties them, reads the wanted kind numbers from row 2 and
 * writes formulas for linked tasks. KindSums is built from that list, adds up minute lines per
 * kind, and has to be cleared before another task is summed. FillKindRow then writes one task's
 * values to the bordereau row that the task sheet gives for it, leaving rows with link formulas
 * alone.
 */
#include "estimate/calc/KindColumns.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace calc {

namespace {

constexpr int kTaskSheet = 1;
constexpr int kBordereauSheet = 2;
constexpr int kScriptRow = 2;
constexpr int kScriptNumbersStart = 3; // after the marker "ID:"
constexpr sheet::Color kKindCellFill = 0x00E0E0E0;
constexpr int kKindCellFontSize = 160; // twentieths of a point

// The stored codes, in the order of KindMeasure.
const char* const kKindCodes[kKindMeasureCount] = {"FO-PR", "FO-PV", "FO-PP", "FO-PF", "MO-PF", "FO-QT",
                                                   "MO-QT", "MO-PR", "MO-PV", "MN-PR", "MN-PV", "MO-HR"};

std::size_t Slot(KindMeasure measure)
{
    return std::size_t(measure);
}

// The cells are unlocked, show two decimals and use 8 point type (160 / 20).
sheet::CellFormat KindCellFormat()
{
    sheet::CellFormat format;
    format.locked = false;
    format.numberFormat = QStringLiteral("0.00");
    format.font.name = QStringLiteral("Arial");
    format.font.size = kKindCellFontSize;
    format.font.color = 0;
    format.fill = {1, kKindCellFill, kKindCellFill};
    return format;
}

// A row number held in a cell; 0 for anything that is no row of a sheet.
int RowNumberIn(const sheet::Sheet& sheet, int row, int column)
{
    const double number = sheet.number(row, column);
    // The range is tested before the conversion, so a huge value cannot overflow the int; a
    // fraction is cut, 12.7 giving row 12.
    return number >= 1 && number <= double(sheet::MaxRows) ? int(number) : 0;
}

void ShowKindScriptError(int column)
{
    ui::MsgBox(startup::Text(2543) + QLatin1Char(' ') + startup::ColumnNumberToLetters(column) +
                   QStringLiteral(".\r\r") + startup::Text(5709),
               ui::vbCritical);
}

} // namespace

// The index in the code table is the enum value, so both must keep the same order. Case and outer
// spaces are ignored: " fo-pr " gives the first measure. Empty or unknown text gives nullopt.
std::optional<KindMeasure> KindMeasureOfCode(const QString& code)
{
    const QString wanted = code.trimmed();
    for (int i = 0; i < kKindMeasureCount; ++i)
        if (wanted.compare(QLatin1String(kKindCodes[i]), Qt::CaseInsensitive) == 0)
            return KindMeasure(i);
    return std::nullopt;
}

// Empties and formats the column from the first task row down, then returns the kind numbers of
// its script. `errorShown` is carried from column to column, so a run shows one message at most.
std::vector<int> PrepareKindColumn(sheet::Workbook& book, int column, QString& script, bool& errorShown,
                                   bool& errorsFound)
{
    sheet::Sheet& bordereau = book.sheet(kBordereauSheet);
    bool failed = false;
    // Keeps the range at least one row high on a sheet without tasks.
    const int last = std::max(bordereau.lastRow(), kFirstTaskRow);
    const sheet::Range cells{kFirstTaskRow, column, last, column};
    // A failure here is only noted, so the script is still read and the column still used.
    try {
        bordereau.clear(cells);
        bordereau.setFormat(cells, KindCellFormat());
        sheet::BorderSpec borders;
        borders.outline = int(sheet::LineStyle::Thin);
        borders.left = borders.right = int(sheet::LineStyle::Thin);
        borders.color = 0;
        bordereau.setBorders(cells, borders);
    } catch (const std::exception&) {
        failed = true;
    }
    // Read after the clearing, which is why the first task row must stay below the script row.
    script = bordereau.text(kScriptRow, column);
    std::vector<int> numbers;
    // Numbers take two characters each: "ID:01 312" gives 1, 3 and 12. An unreadable pair counts
    // as a failure, but the pairs around it are kept. A script with nothing after the marker gives
    // no numbers, and the column then sums to 0.
    for (qsizetype at = kScriptNumbersStart; at < script.size(); at += 2) {
        bool number = false;
        const int kind = script.mid(at, 2).trimmed().toInt(&number);
        if (number)
            numbers.push_back(kind);
        else
            failed = true;
    }
    if (failed && !errorShown) {
        errorsFound = true;
        ShowKindScriptError(column);
        errorShown = true;
    }
    return numbers;
}

void WriteLinkFormulasInKindColumn(sheet::Workbook& book, int column, int taskNodeCount, bool linksOff)
{
    // With links off no formula is written, and FillKindRow gives linked rows their own numbers.
    if (linksOff)
        return;
    sheet::Sheet& tasks = book.sheet(kTaskSheet);
    sheet::Sheet& bordereau = book.sheet(kBordereauSheet);
    const int lastRow = taskNodeCount + kFirstTaskRow;
    // The work column is shared by all kind columns, so marks left from the previous one are
    // reset; a marked head would be skipped below.
    for (int row = kFirstTaskRow; row <= lastRow; ++row)
        tasks.setNumber(row, kTaskSheetLinkWorkColumn, 0);
    const QString letters = startup::ColumnNumberToLetters(column);
    for (int head = kFirstTaskRow; head <= lastRow; ++head) {
        const double link = tasks.number(head, kTaskSheetLinkNumberColumn);
        if (link <= 0 || tasks.number(head, kTaskSheetLinkWorkColumn) != 0)
            continue;
        const int headRow = RowNumberIn(tasks, head, kTaskSheetBordereauRowColumn);
        for (int other = head + 1; other <= lastRow; ++other) {
            if (tasks.number(other, kTaskSheetLinkNumberColumn) != link)
                continue;
            const int row = RowNumberIn(tasks, other, kTaskSheetBordereauRowColumn);
            // Tasks with the same link number show the same value: with the head on bordereau row
            // 12 and the other task on row 20, F20 gets the formula F12. A task without a
            // bordereau row gets none.
            if (row >= 1)
                bordereau.setFormula(row, column, letters + QString::number(headRow));
            tasks.setNumber(head, kTaskSheetLinkWorkColumn, 1);
        }
    }
}

std::vector<KindColumn> PrepareKindColumns(sheet::Workbook& book, int taskNodeCount, bool linksOff)
{
    std::vector<KindColumn> columns;
    bool errorShown = false;
    bool errorsFound = false;
    const sheet::Sheet& bordereau = book.sheet(kBordereauSheet);
    for (int column = kFirstKindColumn; column <= kLastKindColumn; ++column) {
        const std::optional<KindMeasure> measure = KindMeasureOfCode(bordereau.text(1, column));
        // Columns without a known code are left untouched, contents included.
        if (!measure)
            continue;
        QString script;
        KindColumn kind{column, *measure, PrepareKindColumn(book, column, script, errorShown, errorsFound)};
        // Must follow the preparation, which clears the column and would remove the formulas.
        WriteLinkFormulasInKindColumn(book, column, taskNodeCount, linksOff);
        columns.push_back(std::move(kind));
    }
    return columns;
}

// Notes which measures have a column, so that AddLine sums only those. Two columns with the same
// measure share one table and differ only in their kind numbers.
KindSums::KindSums(const std::vector<KindColumn>& columns)
{
    for (const KindColumn& column : columns)
        present_[Slot(column.Measure)] = true;
}

// Resets the sums but keeps the noted measures, so the object can be used again for the next task.
void KindSums::Clear()
{
    for (minute::KindTable& table : sums_)
        table.fill(0);
    for (minute::KindTable& table : secondSums_)
        table.fill(0);
}

// Adds one minute line to the tables, each measure indexed by the supply kind, the time kind or a
// currency. KindInRange is applied to each index before it reaches a table.
void KindSums::AddLine(const minute::MinuteLine& line, const minute::CostingTables& tables,
                       const std::array<int, startup::KindCount>& rateCurrencies)
{
    const std::size_t s = std::size_t(minute::KindInRange(line.SupplyKind));
    const std::size_t k = std::size_t(minute::KindInRange(line.TimeKind));
    const std::size_t c = std::size_t(minute::KindInRange(line.LocalDouble));
    // The labour's currency is that of the time kind's rate; time kind 0 has no rate and falls
    // under currency 0.
    const std::size_t h = k >= 1 ? std::size_t(minute::KindInRange(rateCurrencies[k])) : 0;
    auto add = [&](KindMeasure measure, std::size_t index, double value) {
        if (present_[Slot(measure)])
            sums_[Slot(measure)][index] += value;
    };
    add(KindMeasure::SupplyCost, s, line.TotalSupply);
    add(KindMeasure::SupplySelling, s, line.KSPForSupply * line.TotalSupply);
    // Currency 0 counts at rate 1. Quantity 4 at 25 with a rate of 1.2 gives 120; zero and
    // negative results are left out.
    const double gross = line.Quantity * line.PricePerUnit * (c != 0 ? tables.CurrencyRates[c] : 1.0);
    if (gross > 0)
        add(KindMeasure::SupplyGross, s, gross);
    // A forced price of -1 is the "sold at zero" mark, no price.
    const double forced = line.FreeDouble2 == -1 ? 0 : line.Quantity * line.FreeDouble2;
    // The forced amount is counted under both kinds: quantity 3 at 50 adds 150 to the supply kind
    // and 150 to the time kind.
    if (forced > 0) {
        add(KindMeasure::SupplyForced, s, forced);
        add(KindMeasure::LabourForced, k, forced);
    }
    add(KindMeasure::SupplyQuantity, s, line.Quantity);
    add(KindMeasure::LabourQuantity, k, line.Quantity);
    add(KindMeasure::LabourCost, k, line.TotalAmountForTime);
    add(KindMeasure::LabourSelling, k, line.KSPForTime * line.TotalAmountForTime);
    add(KindMeasure::LabourHours, k, line.TotalTime);
    add(KindMeasure::CurrencyCost, c, line.TotalSupply);
    add(KindMeasure::CurrencySelling, c, line.KSPForSupply * line.TotalSupply);
    // Supply and labour of one line can be in different currencies, so labour goes into a second
    // table under its own index. Supply of 100 in currency 2 and labour of 60 in currency 3 stay
    // apart until Value adds them.
    if (present_[Slot(KindMeasure::CurrencyCost)])
        secondSums_[0][h] += line.TotalAmountForTime;
    if (present_[Slot(KindMeasure::CurrencySelling)])
        secondSums_[1][h] += line.KSPForTime * line.TotalAmountForTime;
}

// Sums the kinds listed in the column's script; a number listed twice counts twice. For the two
// currency measures the labour table is added: in the example from AddLine, numbers 2 and 3
// together give 160.
double KindSums::Value(const KindColumn& column) const
{
    const minute::KindTable& sums = sums_[Slot(column.Measure)];
    const minute::KindTable* second = column.Measure == KindMeasure::CurrencyCost      ? &secondSums_[0]
                              : column.Measure == KindMeasure::CurrencySelling ? &secondSums_[1]
                                                                               : nullptr;
    double value = 0;
    for (int number : column.Numbers) {
        const std::size_t index = std::size_t(minute::KindInRange(number));
        value += sums[index] + (second ? (*second)[index] : 0);
    }
    return value;
}

// Writes one task's sums into its bordereau row. The result tells whether values were written,
// link formulas were kept, or the task has no row there.
KindRowResult FillKindRow(sheet::Workbook& book, const std::vector<KindColumn>& columns, const KindSums& sums,
                          int position, bool byTotal, double quantity, bool linksOff)
{
    const sheet::Sheet& tasks = book.sheet(kTaskSheet);
    sheet::Sheet& bordereau = book.sheet(kBordereauSheet);
    const int row = RowNumberIn(tasks, position + kFirstTaskRow, kTaskSheetBordereauRowColumn);
    if (!linksOff) {
        if (row < 1)
            return KindRowResult::NoBordereauRow;
        // All columns are tested before anything is written, so one link formula keeps the whole
        // row as it is.
        for (const KindColumn& column : columns) {
            const QString formula = bordereau.formula(row, column.Column);
            // Character codes above 64 start with the letter A, so F12 counts as a link formula
            // while one starting with a digit, a sign or a bracket does not.
            if (!formula.isEmpty() && formula.at(0).unicode() > 64)
                return KindRowResult::KeptLinkFormulas;
        }
    }
    if (row < 1)
        return KindRowResult::NoBordereauRow;
    for (const KindColumn& column : columns) {
        double value = sums.Value(column);
        // Turns the total into a value per unit: 450 for a quantity of 3 gives 150. With quantity
        // 0 the total is written undivided.
        if (byTotal && quantity != 0)
            value /= quantity;
        bordereau.setNumber(row, column.Column, value);
    }
    return KindRowResult::Written;
}

} // namespace calc
