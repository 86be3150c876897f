/*
 * Checks the minute sheet from column layout to window geometry by feeding small inputs to the
 * production functions and reading back cells, globals and database rows. The layout tests share
 * one chain: a test puts positions into the column definitions of estimate 0, the layout turns
 * them into a ColumnMap, the formatter applies that map to a workbook, and the formula writer then
 * fills line rows. Layout and formatting also write back into the global definitions, so the order
 * of steps matters and the fixture resets them before its tests. The remaining tests stand alone
 * and prepare the global estimate data they use themselves.
 */
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnFormulas.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteInfoPanel.h"
#include "estimate/minute/MinuteKindLists.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/minute/MinuteWorkbook.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <gtest/gtest.h>

#include <optional>

using namespace minute;

namespace {

using startup::Text;

// Returns a reference into the global estimate data, indexed by field slot, so a write here is
// what the layout reads, and what the layout changes can be read back here. Estimates must hold an
// element first, which SetUp arranges.
auto& defs()
{
    return startup::G().Estimates.ViewColumnDefs[0];
}

// The kind columns are stored as parallel rows: row 0 holds the code and row 1 the location, and
// the second index picks the entry. A code such as 7 is a supply kind, while 102 means labour rate
// 2.
auto& kinds()
{
    return startup::G().Estimates.KindColumnSettings[0];
}

class MinuteLayoutTest : public testing::Test {
protected:
    // The globals outlive a test, so they are reset first. The resize must come before the loops
    // below, because defs() and kinds() index element 0.
    void SetUp() override
    {
        ResetGlobals();
        startup::BuildMinuteFieldTable();
        startup::G().Estimates.resize(1);
        // Each slot gets a recognisable caption, so that "F2" found in a column shows that the
        // caption came from slot 2.
        for (int i = 0; i < startup::MinuteFieldCount; ++i) {
            defs()[std::size_t(i)] = {};
            defs()[std::size_t(i)].ShownFieldName = QStringLiteral("F%1").arg(i);
        }
        for (auto& row : kinds())
            row.fill(0);
    }
    // The map is the returned result, but the call also rewrites positions in defs() and kinds().
    // A test that lays out twice therefore starts the second time from the changed values. The
    // frozen column count is dropped because these tests do not check it.
    ColumnMap layOut(bool mapOnly = false)
    {
        ColumnMap map;
        qint16 frozen = 0;
        LayOutMinuteColumns(map, 0, mapOnly, frozen);
        return map;
    }
};

TEST_F(MinuteLayoutTest, PositionsAreCompactedAndTheCompanionsGetHiddenColumns)
{
    // The gaps between 3, 7 and 40 vanish: the fields take positions 1, 2 and 3. Three fixed
    // columns come first, so the sheet column is the position plus 3, which gives 4, 5 and 6.
    defs()[SlotDescription].PositionOfField = 3;
    defs()[SlotQuantity].PositionOfField = 7;
    defs()[40].PositionOfField = 40;
    const ColumnMap map = layOut();
    EXPECT_EQ(map.GetTheColFromField(SlotDescription), 4);
    EXPECT_EQ(map.GetTheColFromField(SlotQuantity), 5);
    EXPECT_EQ(map.GetTheColFromField(40), 6);
    EXPECT_EQ(defs()[40].PositionOfField, 3);
    // Then every other field of slots 0..31 but LineNumber, Unit, TaskIndex and
    // IndexForWholeMinute, in slot order, with width 0.
    EXPECT_EQ(map.GetTheColFromField(SlotPricePerUnit), 7);
    // The hidden columns begin directly after the last placed field, which stands in column 6.
    EXPECT_EQ(map.GetTheColFromField(SlotLocalDouble), 8);
    EXPECT_EQ(defs()[SlotPricePerUnit].Width, 0);
    EXPECT_EQ(defs()[SlotPricePerUnit].HAlign, 6);
    // A lookup gives -1 for a field without a column of its own. That includes TaskIndex, although
    // its code stands in fixed column 2, so the lookup cannot be used to find that column. Slot 32
    // lies just past the range that gets hidden columns and has no position here.
    for (int slot : std::initializer_list<int>{SlotTaskIndex, SlotLineNumber, SlotUnit, SlotIndexForWholeMinute, 32})
        EXPECT_EQ(map.GetTheColFromField(slot), -1) << slot;
    EXPECT_GT(map.GetTheColFromField(SlotFreeDouble2), map.GetTheColFromField(SlotFreeDouble1));
    EXPECT_EQ(map.ColumnContentCodes[2], SlotTaskIndex);
    EXPECT_EQ(map.ColumnFieldNames[4], QStringLiteral("Description"));
    // The index comes to 4, the description column. The caption is the shown name given in SetUp,
    // whereas ColumnFieldNames keeps the field's own name.
    EXPECT_EQ(map.ColumnCaptions[35 - 35 + 4], QStringLiteral("F2"));
    // A second layout changes nothing.
    const auto once = defs();
    // The hidden companions are now part of the definitions, and a repeated layout must not add
    // them again or shift them. The copy taken above is a value, not a reference, so the
    // comparison does detect a change.
    EXPECT_EQ(layOut().FieldColumns, map.FieldColumns);
    EXPECT_EQ(defs(), once);
}

TEST_F(MinuteLayoutTest, KindColumnsTakeTheirPlaceAmongTheFields)
{
    defs()[SlotDescription].PositionOfField = 1;
    defs()[SlotQuantity].PositionOfField = 2;
    defs()[40].PositionOfField = 3;
    startup::G().Estimates.SupplyKindNames[0][7] = QStringLiteral("Fournitures electriques ex"); // 26 characters
    startup::G().Estimates.HoursRateNames[0][2] = QStringLiteral("[02] Pose");
    // A supply kind fills four adjacent columns, here 6 to 9, and pushes field 40 from column 6 to
    // 10. Its content code is 1000 plus the kind code, so 7 becomes 1007.
    kinds()[0][0] = 7; // supply kind 7 after the field at position 2
    kinds()[1][0] = 4;
    kinds()[0][1] = 102; // labour rate 2 where no field stands: at the end
    kinds()[1][1] = 60;
    kinds()[0][2] = 0; // empty
    kinds()[1][2] = 2;
    const ColumnMap map = layOut();
    EXPECT_EQ(map.GetTheColFromField(SlotQuantity), 5);
    for (int c = 6; c <= 9; ++c)
        EXPECT_EQ(map.ColumnContentCodes[std::size_t(c)], 1007) << c;
    EXPECT_EQ(map.GetTheColFromField(40), 10);
    EXPECT_EQ(map.ColumnCaptions[6], QStringLiteral("Fournitures electriques ex"));
    // The first of the four columns keeps the full name. The following ones cut it to nine
    // characters plus three dots and put their own text on a second line.
    EXPECT_EQ(map.ColumnCaptions[7], QStringLiteral("Fournitur...\n") + Text(501));
    EXPECT_EQ(map.ColumnCaptions[9], QStringLiteral("Fournitur...\n") + Text(495));
    const int last = map.LastBuiltColumn;
    EXPECT_EQ(map.ColumnContentCodes[std::size_t(last)], 1102);
    // The labour rate takes three columns, from last - 2 to last, so the column before them is
    // still the last hidden field.
    EXPECT_EQ(map.ColumnContentCodes[std::size_t(last - 3)], SlotFreeDouble2);
    // The bracketed number in front of the rate name is left out of the caption.
    EXPECT_EQ(map.ColumnCaptions[std::size_t(last - 2)], QStringLiteral("Pose"));
    EXPECT_EQ(kinds()[1][0], 4);
    // Location 60 matches no field, so the layout replaces it with one counted from
    // AppendedLocationBase. Location 4 of the supply kind was usable and stays.
    EXPECT_EQ(kinds()[1][1], AppendedLocationBase + 1);
    // An entry with code 0 is empty, and the location left behind in it is cleared.
    EXPECT_EQ(kinds()[1][2], 0);

    // Only the map of the field columns: the kind column of no position stays out and keeps its place.
    kinds()[1][1] = 60;
    // The full layout had overwritten the location, which is why it is set to 60 again before this
    // call. The index last still comes from the first map, where that column held 1102.
    const ColumnMap mapped = layOut(true);
    EXPECT_NE(mapped.ColumnContentCodes[std::size_t(last)], 1102);
    EXPECT_EQ(kinds()[1][1], 60);
}

TEST_F(MinuteLayoutTest, ColumnFormatsHeadingsAndPalette)
{
    defs()[SlotDescription].PositionOfField = 1;
    defs()[SlotDescription].Width = 3000;
    defs()[SlotDescription].BackColor = 0x123456;
    defs()[SlotTotalCost].PositionOfField = 2;
    defs()[SlotTotalCost].Width = 1500;
    defs()[SlotTotalCost].NumberFormat = QStringLiteral("0.00");
    defs()[SlotTotalCost].ShownFieldName = QStringLiteral("Total");
    defs()[SlotQuantity].PositionOfField = 3;
    defs()[SlotQuantity].ShownFieldName = QStringLiteral("[Qte]");
    // An alignment of 0 stands for no choice: the column comes out left aligned, and the
    // definition itself is changed to 2.
    defs()[SlotQuantity].HAlign = 0;
    ColumnMap map = layOut();
    sheet::Workbook book;
    FormatMinuteColumns(book, map, 0, false, QStringLiteral("EUR"), false);
    const sheet::Sheet& s = book.sheet(1);
    // A heading is the shown name followed by a line break. Square brackets around the name are
    // removed, and the total cost also gets a text and the currency before the break.
    EXPECT_EQ(s.colHeading(4), QStringLiteral("F2\n"));
    EXPECT_EQ(s.colHeading(5), QStringLiteral("Total ") + Text(2347) + QStringLiteral(" EUR\n"));
    EXPECT_EQ(s.colHeading(6), QStringLiteral("Qte\n"));
    EXPECT_EQ(s.colWidth(4), 3000);
    // Row 100 stands for any row under the headings, since the format belongs to the column. The
    // description is formatted as text, so an entry that looks like a number or a formula stays as
    // typed.
    EXPECT_EQ(s.format(100, 4).numberFormat, QStringLiteral("@"));
    EXPECT_TRUE(s.format(100, 4).alignment.wrap);
    EXPECT_FALSE(s.format(100, 4).locked);
    EXPECT_TRUE(s.format(100, 5).locked); // computed
    EXPECT_EQ(s.format(100, 4).fill.foreground, sheet::Color(0x123456));
    EXPECT_EQ(s.format(100, 6).alignment.horizontal, sheet::HAlign::Left);
    EXPECT_EQ(defs()[SlotQuantity].HAlign, 2);
    EXPECT_EQ(map.ThePositionOfDescro, 4);
    bool inPalette = false;
    // The colour has to be in the part of the palette kept for column colours, but its slot there
    // is not part of the contract, so the whole range is searched.
    for (int k = FirstColumnColourPalette; k <= LastColumnColourPalette; ++k)
        inPalette = inPalette || book.paletteColor(k) == 0x123456;
    EXPECT_TRUE(inPalette);
}

// A formula is written as if for row 2, and its relative references to that row are moved to the
// target row. A dollar sign before the row number pins it, as in $E$2, while one before the column
// letter does not: $B2 becomes $B8. Text in quotes is left alone, and a moved reference comes out
// in capitals, so b2 becomes B3.
TEST(MinuteColumnFormulas, RowMarkersFollowTheRow)
{
    const struct {
        const char* formula;
        int row;
        const char* expected;
    } cases[] = {
        {"E2*F2/100", 15, "E15*F15/100"}, {"$E$2*A2", 7, "$E$2*A7"},          {"2*C5", 9, "2*C5"},
        {"A12+b2", 3, "A12+B3"},          {"SUM(A2:A2)", 40, "SUM(A40:A40)"},
        // Only references to row 2 move: not other rows, function names or sheet names.
        {"E22+E2", 5, "E22+E5"},          {"ATAN2(A2,1)", 5, "ATAN2(A5,1)"},    {"Sheet2!B2*$B2", 8, "Sheet2!B8*$B8"},
        {"LOG10(B2)+E$2", 4, "LOG10(B4)+E$2"}, {"\"A2\"&A2", 6, "\"A2\"&A6"}, {"AB2+12", 9, "AB9+12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewriteRowMarkers(QLatin1String(c.formula), c.row), QLatin1String(c.expected)) << c.formula;
}

TEST_F(MinuteLayoutTest, FormulasAreCopiedDownByRowOffsetsAndTotalled)
{
    defs()[SlotDescription].PositionOfField = 1;
    defs()[36].PositionOfField = 2;
    // The leading character is not part of the formula but chooses what the total row gets: with @
    // it is a sum over the line rows, with # the same formula moved to the total row.
    defs()[36].ColumnFormula = QStringLiteral("@A2*B2+$E$2");
    defs()[37].PositionOfField = 3;
    defs()[37].ColumnFormula = QStringLiteral("#A2+1");
    ColumnMap map = layOut();
    sheet::Workbook book;
    FormatMinuteColumns(book, map, 0, false, QString(), false);
    sheet::Sheet& s = book.sheet(1);
    // The rows passed are the first line, the last line and the total. With 7, 9 and 10, the
    // formula is moved from row 2 to row 7 and continues down to row 9.
    WriteColumnFormulas(s, map, 0, 7, 9, 10, QString(), false);
    EXPECT_EQ(s.formula(7, 5), QStringLiteral("A7*B7+$E$2"));
    EXPECT_EQ(s.formula(8, 5), QStringLiteral("A8*B8+$E$2"));
    EXPECT_EQ(s.formula(9, 5), QStringLiteral("A9*B9+$E$2"));
    // The description takes column 4, so slot 36 stands in column 5, which is E.
    EXPECT_EQ(s.formula(10, 5), QStringLiteral("SUM(E7:E9)"));
    EXPECT_EQ(s.formula(9, 6), QStringLiteral("A9+1"));
    EXPECT_EQ(s.formula(10, 6), QStringLiteral("A10+1"));
    EXPECT_TRUE(s.format(8, 5).locked);

    // A single line row: the formula there only, not locked by the copy.
    sheet::Workbook single;
    FormatMinuteColumns(single, map, 0, false, QString(), false);
    WriteColumnFormulas(single.sheet(1), map, 0, 3, 3, 4, QString(), false);
    EXPECT_EQ(single.sheet(1).formula(3, 5), QStringLiteral("A3*B3+$E$2"));
    // Row 5 lies under the total in row 4, and nothing may be written past the total.
    EXPECT_FALSE(single.sheet(1).hasFormula(4 + 1, 5));
    EXPECT_FALSE(single.sheet(1).format(3, 5).locked);
}

// After a group closed in the block, a user column summed on groups gets its formula
// on the lines outside groups only; other formula columns on every line.
TEST_F(MinuteLayoutTest, GroupedFormulasSkipTheGroupLines)
{
    defs()[SlotDescription].PositionOfField = 1;
    defs()[36].PositionOfField = 2;
    defs()[36].ColumnFormula = QStringLiteral("@A2*B2+$E$2");
    // This setting makes the column follow the groups. Slot 37 lacks it and serves as the contrast
    // in the same block.
    defs()[36].SumGroupsKind = 1;
    defs()[37].PositionOfField = 3;
    defs()[37].ColumnFormula = QStringLiteral("A2+1");
    defs()[SlotFreeField].PositionOfField = 4;
    ColumnMap map = layOut();
    const int freeField = map.GetTheColFromField(SlotFreeField);
    // This must stop the test on failure, because a lookup result of -1 would be used as a column
    // number below.
    ASSERT_GT(freeField, 0);
    sheet::Workbook book;
    FormatMinuteColumns(book, map, 0, false, QString(), false);
    sheet::Sheet& s = book.sheet(1);
    // Row 7 plain, 8 a group head, 9 a grouped line, 10 and 11 plain; the total in row 12.
    s.setText(8, freeField, QStringLiteral("  F"));
    // The third character of the free field marks the row's place in a group: F for the head and G
    // for a line under it.
    s.setText(9, freeField, QStringLiteral("  G"));
    s.setNumber(8, 5, 55);
    WriteColumnFormulas(s, map, 0, 7, 11, 12, QString(), true);
    // The plain rows are not contiguous, so the references must follow the real row number: after
    // the gap, row 10 gets A10, not A8.
    for (const auto& [row, formula] : {std::pair{7, "A7*B7+$E$2"}, {10, "A10*B10+$E$2"}, {11, "A11*B11+$E$2"}})
        EXPECT_EQ(s.formula(row, 5), QLatin1String(formula)) << row;
    EXPECT_FALSE(s.hasFormula(8, 5));
    EXPECT_EQ(s.number(8, 5), 55); // the group's sum stays
    EXPECT_FALSE(s.hasFormula(9, 5));
    EXPECT_TRUE(s.format(7, 5).locked);
    // The total still covers the whole block, so the head's 55 counts in it. Row 9 carries no
    // formula in this column and adds nothing to the sum.
    EXPECT_EQ(s.formula(12, 5), QStringLiteral("SUM(E7:E11)"));
    EXPECT_EQ(s.formula(9, 6), QStringLiteral("A9+1")); // not summed on groups

    // Without a plain line the column gets no formula; without a closed group every line does.
    sheet::Workbook grouped;
    FormatMinuteColumns(grouped, map, 0, false, QString(), false);
    sheet::Sheet& g = grouped.sheet(1);
    g.setText(3, freeField, QStringLiteral("  F"));
    g.setText(4, freeField, QStringLiteral("  G"));
    WriteColumnFormulas(g, map, 0, 3, 4, 5, QString(), true);
    EXPECT_FALSE(g.hasFormula(3, 5));
    EXPECT_FALSE(g.hasFormula(4, 5));
    // The marks are still in the sheet, but with the last argument false they are ignored, so row
    // 4 gets its formula although it is marked G.
    WriteColumnFormulas(g, map, 0, 3, 4, 5, QString(), false);
    EXPECT_EQ(g.formula(4, 5), QStringLiteral("A4*B4+$E$2"));
}

TEST(MinuteCodeTexts, NumberAndNameInBothOrders)
{
    EXPECT_EQ(CodeText(5, QStringLiteral("EUR"), false), QStringLiteral("05 - EUR"));
    EXPECT_EQ(CodeText(5, QStringLiteral("EUR"), true), QStringLiteral("EUR [05]"));
    // The number is padded with zeros to two digits unless a width is given, here 3.
    EXPECT_EQ(CodeText(7, QStringLiteral("Liste"), false, 3), QStringLiteral("007 - Liste"));

    std::array<QString, 100> names;
    std::array<bool, 100> present{};
    names[3] = QStringLiteral("Cuivre");
    names[9] = QStringLiteral("Acier");
    present[3] = present[9] = true;
    const QStringList numbered = KindListItems(names, present, false);
    // The arrays have 100 places but number 0 is not listed. Kinds that are present come first in
    // number order, then the others with an empty name, so 01 follows 09.
    ASSERT_EQ(numbered.size(), 99);
    EXPECT_EQ(numbered[0], QStringLiteral("03 - Cuivre"));
    EXPECT_EQ(numbered[1], QStringLiteral("09 - Acier"));
    EXPECT_EQ(numbered[2], QStringLiteral("01 - "));
    // With the name first, the kinds not present are left out and the order follows the name, so
    // Acier with number 9 precedes Cuivre with number 3.
    EXPECT_EQ(KindListItems(names, present, true), QStringList({"Acier [09]", "Cuivre [03]"}));
}

TEST(MinuteWorkbookNames, RatesThenVariablesAndNothingElse)
{
    startup::G().Estimates.resize(1);
    // Variable values are text typed with the local decimal separator, while a name definition
    // needs a point. The comma makes that conversion visible: "1,25" becomes "1.25".
    startup::G().DecimalSeparator = QStringLiteral(",");
    auto& e = startup::G().Estimates;
    e.HoursRateBaseValues[0].fill(0);
    e.HoursRateBaseValues[0][3] = 12.5;
    e.EstimateVariableNames[0].fill(QString());
    e.EstimateVariableNames[0][0] = QStringLiteral(" Marge ");
    e.EstimateVariableValues[0][0] = QStringLiteral("1,25");
    // This variable bears the name of a rate. Variables are assigned after the rates, so its 7
    // replaces the value of rate 4 instead of adding a name.
    e.EstimateVariableNames[0][1] = RateValueName(4);
    e.EstimateVariableValues[0][1] = QStringLiteral("7");
    sheet::Workbook book;
    book.defineName(QStringLiteral("Ancien"), QStringLiteral("3"));
    AssignDefinedNamesInTheBookMinutes(book, 0);
    EXPECT_EQ(book.nameDefinition(RateValueName(3)), QStringLiteral("12.5"));
    EXPECT_EQ(book.nameDefinition(RateValueName(5)), QStringLiteral("0"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("Marge")), QStringLiteral("1.25"));
    EXPECT_EQ(book.nameDefinition(RateValueName(4)), QStringLiteral("7"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("Ancien")), QString());
    // The total is 99 rate names plus Marge; the clash on rate 4 adds none, and the name defined
    // beforehand is gone.
    EXPECT_EQ(book.nameCount(), 100);
    // The separator is global and would affect later tests. The checks above do not end the test
    // when they fail, so this line is still reached.
    startup::G().DecimalSeparator = QStringLiteral(".");
}

TEST(MinuteRowProtection, LockMaskPadsEachPartToForty)
{
    QString first(40, QLatin1Char(' '));
    QString second = QStringLiteral("X");
    QString third(40, QLatin1Char(' '));
    const QString mask = BuildLockMask(first, second, third);
    EXPECT_EQ(mask.size(), 120);
    // Offset 40 is the first character of the second part. Without padding, a short part would
    // shift the ones after it, and a position in the mask would no longer tell which part it
    // belongs to.
    EXPECT_EQ(mask.at(40), QLatin1Char('X'));
    // The argument itself is padded, so the caller's string changes too.
    EXPECT_EQ(second.size(), 40);
}

TEST(MinuteKindLists, TablesAreReadAndTidied)
{
    startup::G().Estimates.resize(1);
    const QString path = testsupport::Home() + QStringLiteral("Kinds.DEV");
    database::CreateEstimateDatabase(path, true, false, false);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("UPDATE SupplyKind SET SupplyKindDescription = ? WHERE LineNumberSupplyKind = 2"),
               {QStringLiteral("  Cuivre  ")});
    // The code is stored in small letters, so row 3 with USD is a repeat only once the codes are
    // put in capitals.
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'usd', KMoneyVersusBasis = 1.2 WHERE "
                              "LineNumberDouble = 2"));
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'USD' WHERE LineNumberDouble = 3"));
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'FFR' WHERE LineNumberDouble = 4"));
    const struct {
        int n;
        const char* description;
        double hours;
    } rates[] = {{1, "[A] [B] [C] Pose", 8}, {2, "Etude", 0}, {3, "Long", 1000}, {4, "Mois", 744}};
    for (const auto& r : rates)
        db.Execute(QStringLiteral("UPDATE HoursRates SET HoursRatesDescription = ?, UnitPerHour = ?, "
                                  "HoursRatesInBasisDouble = 10 WHERE LineNumberHoursRates = ?"),
                   {QLatin1String(r.description), r.hours, r.n});
    MinuteSheetState state;
    LoadKindsCurrenciesAndRates(db, 0, QStringLiteral("CHF"), false, ReadEstimateLanguage(db), state);
    const auto& e = startup::G().Estimates;
    EXPECT_EQ(e.SupplyKindNames[0][2], QStringLiteral("Cuivre"));
    EXPECT_EQ(e.CurrencyCodes[0][2].text(), QStringLiteral("USD"));
    EXPECT_EQ(e.CurrencyCodes[0][3].text().trimmed(), QString()); // a repeated code is cleared
    EXPECT_EQ(e.CurrencyCodes[0][4].text(), QStringLiteral("FRF"));
    EXPECT_EQ(e.CurrencyRates[0][2], 1.2);
    // Row 3, emptied as a repeat, is not used for the base currency, which goes to row 5.
    EXPECT_EQ(e.CurrencyCodes[0][5].text(), QStringLiteral("CHF")); // the base in the first empty row
    EXPECT_EQ(e.CurrencyRates[0][5], 1);
    EXPECT_EQ(e.HoursRateNames[0][1], QStringLiteral("[C] Pose"));
    EXPECT_EQ(e.HoursRateUnitNames[0][1], Text(3654));
    EXPECT_EQ(e.HoursRateUnitsPerHour[0][2], 1);
    EXPECT_EQ(e.HoursRateUnitNames[0][2], Text(3079));
    EXPECT_EQ(e.HoursRateUnitNames[0][3], QStringLiteral("???"));
    EXPECT_EQ(e.HoursRateUnitNames[0][4], Text(4759));
    EXPECT_EQ(state.SupplyList.size(), 99);
    // Kind 2 leads the list because kinds that are present are placed before the others.
    EXPECT_EQ(state.SupplyList.front(), QStringLiteral("02 - Cuivre"));
    EXPECT_EQ(state.HoursList.front(), QStringLiteral("01 - [C] Pose"));

