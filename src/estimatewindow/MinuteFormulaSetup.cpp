/*
 * Assembles what the formula engine needs to calculate a minute: column layout, currencies, rates,
 * user variables and substitute fields, drawn from the global tables, the session and the caller.
 * It changes neither session nor workbook, but the result keeps a reference to the workbook.
 */
#include "estimatewindow/MinuteFormulaSetup.h"

#include "estimatewindow/EstimateSession.h"

#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace estimatewindow {

namespace {

constexpr int kListItemColumn = 2;

} // namespace

calc::FormulaSetup MinuteFormulaSetup(const EstimateSession& session, const sheet::Workbook& environ,
                                      const minute::SubstitutionFields& substitutes)
{
    const startup::Globals& g = startup::G();
    // Used as an index without a check, so the window must hold a valid estimate slot.
    const auto s = std::size_t(session.Window->QuotationID);
    const minute::ColumnMap& map = session.Minute.Map;
    calc::FormulaSetup setup;
    setup.Definitions = g.Estimates.ViewColumnDefs[s];
    setup.FieldColumns = map.FieldColumns;
    setup.ColumnKinds = map.ColumnContentCodes;
    setup.AddedColumns = map.ThereAreAddedColsInODBC;
    setup.HandlesFormulas = map.TheMinuteHandlesFormulas;
    setup.BeforeExtended = map.ThereAreFormulasBeforeExtended;
    setup.RowInColsShown = map.ThereAreRowInColsShown;
    // Kind columns show kind texts number first, whatever the estimate's choice.
    setup.KindNameFirst = minute::NameComesFirst(session.Options.ThirdEnvirWord, map.ThereAreRowInColsShown);
    setup.SharedRoundedMinute = session.Options.SharedRoundedMinute;
    setup.DecimalSeparator = g.DecimalSeparator;
    for (int k = 0; k < startup::KindCount; ++k) {
        const auto i = std::size_t(k);
        setup.CurrencyCodes[i] = g.Estimates.CurrencyCodes[s][i].text();
        setup.SupplyKindNames[i] = g.Estimates.SupplyKindNames[s][i];
        setup.HoursRateNames[i] = g.Estimates.HoursRateNames[s][i];
        setup.HoursRateBaseValues[i] = g.Estimates.HoursRateBaseValues[s][i];
    }
    for (int i = 0; i < startup::EstimateVariableCount; ++i) {
        const QString name = g.Estimates.EstimateVariableNames[s][std::size_t(i)].trimmed();
        // Unnamed variables are skipped, so a position in the result is not the variable's number:
        // names "A", blank, "B" give two entries, with "B" second.
        if (!name.isEmpty())
            setup.Variables.emplace_back(
                name, startup::WithDecimalPoint(g.Estimates.EstimateVariableValues[s][std::size_t(i)]));
    }
    // Passed on as they are; the fallback to the standard field when no substitute is set is not
    // applied here.
    setup.QuantityField = substitutes.Quantity;
    setup.PriceField = substitutes.PricePerUnit;
    setup.TimeField = substitutes.TimePerUnit;
    // The workbook is captured by reference and must outlive the setup and its copies. A sheet
    // number above the sheet count gives an empty text: with 4 sheets, asking for sheet 5 does.
    setup.ListItem = [&environ](int sheet, int row) {
        return sheet <= environ.sheetCount() ? environ.sheet(sheet).text(row, kListItemColumn) : QString();
    };
    return setup;
}

} // namespace estimatewindow
