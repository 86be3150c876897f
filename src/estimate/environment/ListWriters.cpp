/*
 * Writes edited supply kinds, currencies, hours rates and the master currency to the estimate's
 * tables, then to the slot's arrays and, in some cases, the sheets. The table work runs inside
 * dao::ErrorNumberOf, which turns a thrown error into a number; on failure a message is shown and
 * false returned before the arrays change, so they do not run ahead of the database. Only after a
 * success are the minute's lists or the refresh flags brought up to date. Changing the master
 * currency rescales all rates in one transaction.
 */
#include "estimate/environment/ListWriters.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Rates.h"
#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <cmath>

namespace environment {

namespace {

using startup::Text;

// Hours rates and the master currency need a code of exactly this length; a currency record also
// takes a shorter one.
constexpr int CurrencyCodeLength = 3;

std::size_t SlotOf(EnvironmentWindow& window)
{
    return window.Slot();
}

// Opens `table` on `index` positioned on `number`; throws dao::Error 3021 without a record.
dao::Recordset SeekNumbered(EnvironmentWindow& window, const QString& table, const QString& index, int number)
{
    // Opened as a table, because Seek works on an index of a table-type recordset. It is returned
    // open and the caller closes it.
    dao::Recordset records = window.EstimateDatabase().OpenRecordset(table, dao::dbOpenTable);
    records.setIndex(index);
    records.Seek(u"=", {number});
    if (records.NoMatch()) {
        records.Close();
        throw dao::Error(3021, Text(3327));
    }
    return records;
}

double Inverse(double rate)
{
    // A rate of 0 gives 0 instead of an infinite value; 4 gives 0.25.
    return rate == 0 ? 0 : 1 / rate;
}

// The currency number of a code among 1..99, 0 when none.
int CurrencyNumberOf(EnvironmentWindow& window, const QString& code)
{
    const auto& codes = window.SlotArrays().CurrencyCodes[window.Slot()];
    // Case and outer blanks are ignored and the first match wins. Without the test for a blank
    // code, such a code would match the first blank entry.
    for (int k = 1; k <= KindCount; ++k)
        if (QString(codes[std::size_t(k)]).trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0 &&
            !code.trimmed().isEmpty())
            return k;
    return 0;
}

} // namespace

// Cuts up to three times through the first closing bracket: "[3] [EUR] Joiner" becomes "[EUR]
// Joiner", then "Joiner". Only the closing bracket is looked for, so text in front of it goes too.
QString WithoutBracketPrefixes(QString description, bool anywhere)
{
    description = description.trimmed();
    for (int i = 0; i < 3; ++i) {
        const qsizetype at = description.indexOf(QLatin1Char(']'));
        // A bracket in first place is cut only with `anywhere`: "] Saw" then gives "Saw", and
        // otherwise stays as it is.
        if (at < 0 || (!anywhere && at == 0))
            break;
        description = description.mid(at + 1).trimmed();
    }
    return description;
}

bool WriteSupplyKindToTable(EnvironmentWindow& window, int kindNumber, const QString& description)
{
    const int failed = dao::ErrorNumberOf([&] {
        dao::Recordset kinds =
            SeekNumbered(window, QStringLiteral("SupplyKind"), QStringLiteral("SupplyKindIndex"), kindNumber);
        kinds.Edit();
        kinds(u"SupplyKindDescription").setValue(description.trimmed());
        kinds.Update();
        kinds.Close();
    });
    if (failed != 0) {
        ui::MsgBox(Text(3327), ui::vbExclamation, Text(2277));
        return false;
    }
    // Called while the array still holds the old name; CheckForBindCols runs once the new one is
    // in place. Keep this order.
    MinuteKindListsOf(window).RememberKindDescriptions(false);
    window.SlotArrays().SupplyKindNames[SlotOf(window)][std::size_t(kindNumber)] = description.trimmed();
    MinuteKindListsOf(window).CheckForBindCols();
    return true;
}

// The caller gets `code` back trimmed, while the table and the array take it in capitals. The rate
// is stored together with its reciprocal, 1.25 with 0.8, so both fields must be written at once.
bool WriteCurrencyToTable(EnvironmentWindow& window, int currencyNumber, QString& code, double rate)
{
    code = code.trimmed();
    dao::Error error(0, {});
    int failed = 0;
    if (code.size() > CurrencyCodeLength) {
        // The arrays and the minute's lists hold three characters: a longer code would be cut apart from its table.
        error = dao::Error(3163, Text(4626));
        failed = 3163;
    } else {
        failed = dao::ErrorNumberOf(
            [&] {
                dao::Recordset currencies = SeekNumbered(window, QStringLiteral("CurrencyTable"),
                                                         QStringLiteral("CurrencyIndex"), currencyNumber);
                currencies.Edit();
                currencies(u"MoneyDescription").setValue(code.toUpper());
                currencies(u"KMoneyVersusBasis").setValue(rate);
                currencies(u"KBasisVersusMoney").setValue(Inverse(rate));
                currencies.Update();
                currencies.Close();
            },
            &error);
    }
    // A code that is too long arrives here as well, with error 3163 set by hand and no table
    // opened.
    if (failed != 0) {
        ui::MsgBox(Text(3331) + QStringLiteral("\n\n") + error.Description(), ui::vbCritical, Text(2277));
        return false;
    }
    window.Base().NeedEnvirRefresh = true;
    window.NeedAnEnvironRefresh(true);
    auto& e = window.SlotArrays();
    e.CurrencyCodes[SlotOf(window)][std::size_t(currencyNumber)] = code.toUpper();
    e.CurrencyRates[SlotOf(window)][std::size_t(currencyNumber)] = rate;
    MinuteKindListsOf(window).CheckForBindColsInCur();
    return true;
}

// Also completes `rate` for the caller: a blank currency becomes the master currency, and
// baseValue is set when the write succeeds.
bool WriteHoursRateToTable(EnvironmentWindow& window, HoursRateEntry& rate)
{
    // Set before the checks, so it stays set even when the rate is refused below.
    startup::SetGlobalPVIsWrong(window.Base(), true);
    const QString master = window.EnvironOptions().MasterMoney;
    if (rate.currencyCode.trimmed().isEmpty())
        rate.currencyCode = master.toUpper();
    if (rate.currencyCode.trimmed().size() != CurrencyCodeLength) {
        ui::MsgBox(Text(3327), ui::vbExclamation, Text(4626));
        return false;
    }
    const std::size_t s = SlotOf(window);
    const int currency = CurrencyNumberOf(window, rate.currencyCode);
    if (currency == 0) {
        ui::MsgBox(Text(3327) + QStringLiteral("\n\n") + rate.currencyCode, ui::vbCritical, Text(4766));
        return false;
    }
    auto& e = window.SlotArrays();
    // Worked out once before the write, so that the table, the array and rate.baseValue hold the
    // same figure.
    const double base = BaseRate(rate.value, rate.unitsPerHour, e.CurrencyRates[s][std::size_t(currency)]);
    // The table takes the name without its bracket prefixes, while the array below takes the
    // description as given, only trimmed.
    const QString stored = WithoutBracketPrefixes(rate.description, false);
    dao::Error error(0, {});
    const int failed = dao::ErrorNumberOf(
        [&] {
            dao::Recordset rates =
                SeekNumbered(window, QStringLiteral("HoursRates"), QStringLiteral("HoursRatesIndex"), rate.number);
            rates.Edit();
            rates(u"HoursRatesMoney").setValue(currency);
            rates(u"UnitPerHour").setValue(rate.unitsPerHour);
            rates(u"HoursRatesValue").setValue(rate.value);
            rates(u"HoursRatesInBasisDouble").setValue(base);
            rates(u"HoursRatesUnit").setValue(rate.unitName);
            rates(u"HoursRatesDescription").setValue(stored);
            rates.Update();
            rates.Close();
        },
        &error);
    if (failed != 0) {
        ui::MsgBox(Text(3331) + QStringLiteral("\n\n") + error.Description(), ui::vbCritical, Text(2277));
        return false;
    }
    MinuteKindListsOf(window).RememberKindDescriptions(true);
    const std::size_t i = std::size_t(rate.number);
    e.HoursRateNames[s][i] = rate.description.trimmed();
    e.HoursRateBaseValues[s][i] = base;
    e.HoursRateUnitsPerHour[s][i] = rate.unitsPerHour;
    e.HoursRateValues[s][i] = rate.value;
    e.HoursRateCurrencies[s][i] = qint16(currency);
    e.HoursRateUnitNames[s][i] = rate.unitName;
    rate.baseValue = base;
    // A caller that writes many rates sets keepMinuteLists and makes this call itself at the end.
    if (!rate.keepMinuteLists)
        MinuteKindListsOf(window).CheckForBindColsInHours();
    return true;
}

// A row that fails gets a message with its number and keeps its old base rate; the rows after it
// are still written.
void WriteHoursRateRowsToTable(EnvironmentWindow& window, int firstRow, int lastRow)
{
    sheet::Sheet& page = window.EnvironWorkbook().sheet(LabourSheet);
    const QString master = window.EnvironOptions().MasterMoney.toUpper();
    for (int row = firstRow; row <= lastRow; ++row) {
        // The master currency is put into the sheet itself, so the row shows what the table will
        // hold.
        if (page.text(row, RateCurrencyCol).trimmed().isEmpty())
            page.setText(row, RateCurrencyCol, master);
        HoursRateEntry rate{int(std::lround(page.number(row, RateNumberCol))),
                            WithoutBracketPrefixes(page.text(row, RateNameCol), true),
                            page.text(row, RateCurrencyCol).toUpper(),
                            page.number(row, RateValueCol),
                            page.number(row, UnitsPerHourCol),
                            page.text(row, UnitNameCol).trimmed()};
        rate.keepMinuteLists = true;
        if (!WriteHoursRateToTable(window, rate)) {
            ui::MsgBox(Text(2528) + QLatin1Char(' ') + QString::number(row), ui::vbCritical, QString());
            continue;
        }
        page.setNumber(row, BaseRateCol, rate.baseValue);
    }
    // Once for the whole block: 40 rows cost one call instead of 40. It runs even after failures,
    // since other rows may have been stored.
    MinuteKindListsOf(window).CheckForBindColsInHours();
}

bool ChangeMasterCurrency(EnvironmentWindow& window, const QString& chosen)
{
    const QString code = chosen.trimmed().toUpper();
    const std::size_t s = SlotOf(window);
    auto& e = window.SlotArrays();
    const int number = code.size() == CurrencyCodeLength ? CurrencyNumberOf(window, code) : 0;
    if (number == 0) {
        ui::MsgBox(Text(3504), ui::vbCritical, Text(4766));
        return false;
    }
    const double masterRate = e.CurrencyRates[s][std::size_t(number)];
    // This rate becomes the divisor, so 0 has to be refused.
    if (masterRate == 0) {
        ui::MsgBox(Text(3914), ui::vbExclamation, QString());
        return false;
    }
    estimatefile::EstimateOptions& options = window.EnvironOptions();
    const QString old = options.MasterMoney.trimmed().toUpper();
    if (code == old)
        return false;
    const QString question = Text(2660) + QLatin1Char(' ') + old + QLatin1Char(' ') + Text(2347) + QLatin1Char(' ') +
                             code + QStringLiteral(" ?");
    // The second button, No, is the default, so pressing Enter changes nothing; any answer but yes
    // ends here.
    if (ui::MsgBox(question, ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(4739)) != ui::vbYes)
        return false;

    // The option and every currency record change together or not at all.
    std::array<double, KindCount + 1> rates{};
    // Computed apart, with element 0 unused, so that the arrays keep the old rates if the
    // transaction fails.
    for (std::size_t k = 1; k <= std::size_t(KindCount); ++k)
        rates[k] = e.CurrencyRates[s][k] / masterRate;
    dao::Workspace& workspace = window.EstimateWorkspace();
    dao::Error error(0, {});
    const int failed = dao::ErrorNumberOf(
        [&] {
            // Begun outside the try block: when this call fails there is no transaction to roll
            // back.
            workspace.BeginTrans();
            try {
                const dao::Database db = window.EstimateDatabase();
                db.Execute(QStringLiteral("UPDATE OptionsTextTable SET OptionTextValue = ? WHERE OptionTextLabel = ?"),
                           {code, QStringLiteral("MasterMoneyIn")});
                dao::Recordset currencies = db.OpenRecordset(QStringLiteral("CurrencyTable"), dao::dbOpenTable);
                currencies.setIndex(QStringLiteral("CurrencyIndex"));
                for (int k = 1; k <= KindCount; ++k) {
                    currencies.Seek(u"=", {k});
                    // A number without a record is no error; its array entry is still rescaled
                    // after the commit.
                    if (currencies.NoMatch())
                        continue;
                    currencies.Edit();
                    currencies(u"KMoneyVersusBasis").setValue(rates[std::size_t(k)]);
                    currencies(u"KBasisVersusMoney").setValue(Inverse(rates[std::size_t(k)]));
                    currencies.Update();
                }
                currencies.Close();
                workspace.CommitTrans();
            } catch (...) {
                // An error of the rollback itself is swallowed, so that the first error is the one
                // rethrown and shown.
                dao::ErrorNumberOf([&] { workspace.Rollback(); });
                throw;
            }
        },
        &error);
    if (failed != 0) {
        ui::MsgBox(Text(3331) + QStringLiteral("\n\n") + error.Description(), ui::vbCritical, Text(2277));
        return false;
    }
    sheet::Workbook& book = window.EnvironWorkbook();
    // Reached only after the commit. Currency 1 sits in row 5 and number k in row k + 4; a
    // workbook too short to have the currency sheet gets the array values only.
    for (std::size_t k = 1; k <= std::size_t(KindCount); ++k) {
        e.CurrencyRates[s][k] = rates[k];
        if (book.sheetCount() >= CurrencySheet) {
            book.sheet(CurrencySheet).setNumber(int(k) + 4, CurrencyRateCol, rates[k]);
            book.sheet(CurrencySheet).setNumber(int(k) + 4, CurrencyInverseCol, Inverse(rates[k]));
        }
    }
    options.MasterMoney = code;
    if (book.sheetCount() >= CurrencySheet)
        book.sheet(CurrencySheet).setText(FirstKindRow, CurrencyCodeCol, code);
    // Runs once the arrays, the currency sheet and the option all hold the new values.
    CheckIfRatesChanged(window, true);
    if (sheet::Workbook* bill = window.BillWorkbook(); bill && bill->sheetCount() >= 2)
        RelabelCurrencyTotals(bill->sheet(2), code);
    window.Base().NeedEnvirRefresh = true;
    window.NeedAnEnvironRefresh(true);
    startup::SetGlobalPVIsWrong(window.Base(), true);
    return true;
}

// A label that begins with one of the four texts is rewritten as that text, the currency and a
// closing bracket, so whatever followed the text is replaced.
void RelabelCurrencyTotals(sheet::Sheet& bill, const QString& masterMoney)
{
    constexpr int labelCol = 2;
    constexpr int rowsPastLastTotal = 5;
    int lastMainTotal = 0;
    for (int row = 3; row <= sheet::MaxRows; ++row) {
        const QString text = bill.text(row, labelCol);
        bool matched = false;
        for (const int entry : {4796, 4801, 6218, 4805}) {
            if (!text.startsWith(Text(entry), Qt::CaseInsensitive))
                continue;
            bill.setText(row, labelCol, Text(entry) + masterMoney + QLatin1Char(')'));
            // Only these two entries move the mark that decides where the scan ends.
            if (entry == 4796 || entry == 4801)
                lastMainTotal = row;
            matched = true;
            break;
        }
        // With the last main total in row 120, rows up to 125 are searched in any case, and the
        // scan stops at the first row from 126 on that matches nothing. Without a main total it
        // runs to the last possible row.
        if (!matched && lastMainTotal > 0 && row > lastMainTotal + rowsPastLastTotal)
            return;
    }
}

} // namespace environment
