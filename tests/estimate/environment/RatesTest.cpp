/*
 * Checks how hourly rates, currencies and price modes are kept in step between the sheets of
 * window.book, the tables of window.database and the arrays in startup::G().Estimates. The fixture
 * tests call Open() and then pass typed values through a writer, a mode change or a rebuild;
 * afterwards they read back the array, the table or the recalculated page. Values the page must be
 * built from are put in the arrays before Open(). Message boxes are queued with expectBox before
 * the call that raises them, and an empty pending() at the end shows that the queued ones were
 * used up. The last test needs no window and works on a bare workbook.
 */
#include "EnvironmentFixture.h"

#include "estimate/environment/ListWriters.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/Rates.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetMap.h"

namespace environment {
namespace {

using startup::Text;

QVariant Field(const dao::Database& db, const QString& sql, int number)
{
    dao::Recordset r = db.OpenRecordset(sql, QVariantList{number}, dao::dbOpenSnapshot);
    return r.EOF_() ? QVariant() : r(0).Value();
}

double StoredBaseRate(const dao::Database& db, int kind)
{
    return Field(db, QStringLiteral("SELECT HoursRatesInBasisDouble FROM HoursRates WHERE LineNumberHoursRates = ?"),
                 kind)
        .toDouble();
}

TEST_F(EnvironmentTest, TypedRateUnitAndCurrencyUpdateTheirColumnAndHoursRates)
{
    auto& e = startup::G().Estimates;
    // Currency 2 is prepared in both arrays under the same index. The second entry below has to
    // find it from the typed "usd" and store that index.
    e.CurrencyCodes[0][2] = QStringLiteral("USD");
    e.CurrencyRates[0][2] = 2;
    Open();

    // A daily rate of 210 in the master currency: 7 hours a day, 30 an hour.
    HoursRateEntry daily{3,         QStringLiteral("[A] [B] Électricien"), QString(), 210, HoursPerUnit(Text(3654)),
                         Text(3654)};
    // The entry is changed by the call: 210 for a unit of 7 hours gives a base value of 30, and
    // the empty currency code is filled with the master currency.
    ASSERT_TRUE(WriteHoursRateToTable(window, daily));
    EXPECT_DOUBLE_EQ(daily.baseValue, 30);
    EXPECT_EQ(daily.currencyCode, QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(StoredBaseRate(window.database, 3), 30);
    // The leading "[A] [B]" marks are cut off before the description goes into the table.
    EXPECT_EQ(Field(window.database,
                    QStringLiteral("SELECT HoursRatesDescription FROM HoursRates WHERE LineNumberHoursRates = ?"), 3)
                  .toString(),
              QStringLiteral("Électricien"));
    EXPECT_EQ(e.HoursRateNames[0][3], QStringLiteral("[A] [B] Électricien")); // the list keeps what was typed

    // 15 a minute in a currency worth 2: 1800 an hour.
    HoursRateEntry perMinute{4, QStringLiteral("Câbleur"), QStringLiteral("usd"), 15, 1.0 / 60, Text(4671)};
    ASSERT_TRUE(WriteHoursRateToTable(window, perMinute));
    // 15 / (1/60) = 900 an hour, times the currency's rate of 2 = 1800. The comparison is
    // approximate because 1/60 has no exact binary value.
    EXPECT_NEAR(perMinute.baseValue, 1800, 1e-9);
    EXPECT_EQ(e.HoursRateCurrencies[0][4], 2);

    // The page shows them after a rebuild; a typed value in T goes through the rate check.
    RebuildEnvironSheets(window, {});
    sheet::Sheet& page = window.book.sheet(LabourSheet);
    // Kind n stands on row n + 4 of the labour page, so kinds 3 and 4 are found on rows 7 and 8.
    EXPECT_EQ(page.text(7, RateNameCol), QStringLiteral("[A] [B] Électricien"));
    EXPECT_EQ(page.text(8, RateCurrencyCol), QStringLiteral("USD"));
    EXPECT_NEAR(page.number(8, BaseRateCol), 1800, 1e-9);
    // The unit length of 7 hours is kept, so 280 gives 280 / 7 = 40. The check must carry this to
    // the page, the table and the array alike, and it raises GlobalPVIsWrong.
    page.setNumber(7, RateValueCol, 280);
    EXPECT_TRUE(CheckIfRatesChanged(window, true));
    EXPECT_DOUBLE_EQ(page.number(7, BaseRateCol), 40);
    EXPECT_DOUBLE_EQ(StoredBaseRate(window.database, 3), 40);
    EXPECT_DOUBLE_EQ(e.HoursRateBaseValues[0][3], 40);
    EXPECT_TRUE(window.GlobalPVIsWrong);
    EXPECT_FALSE(CheckIfRatesChanged(window, false)); // no formula in T and nothing changed: no check
}

TEST_F(EnvironmentTest, RateWritersRefuseCodesThatDoNotFitTheirField)
{
    Open();
    auto& e = startup::G().Estimates;
    // The four letters of "EURO" are refused with a message, and the rate's place in the array
    // stays 0: a refused entry must not be half stored.
    HoursRateEntry rate{5, QStringLiteral("Aide"), QStringLiteral("EURO"), 20, 1, Text(3079)};
    testsupport::Ui().expectBox(Text(3327));
    EXPECT_FALSE(WriteHoursRateToTable(window, rate));
    EXPECT_EQ(e.HoursRateValues[0][5], 0);

    // The blanks around the code are trimmed and the letters put in capitals before it is stored.
    QString code = QStringLiteral(" chf ");
    ASSERT_TRUE(WriteCurrencyToTable(window, 3, code, 0));
    EXPECT_EQ(QString(e.CurrencyCodes[0][3]), QStringLiteral("CHF"));
    EXPECT_EQ(Field(window.database,
                    QStringLiteral("SELECT MoneyDescription FROM CurrencyTable WHERE LineNumberDouble = ?"), 3)
                  .toString(),
              QStringLiteral("CHF"));
    // A rate of 0 is accepted and stored as it is. The check above has already found the row, so
    // this 0 is read from it and doesn't come from an empty result.
    EXPECT_EQ(Field(window.database,
                    QStringLiteral("SELECT KBasisVersusMoney FROM CurrencyTable WHERE LineNumberDouble = ?"), 3)
                  .toDouble(),
              0);

    QString tooLong = QStringLiteral("FRANC");
    testsupport::Ui().expectBox(Text(3331));
    EXPECT_FALSE(WriteCurrencyToTable(window, 4, tooLong, 1));
    EXPECT_TRUE(QString(e.CurrencyCodes[0][4]).trimmed().isEmpty());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(EnvironmentTest, MasterCurrencyChangeRewritesEveryRateInOneTransaction)
{
    auto& e = startup::G().Estimates;
    QString usd = QStringLiteral("USD");
    QString nul = QStringLiteral("XXX");
    Open();
    // The master currency EUR is currency 1 with rate 1. USD is worth 2, and XXX gets no rate so
    // that the change of master also meets a zero.
    ASSERT_TRUE(WriteCurrencyToTable(window, 2, usd, 2));
    ASSERT_TRUE(WriteCurrencyToTable(window, 3, nul, 0));

    // A store that fails half-way leaves the option and every rate as they were.
    window.database.Execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CurrencyTable WHEN NEW.LineNumberDouble = 50 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    testsupport::Ui().expectBox(QStringLiteral("USD ?"), ui::vbYes).expectBox(Text(3331));
    EXPECT_FALSE(ChangeMasterCurrency(window, QStringLiteral("usd")));
    // EUR would stand at 0.5 here if its update had outlived the abort. The rate of 1 shows that
    // the whole change was rolled back.
    EXPECT_EQ(Field(window.database,
                    QStringLiteral("SELECT KMoneyVersusBasis FROM CurrencyTable WHERE LineNumberDouble = ?"), 1)
                  .toDouble(),
              1);
    dao::Recordset option = window.database.OpenRecordset(
        QStringLiteral("SELECT OptionTextValue FROM OptionsTextTable WHERE OptionTextLabel = 'MasterMoneyIn'"));
    EXPECT_EQ(option(0).Value().toString().trimmed(), QStringLiteral("EUR"));
    option.Close();
    EXPECT_EQ(window.options.MasterMoney, QStringLiteral("EUR"));

    window.database.Execute(QStringLiteral("DROP TRIGGER refuse"));
    window.bill.insertSheet(2).setText(20, 2, Text(4801) + QStringLiteral("EUR)"));
    testsupport::Ui().expectBox(QStringLiteral("USD ?"), ui::vbYes);
    ASSERT_TRUE(ChangeMasterCurrency(window, QStringLiteral("usd")));
    EXPECT_EQ(window.options.MasterMoney, QStringLiteral("USD"));
    EXPECT_EQ(window.bill.sheet(2).text(20, 2), Text(4801) + QStringLiteral("USD)"));
    // The rates are divided by the new master's old rate of 2: EUR 1 / 2 = 0.5, USD 2 / 2 = 1, XXX
    // 0 / 2 = 0.
    EXPECT_DOUBLE_EQ(e.CurrencyRates[0][1], 0.5);
    EXPECT_DOUBLE_EQ(e.CurrencyRates[0][2], 1);
    EXPECT_DOUBLE_EQ(e.CurrencyRates[0][3], 0);
    // Currency n is on row n + 4. The inverse of EUR's 0.5 is 2 on row 5; XXX on row 7 shows 0,
    // because a zero rate has no inverse.
    EXPECT_DOUBLE_EQ(window.book.sheet(CurrencySheet).number(5, CurrencyInverseCol), 2);
    EXPECT_EQ(window.book.sheet(CurrencySheet).number(7, CurrencyInverseCol), 0);
    EXPECT_EQ(Field(window.database,
                    QStringLiteral("SELECT KMoneyVersusBasis FROM CurrencyTable WHERE LineNumberDouble = ?"), 1)
                  .toDouble(),
              0.5);
    EXPECT_FALSE(ChangeMasterCurrency(window, QStringLiteral("USD"))); // the same again asks nothing
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(EnvironmentTest, PriceModesKeepThePerKindCoefficients)
{
    Open();
    sheet::Workbook& book = window.book;
    // This cell holds the default coefficient, from which the kinds start when they first get
    // coefficients of their own.
    book.sheet(SummarySheet).setNumber(10, 3, 1.3);
    sheet::Sheet& labour = book.sheet(LabourSheet);
    sheet::Sheet& supply = book.sheet(SupplySheet);
    labour.setNumber(6, 3, 100); // cost of labour kind 2
    supply.setNumber(6, 3, 200);

    ASSERT_TRUE(ECboModeCheck(window, CoefficientPerKind));
    // The selling price is what the kinds sell for: a formula of the program, whatever the language file holds.
    book.recalc();
    // Cost times the default coefficient: 100 * 1.3 = 130 for labour and 200 * 1.3 = 260 for
    // supply.
    EXPECT_DOUBLE_EQ(book.sheet(SummarySheet).number(7, 3), 130 + 260);
    // First time: every kind starts from the default coefficient.
    EXPECT_DOUBLE_EQ(labour.number(6, 9), 1.3);
    EXPECT_DOUBLE_EQ(supply.number(6, 7), 1.3);
    // The pages keep the coefficient in different columns, 9 for labour and 7 for supply, with the
    // amount two columns further on. The new amounts are 100 * 1.5 = 150 and 200 * 1.2 = 240.
    labour.setNumber(6, 9, 1.5);
    supply.setNumber(6, 7, 1.2);
    book.recalc();
    EXPECT_DOUBLE_EQ(labour.number(6, 11), 150);
    EXPECT_DOUBLE_EQ(supply.number(6, 9), 240);
    EXPECT_TRUE(labour.colHidden(10));

    // With one coefficient the amount falls back to 100 * 1.3 = 130. The typed 1.5 and 1.2 must
    // survive this round trip; without that the way back would start again from 1.3.
    ASSERT_TRUE(ECboModeCheck(window, OneCoefficient));
    EXPECT_DOUBLE_EQ(labour.number(6, 11), 130);
    ASSERT_TRUE(ECboModeCheck(window, CoefficientPerKind));
    EXPECT_DOUBLE_EQ(labour.number(6, 9), 1.5);
    EXPECT_DOUBLE_EQ(supply.number(6, 7), 1.2);
    EXPECT_DOUBLE_EQ(labour.number(6, 11), 150);
    EXPECT_TRUE(window.record);
    EXPECT_FALSE(ECboModeCheck(window, CoefficientPerKind)); // the mode in force: nothing changes

    // Coefficients taken by formula from another sheet: leaving mode 2 asks first, No keeps it.
    labour.setFormula(7, 9, QStringLiteral("%1C10*2").arg(book.sheet(SummarySheet).name() + QLatin1Char('!')));
    // ECboModeCheck returns false for a refused change as well as for the mode already in force,
    // so PVMode is checked too.
    testsupport::Ui().expectBox(Text(4026), ui::vbNo);
    EXPECT_FALSE(ECboModeCheck(window, OneCoefficient));
    EXPECT_EQ(window.options.PVMode, CoefficientPerKind);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(EnvironmentTest, RebuildChecksTimeUnitsAndShowsTheColumnsOfThePriceMode)
{
    auto& e = startup::G().Estimates;
    // The unit and length are loaded into the arrays; the two "After" values are what the page
    // must show once the units have been checked.
    struct Case {
        int kind;
        QString unit;
        double length;
        QString unitAfter;
        double lengthAfter;
    };
    // A length that suits its unit is kept, such as 8 and 40. Others fall back to the unit's
    // default: 30 becomes 7, 5 becomes 1/60 and 800 becomes 154. The unknown unit "lune" is
    // replaced by Text(3079) with length 1.
    const Case cases[] = {
        {1, Text(3654), 30, Text(3654), 7},
        {2, Text(3654), 8, Text(3654), 8},
        {3, QStringLiteral("lune"), 3, Text(3079), 1},
        {4, Text(4671), 5, Text(4671), 1.0 / 60},
        {5, Text(5947), 40, Text(5947), 40},
        {6, Text(4759), 800, Text(4759), 154},
    };
    for (const Case& c : cases) {
        e.HoursRateUnitNames[0][std::size_t(c.kind)] = c.unit;
        e.HoursRateUnitsPerHour[0][std::size_t(c.kind)] = c.length;
        e.HoursRateValues[0][std::size_t(c.kind)] = 70;
    }
    window.options.MasterMoney = QStringLiteral(" ");
    // The test makes no rebuild call of its own, so the arrays and the blank master currency must
    // be in place before Open() builds the page.
    Open();
    const sheet::Sheet& page = window.book.sheet(LabourSheet);
    for (const Case& c : cases) {
        EXPECT_EQ(page.text(c.kind + 4, UnitNameCol), c.unitAfter) << c.kind;
        EXPECT_DOUBLE_EQ(page.number(c.kind + 4, UnitsPerHourCol), c.lengthAfter) << c.kind;
        // The base value is worked out from the corrected length: kind 1 gives 70 / 7 = 10, where
        // the loaded 30 would have given about 2.33.
        EXPECT_DOUBLE_EQ(e.HoursRateBaseValues[0][std::size_t(c.kind)], 70 / c.lengthAfter) << c.kind;
        EXPECT_EQ(page.text(c.kind + 4, RateCurrencyCol), QStringLiteral("EUR")) << c.kind; // a blank base is the euro
    }
    EXPECT_EQ(window.options.MasterMoney, QStringLiteral("EUR"));
    EXPECT_TRUE(page.colHidden(9));
    EXPECT_TRUE(page.colHidden(10));
    EXPECT_FALSE(page.colHidden(18));
    // The mode change shows the coefficients in column 9 and puts column 19 in the place of 18.
    // Column 10 is hidden in both modes.
    ASSERT_TRUE(ECboModeCheck(window, CoefficientPerKind));
    EXPECT_FALSE(page.colHidden(9));
    EXPECT_TRUE(page.colHidden(10));
    EXPECT_TRUE(page.colHidden(18));
    EXPECT_FALSE(page.colHidden(19));
}

TEST_F(EnvironmentTest, DispatchRowsAreRewrittenByTheirKind)
{
    Open();
    sheet::Workbook& book = window.book;
    ASSERT_TRUE(ECboModeCheck(window, Dispatch));
    sheet::Sheet& labour = book.sheet(LabourSheet);
    const QString s2 = book.sheet(SummarySheet).name();
    labour.setFormula(5, 10, QStringLiteral("IF(C5<>0,K5/C5,'%1'!C10)").arg(s2)); // quoted: still dispatched
    labour.setNumber(6, 10, 1.25);                                                // typed: a direct row
    labour.setNumber(7, 10, 1.5);                                                 // the row being edited
    labour.setNumber(6, 3, 100);
    // Column 10 decides the kind of row: a formula means dispatched, a typed number means direct.
    // The last argument names the row being edited, which must not be overwritten under the user's
    // hands.
    RewriteEnvironRowFormulas(book, Dispatch, true, 7);
    book.recalc();
    EXPECT_EQ(labour.formula(5, 10), QStringLiteral("IF(C5<>0,K5/C5,%1!C10)").arg(s2));
    // A direct row takes its amount from the coefficient, 1.25 * 100 = 125, which leaves a margin
    // of 125 - 100 = 25. A dispatched row works the other way and derives the coefficient as
    // K5/C5.
    EXPECT_EQ(labour.formula(6, 11), QStringLiteral("J6*C6"));
    EXPECT_DOUBLE_EQ(labour.number(6, 11), 125);
    EXPECT_DOUBLE_EQ(labour.number(6, 15), 25); // its margin
    EXPECT_EQ(labour.number(7, 10), 1.5);       // left alone
    // Row 104 adds up the hundred kind rows, 4 to 103.
    EXPECT_EQ(labour.formula(104, 15), QStringLiteral("SUM(O4:O103)"));
}

TEST(RelabelCurrencyTotals, RewritesTheTotalsDownToFiveRowsPastTheLastMainTotal)
{
    sheet::Workbook book;
    sheet::Sheet& bill = book.sheet(1);
    const QString usd = QStringLiteral("USD)");
    struct Row {
        int row;
        QString before;
        QString after;
    };
    // The last main total is on row 45, so the relabelling reaches row 45 + 5 = 50 and row 57
    // keeps its EUR. The label on row 40 is matched without regard to case and is written back in
    // its normal spelling. Other text, as on row 3, stays as it is.
    const Row rows[] = {
        {2, Text(4796) + QStringLiteral("EUR)"), Text(4796) + QStringLiteral("EUR)")}, // above row 3: left
        {3, QStringLiteral("Maçonnerie"), QStringLiteral("Maçonnerie")},
        {40, Text(4796).toLower() + QStringLiteral("EUR)"), Text(4796) + usd},
        {42, Text(6218) + QStringLiteral("EUR)"), Text(6218) + usd},
        {45, Text(4801) + QStringLiteral("EUR)"), Text(4801) + usd},
        {50, Text(4805) + QStringLiteral("EUR)"), Text(4805) + usd},                    // within five rows of 45
        {57, Text(4805) + QStringLiteral("EUR)"), Text(4805) + QStringLiteral("EUR)")}, // past: the scan stopped
    };
    for (const Row& r : rows)
        bill.setText(r.row, 2, r.before);
    RelabelCurrencyTotals(bill, QStringLiteral("USD"));
    for (const Row& r : rows)
        EXPECT_EQ(bill.text(r.row, 2), r.after) << r.row;
}

} // namespace
} // namespace environment