    // The table itself is tidied.
    dao::Recordset stored = db.OpenRecordset(
        QStringLiteral("SELECT MoneyDescription FROM CurrencyTable WHERE LineNumberDouble IN (3, 5) ORDER BY "
                       "LineNumberDouble"),
        dao::dbOpenSnapshot);
    // The 0 picks the first field of the current record, not a record. The query sorts by line
    // number, so row 3 is read first and row 5 after the move.
    EXPECT_EQ(stored(0).Value().toString(), QString());
    stored.MoveNext();
    EXPECT_EQ(stored(0).Value().toString(), QStringLiteral("CHF"));
    dao::Recordset rate =
        db.OpenRecordset(QStringLiteral("SELECT HoursRatesDescription FROM HoursRates WHERE LineNumberHoursRates = 1"),
                         dao::dbOpenSnapshot);
    EXPECT_EQ(rate(0).Value().toString(), QStringLiteral("[C] Pose"));
}

// The time unit of a labour rate saved in another language is rewritten in the
// program's at load; one saved in the program's language, or without the option, stays.
TEST(MinuteKindLists, TimeUnitsOfAnotherLanguageAreConvertedAtLoad)
{
    startup::G().Estimates.resize(1);
    const struct {
        const char* name;
        std::optional<QString> language; // the estimate's "TheString_7005"
        QString storedUnit, unitName;
    } cases[] = {
        {"no option", std::nullopt, QStringLiteral("Month"), Text(5947)},
        {"same language", Text(7005).toUpper(), QStringLiteral("Month"), Text(5947)},
        {"english", QStringLiteral("/Hour/Minute/Second/Day/Week/Month/Year/"), Text(4759), Text(4759)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, so the cases do not share a database.
        const QString path = testsupport::Home() + QLatin1String(c.name) + QStringLiteral(".DEV");
        database::CreateEstimateDatabase(path, true, false, false);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        if (c.language)
            db.Execute(QStringLiteral("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES (?, ?)"),
                       {QStringLiteral("TheString_7005"), *c.language});
        // A rate counted in months of 160 hours.
        db.Execute(QStringLiteral("UPDATE HoursRates SET HoursRatesDescription = 'Location', HoursRatesUnit = "
                                  "'month', UnitPerHour = 160 WHERE LineNumberHoursRates = 1"));
        MinuteSheetState state;
        const EstimateLanguage language = ReadEstimateLanguage(db);
        // Without the stored option nothing differs, and the test for a value comes first so that
        // an empty optional is not read. Case is ignored, which is why the capitalised copy counts
        // as the same language.
        EXPECT_EQ(language.Differs, c.language && c.language->compare(Text(7005), Qt::CaseInsensitive) != 0);
        LoadKindsCurrenciesAndRates(db, 0, QStringLiteral("EUR"), false, language, state);
        EXPECT_EQ(startup::G().Estimates.HoursRateUnitNames[0][1], c.unitName);
        dao::Recordset rate =
            db.OpenRecordset(QStringLiteral("SELECT HoursRatesUnit FROM HoursRates WHERE LineNumberHoursRates = 1"),
                             dao::dbOpenSnapshot);
        // The conversion reaches the table as well as the loaded names, so a later load finds the
        // unit already in the program's language.
        EXPECT_EQ(rate(0).Value().toString().compare(c.storedUnit, Qt::CaseInsensitive), 0);
        db.Close();
    }
}

// The minute view's layout: the header under the sheet while the check box shows
// it, the window's scroll bars at the sheet's right outside the nomenclature view.
TEST(MinuteViewLayout, HeaderScrollBarsAndCheckBoxFollowThePanel)
{
    // Showing the header takes 1070 from the sheet's height: 7590 becomes 6520. The second scroll
    // bar starts 718 above the sheet's bottom, where the first one ends, and the check box sits
    // directly under it: 5802 + 493 = 6295. The nomenclature view widens the sheet from 9680 to
    // 9900.
    const struct {
        bool headerShown, nomenclature;
        QRect sheet, vScroll2;
        QPoint check;
    } cases[] = {
        {true, false, {0, 0, 9680, 6520}, {9680, 5802, 240, 493}, {9705, 6295}},
        {false, false, {0, 0, 9680, 7590}, {9680, 6872, 240, 493}, {9705, 7365}},
        {true, true, {0, 0, 9900, 6520}, {9900, 5802, 240, 493}, {9710, 6295}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.headerShown) + std::to_string(c.nomenclature));
        const MinuteViewGeometry g = ReEvaluateMinuteSize(10000, 8000, 1140, c.headerShown, c.nomenclature);
        // The header's rectangle is computed even while it is hidden; FrameShown alone tells
        // whether to display it.
        EXPECT_EQ(g.Frame, QRect(0, 6440, 9930, 1140));
        EXPECT_EQ(g.FrameShown, c.headerShown);
        EXPECT_EQ(g.Sheet, c.sheet);
        EXPECT_EQ(g.VScroll1, QRect(c.sheet.width(), 0, 240, c.sheet.height() - 718));
        EXPECT_EQ(g.VScroll2, c.vScroll2);
        EXPECT_EQ(g.ScrollBarsShown, !c.nomenclature);
        EXPECT_EQ(g.Check, c.check);
    }
}

