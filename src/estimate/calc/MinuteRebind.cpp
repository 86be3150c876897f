/*
 * Lays the minute sheet out again and values single minute lines. The restoring variant finds a
 * task key, hands it to the layout through the window's state and then replays the saved cell,
 * scroll position and line selection; the plain variant clears the book and starts afresh. The
 * unit values come from the current record's stored fields combined with the rates and
 * coefficients of one estimate slot.
 */
#include "estimate/calc/MinuteRebind.h"

#include "estimate/calc/ColumnDefinitionSets.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <algorithm>

namespace calc {

namespace {

constexpr double LowestCoefficient = 0.1;
constexpr double HighestCoefficient = 5;

// Runs a step and drops any std::exception, so that a position that no longer fits the new layout
// cannot stop the steps after it.
template <typename Step> void EachIgnored(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

double Field(const dao::Recordset& line, const char* name)
{
    return line(QLatin1String(name)).Value().toDouble();
}

// Gives an index for the rate and coefficient tables: fractions are cut off and anything outside 0
// to 99 becomes 0, so 7.8 gives 7 and 120 gives 0.
int KindNumber(double value)
{
    return value < 0 || value > 99 ? 0 : int(value);
}

double Precise(double value, int decimals, bool precise)
{
    return precise ? startup::RoundToDecimals(value, decimals) : value;
}

// A coefficient outside 0.1..5 counts as 1 (so does an empty one).
double UnitCoefficient(const QVariant& stored, bool precise)
{
    // Rounding comes before the bounds test, so with precision as displayed 5.00004 becomes 5 and
    // is kept, while otherwise it is out of range and counts as 1.
    const double k = stored.isNull() ? 1 : Precise(stored.toDouble(), 4, precise);
    return k > HighestCoefficient || k < LowestCoefficient ? 1 : k;
}

} // namespace

void RebindMinuteRestoringPosition(MinuteSheetHost& window, MinutePosition& position, const QString& task)
{
    sheet::Workbook& book = window.MinuteBook();
    sheet::Sheet& sheet = book.sheet(1);
    const bool repainting = book.repaint();
    book.setRepaint(false);
    QString key = task;
    // A task given by the caller skips this search; otherwise the first row with a key decides.
    for (int row = 1; key.isEmpty() && row <= sheet.rowCount(); ++row)
        key = sheet.text(row, minute::TaskKeyColumn);
    // The layout call carries no task, so the key has to be in the window's state before it.
    window.MinuteState().TaskCurrentlyOpen = key;
    if (key.isEmpty())
        ui::MsgBox(startup::Text(2554), ui::vbCritical);
    else
        window.LayOutMinuteSheet(false);
    // Repainting is switched off again in case the layout turned it on; the setting found on entry
    // comes back at the end.
    book.setRepaint(false);
    if (position.ActiveRow > 0) {
        EachIgnored([&] { sheet.setActiveCell(position.ActiveRow, std::max(1, position.ActiveCol)); });
        EachIgnored([&] {
            sheet.setTopLeft(position.TopRow > 0 ? position.TopRow : sheet.topRow(),
                             position.LeftCol > 0 ? position.LeftCol : sheet.leftCol());
        });
        if (position.SelectLines) {
            // The swap changes the caller's structure, so the rows are in order there afterwards
            // too.
            if (position.LastRow < position.FirstRow)
                std::swap(position.FirstRow, position.LastRow);
            EachIgnored([&] {
                sheet.setSelection(sheet::Range::rows(position.FirstRow, position.LastRow));
                sheet.setActiveCell(position.ActiveRow, std::max(1, position.ActiveCol));
                // A selection of whole lines holds only if each of its rows has a task key. With
                // rows 5 to 8 selected and no key in row 7, the selection shrinks to the active
                // cell.
                for (int row = position.FirstRow; row <= position.LastRow; ++row)
                    if (sheet.text(row, minute::TaskKeyColumn).isEmpty()) {
                        sheet.setSelection(sheet::Range::cell(position.ActiveRow, std::max(1, position.ActiveCol)));
                        break;
                    }
            });
        }
    }
    book.setRepaint(repainting);
}

void RebindMinuteSheet(MinuteSheetHost& window)
{
    EachIgnored([&] { window.MinuteBook().clear(); });
    window.MinuteState().ODBCIsBinded = false;
    window.LayOutMinuteSheet(false);
}

double GetUnitValueOfMinuteLine(const dao::Recordset& line, const QString& name, const UnitValueContext& context)
{
    const auto& e = startup::G().Estimates;
    const auto s = std::size_t(context.Slot);
    const bool precise = context.PrecisionAsDisplayed;
    const int currency = KindNumber(Field(line, "LocalDouble"));
    const double discount = Precise(Field(line, "PriceOff"), 3, precise);
    const double k = UnitCoefficient(line(QStringLiteral("CoeffOnPrice")).Value(), precise);
    double supply = Precise(Field(line, "PricePerUnit"), 2, precise) * k;
    // Kind 0 takes the price as it stands, without a currency rate.
    if (currency != 0)
        supply *= e.CurrencyRates[s][std::size_t(currency)];
    // Before the discount the cost is rounded, after it not: a price of 10 with coefficient 1.2
    // and 10 percent off gives 12, then 10.8.
    supply = Precise(supply, 2, precise);
    // The discount reduces the unit cost as the line's costing does.
    supply -= supply * discount / 100;
    const int labourKind = KindNumber(Field(line, "TimeKind"));
    const double m = UnitCoefficient(line(QStringLiteral("CoeffOnTime")).Value(), precise);
    // The time is first turned into hours and rounded, then multiplied by the hourly rate and
    // rounded again, so the order of the two steps can change the last decimals.
    double labour = Precise(Precise(Field(line, "TimePerUnit"), 4, precise) *
                                e.HoursRateUnitsPerHour[s][std::size_t(labourKind)] * m,
                            4, precise);
    labour = Precise(labour * e.HoursRateBaseValues[s][std::size_t(labourKind)], 4, precise);
    if (name == QLatin1String("MaterialCost"))
        return supply;
    if (name == QLatin1String("WorkforceCost"))
        return labour;
    if (name != QLatin1String("SellingPrice")) {
        ui::MsgBox(QStringLiteral("ERROR"));
        return 0;
    }
    const int digits = context.PriceDecimals;
    // The first source that applies wins: a positive forced price, -1 for a zero price, the line's
    // own price, the line total divided by its quantity, and last the costs with their
    // coefficients. Other negative values of FreeDouble2 fall through to the next source.
    const double forced = Field(line, "FreeDouble2");
    if (forced > 0)
        return startup::RoundToDecimals(forced, digits);
    if (forced == -1)
        return 0;
    if (const double own = Field(line, "FreeDouble1"); own != 0)
        return startup::RoundToDecimals(own, digits);
    // A zero quantity would divide by zero, so such a line is priced from its costs below. A line
    // total of 250 for a quantity of 4 gives 62.5.
    if (const double quantity = Field(line, "Quantity"); quantity != 0)
        return startup::RoundToDecimals(Field(line, "LineSellingPrice") / quantity, digits);
    const int supplyKind = KindNumber(Field(line, "SupplyKind"));
    return startup::RoundToDecimals(supply * e.SupplyKindCoeffs[s][std::size_t(supplyKind)] +
                                        labour * e.TimeKindCoeffs[s][std::size_t(labourKind)],
                                    digits);
}

int CountListBoxUserColumns(int slot)
{
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
    return int(std::count_if(defs.begin() + startup::FirstUserColumnSlot, defs.end(),
                             [](const startup::ColumnDefinition& d) { return d.ListBox; }));
}

} // namespace calc