// The header's description is 4500 twips narrower than the header, 500 at least; the
// other labels 8050 narrower, left as they were (0) at 10 twips or less.
TEST(MinuteViewLayout, HeaderLabelWidthsFollowTheHeaderWidth)
{
    const struct {
        int panelWidth, description, info;
    } cases[] = {{10000, 5430, 1880}, {5070, 500, 0}, {4000, 500, 0}, {8130, 3560, 0}, {8131, 3561, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelWidth);
        const MinuteViewGeometry g = ReEvaluateMinuteSize(c.panelWidth, 8000, 1140, true, false);
        EXPECT_EQ(g.DescriptionWidth, c.description);
        EXPECT_EQ(g.InfoWidth, c.info);
    }
}

// The line scroll bar spans the block of the current row's task.
TEST(MinuteViewLayout, ScrollRangeIsTheBlockOfTheCurrentTask)
{
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    s.setRowCount(12);
    // Row 1 a heading; rows 2-4 task A; 5 its total, 6 blank; rows 7-8 task B; 9 its total.
    for (const auto& [row, key] : {std::pair{2, "A"}, {3, "A"}, {4, "A"}, {7, "B"}, {8, "B"}}) {
        s.setText(row, TaskKeyColumn, QLatin1String(key));
        s.setNumber(row, WholeIndexColumn, row);
    }
    const struct {
        int row, low, high;
    } cases[] = {{3, 1, 5}, {8, 6, 9}, {1, 1, 5}, {5, 1, 5}, {6, 6, 9}};
    // The range runs from the row before the task's first line to the row after its last: rows 2
    // to 4 give 1 to 5. On a row without a task, a total belongs to the block above it, while the
    // heading and the blank row belong to the block below, so row 6 gives 6 to 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(MinuteScrollRange(s, c.row), std::make_pair(c.low, c.high));
    }
}

TEST(MinuteInfoPanel, OwnerLabelShowsTheUserBeforeTheMarkInRedForTheSharingUser)
{
    const struct {
        QVariant owner;
        const char* sharing;
        QString text;
        bool red;
    } cases[] = {
        {QVariant(), "PAUL", Text(6341), false},
        {QStringLiteral("  [\\ "), "PAUL", Text(6341), false},
        {QStringLiteral("Paul[\\2026-12-01"), "PAUL", QStringLiteral("Paul"), true},
        {QStringLiteral("Paul[\\2026-12-01"), "ANNE", QStringLiteral("Paul"), false},
        {QStringLiteral("Anne"), "ANNE", QStringLiteral("Anne"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner.toString().toStdString());
        // The owner text is cut at the mark, an opening bracket followed by one backslash, and a
        // blank remainder is treated like no owner. The comparison with the sharing user ignores
        // case, so Paul matches PAUL. A text without the mark is taken whole.
        const TaskOwnerLabel label = TaskOwnerLabelOf(c.owner, QLatin1String(c.sharing));
        EXPECT_EQ(label.Text, c.text);
        EXPECT_EQ(label.Red, c.red);
    }
}

} // namespace
