/*
 * Checks how article records land in an Excel template: one article on a row, the headings of the
 * extended columns, the list of families, and the rows opened up for several articles. The row
 * tests create a real article base through OneArticleBase, and WrittenRow covers the row with a
 * mark before the writer runs, so a column the writer leaves alone still shows that mark. The
 * headings test takes its column names from a stub window, and the last test needs nothing but a
 * workbook.
 */
#include "exchange/excel/ArticleExportRows.h"
#include "database/ArticleDatabase.h"
#include "database/DatabaseCreation.h"
#include "exchange/excel/ArticleExportWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "TestSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <map>

namespace {

using excel::ArticleExportKind;

// Holds an accented letter, so it is turned into a QString as UTF-8 wherever it is put in a cell
// or compared.
constexpr const char* TemplateMark = "modèle";

// A new base of one layout holding one article, its recordset on that article.
struct OneArticleBase {
    // The switches decide what kind of base is created; the values are set by field name on its
    // one new record, and a field not listed keeps what AddNew gives it.
    OneArticleBase(const database::ArticleDatabaseSwitches& switches, const std::map<QString, QVariant>& values)
    {
        // The counter gives each base a new file name, since one test creates several bases in
        // turn under the same home folder.
        static int made = 0;
        const QString folder = testsupport::Home();
        const QString name = QStringLiteral("Base%1.trb").arg(++made);
        // A false result is the expected outcome here: the creation call returns something that
        // tests true when it fails.
        EXPECT_FALSE(database::CreateArticleDatabase(folder, name, switches));
        base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + name);
        records = base.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
        records.AddNew();
        for (const auto& [name, value] : values)
            records(name).setValue(value);
        records.Update();
        // The row writer reads the current record, so the recordset must stand on the new article
        // before it is handed over.
        records.MoveFirst();
    }
    // The recordset is closed before the base it was opened from.
    ~OneArticleBase()
    {
        records.Close();
        base.Close();
    }
    dao::Database base;
    dao::Recordset records;
};

// Row 5 written over a row whose cells all hold the template's mark.
sheet::Sheet& WrittenRow(sheet::Workbook& book, const dao::Recordset& records, const ArticleExportKind& kind)
{
    sheet::Sheet& sheet = book.sheet(1);
    // Ninety columns reach past column 85, the highest one the tests look at, so an unwritten cell
    // can be told from one written as empty.
    for (int col = 1; col <= 90; ++col)
        sheet.setText(excel::FirstArticleRow, col, QString::fromUtf8(TemplateMark));
    excel::ArticleRowWriter(records, kind).Write(sheet, excel::FirstArticleRow);
    return sheet;
}

TEST(ArticleExportRows, EachKindOfBaseFillsItsColumnsAndLeavesTheOthersAsTheTemplateHasThem)
{
    // Midnight, so the date has no time part; it is compared further down as the serial number
    // DateToSerial gives.
    const QDateTime baseDate(QDate(2024, 3, 1), QTime(0, 0));
    // The values differ from one another, so a field sent to the wrong column is noticed. The
    // blanks around F show whether the currency was trimmed or copied as stored.
    const std::map<QString, QVariant> common = {{"Description", "Disjoncteur 16 A"},
                                                {"Reference", "DJ16"},
                                                {"Unit", "U"},
                                                {"HardPrice", 12.5},
                                                {"PriceOff", 30.0},
                                                {"Currencies", " F "},
                                                {"SupplyKind", 2},
                                                {"WorkTime", 0.25},
                                                {"KindOfWork", 1},
                                                {"Familly", "PROT"},
                                                {"Supplier", "ACME"},
                                                {"UserDefinedField", "U1"},
                                                {"BaseDate", baseDate}};
    // The four expected values are QVariants because a case may expect a number, a text or the
    // template's mark in the same column.
    struct Case {
        const char* name;
        database::ArticleDatabaseSwitches switches;
        ArticleExportKind kind;
        QVariant price, time, forced, currency;
    };
    const QVariant untouched = QString::fromUtf8(TemplateMark);
    database::ArticleDatabaseSwitches forced, priceBook;
    forced.forcedPrice = true;
    priceBook.priceBook = true;
    // The five flags of a kind stand, in order, for extended, price book, forced price, currency
    // as stored and whole base. A price book takes 9.0 and 0.5 from its own two fields for a
    // selection, but 12.5 and 0.25 from HardPrice and WorkTime when the whole base is exported.
    const Case cases[] = {
        {"plain, filter", {}, {}, 12.5, 0.25, untouched, "F"},
        {"plain, currency as stored", {}, {false, false, false, true, false}, 12.5, 0.25, untouched, " F "},
        {"forced price", forced, {false, false, true, false, false}, 12.5, 0.25, 20.0, "F"},
        {"price book, selection", priceBook, {false, true, false, false, false}, 9.0, 0.5, untouched, "F"},
        {"price book, whole base", priceBook, {false, true, false, false, true}, 12.5, 0.25, untouched, "F"},
    };
    for (const Case& c : cases) {
        std::map<QString, QVariant> values = common;
        // The forced price and the price book fields are filled just for the cases whose base is
        // created with the matching switch.
        if (c.switches.forcedPrice)
            values["SellingPriceForced"] = 20.0;
        if (c.switches.priceBook) {
            values["ZizaZuvoPrice"] = 9.0;
            values["ZizaZuvoTime"] = 0.5;
        }
        OneArticleBase article(c.switches, values);
        sheet::Workbook book;
        const sheet::Sheet& row = WrittenRow(book, article.records, c.kind);
        // Reads a cell by the type it holds, so a number written as text would not compare equal
        // to the number expected.
        const auto cell = [&](int col) {
            const sheet::Value v = row.value(excel::FirstArticleRow, col);
            return v.isText() ? QVariant(v.asText()) : QVariant(v.asNumber());
        };
        EXPECT_EQ(cell(1), "Disjoncteur 16 A") << c.name;
        EXPECT_EQ(cell(2), "DJ16") << c.name;
        EXPECT_EQ(cell(4), c.price) << c.name;
        EXPECT_EQ(cell(5), 30.0) << c.name;
        EXPECT_EQ(cell(6), c.currency) << c.name;
        EXPECT_EQ(cell(7), 2.0) << c.name;
        EXPECT_EQ(cell(8), c.time) << c.name;
        // Column 10 keeps the template's mark unless the kind asks for the forced price, where it
        // shows 20.
        EXPECT_EQ(cell(10), c.forced) << c.name;
        EXPECT_EQ(cell(13), "U1") << c.name;
        EXPECT_EQ(cell(84), dao::DateToSerial(baseDate)) << c.name;
        for (int col : {14, 15, 18, 78, 83, 85}) // not written, extended only, Null AlterDate
            EXPECT_EQ(cell(col), untouched) << c.name << " column " << col;
    }
}

TEST(ArticleExportRows, ExtendedFieldsGoToTheirColumnsAndTheLanguagesOnlyWithTheWholeBase)
{
    database::ArticleDatabaseSwitches extended;
    extended.extended = true;
    // The first and last of each numbered series are enough to fix the mapping: Extended01 to
    // column 18 and Extended60 to 77 is 17 plus the number, Extend255Text01 to 78 and
    // Extend255Text05 to 82 is 77 plus the number.
    OneArticleBase article(extended, {{"Description", "Câble"},
                                      {"Comment", "souple"},
                                      {"Extended01", 2.5},
                                      {"Extended60", 7.0},
                                      {"Extend255Text01", "Cable"},
                                      {"Extend255Text05", "Kabel"}});
    // The same record is written twice into new workbooks, so the flag for the whole base is the
    // one thing that differs.
    for (const bool wholeBase : {true, false}) {
        sheet::Workbook book;
        const sheet::Sheet& row = WrittenRow(book, article.records, {true, false, true, true, wholeBase});
        EXPECT_EQ(row.text(excel::FirstArticleRow, 17), "souple");
        EXPECT_EQ(row.number(excel::FirstArticleRow, 18), 2.5);
        EXPECT_EQ(row.number(excel::FirstArticleRow, 77), 7.0);
        EXPECT_EQ(row.text(excel::FirstArticleRow, 78), wholeBase ? "Cable" : TemplateMark);
        EXPECT_EQ(row.text(excel::FirstArticleRow, 82), wholeBase ? "Kabel" : TemplateMark);
        // Column 83 lies just past the fifth language and must keep the mark in both runs.
        EXPECT_EQ(row.text(excel::FirstArticleRow, 83), TemplateMark);
    }
}

// Answers the heading writer from a map of column names; the other overrides return fixed or empty
// values to complete the interface.
class NamedColumnsWindow : public excel::ArticleExportWindow {
public:
    QString BasePath() const override { return {}; }
    bool IsExtended() const override { return true; }
    bool IsPriceBook() const override { return false; }
    bool IsForcedPrice() const override { return true; }
    bool HasDirectCurrencyData() const override { return true; }
    bool HandlesFamiliesTree() const override { return false; }
    // A column missing from the map gives an empty string, which stands for a field without a
    // name.
    QString ExtendedFieldName(int column) const override { return names.value(column); }
    QString FilterPattern() const override { return {}; }
    dao::Recordset ArticleRecordset() const override { return {}; }
    QByteArray SelectedBookmark(int) const override { return {}; }
    QMap<int, QString> names;
};

TEST(ArticleExportRows, ExtendedHeadingsShowTheUsersNamesAndUnnamedLanguagesByNumber)
{
    NamedColumnsWindow window;
    // The window's columns are ten ahead of the sheet's: 28 is checked in column 18 and 92 in
    // column 82. Column 88 carries the default text name and becomes "Language 01", whereas the
    // default numeric name at 87 is kept. "Text Fiel" is cut short of the default wording, so it
    // counts as a user's name.
    window.names = {
        {28, "Poids"}, {87, "Numeric Field 60"}, {88, "Text Field 01 (len 255)"}, {89, "Anglais"}, {92, "Text Fiel"}};
    sheet::Workbook book;
    sheet::Sheet& sheet = book.sheet(1);
    excel::WriteExtendedHeadings(sheet, window);
    EXPECT_EQ(sheet.text(4, 18), "Poids");
    EXPECT_EQ(sheet.text(4, 77), "Numeric Field 60");
    EXPECT_EQ(sheet.text(4, 78), "Language 01");
    EXPECT_EQ(sheet.text(4, 79), "Anglais");
    // Window column 90 is not in the map, so its heading is empty rather than a numbered language.
    EXPECT_EQ(sheet.text(4, 80), "");
    EXPECT_EQ(sheet.text(4, 82), "Text Fiel");
}

TEST(ArticleExportRows, FamiliesFollowEachOtherAndTheTreeFieldIsMarked)
{
    OneArticleBase article({}, {});
    // The table is added by hand to the new base, with a key on FamilyValue that puts the rows in
    // family order.
    database::AppendTable(article.base, {QStringLiteral("TreeTable"),
                                         {{QStringLiteral("FamilyValue"), dao::dbText, 20},
                                          {QStringLiteral("FamilyText"), dao::dbText, 250},
                                          {QStringLiteral("MarkerField"), dao::dbInteger, 0, 0}},
                                         {{QStringLiteral("TreeIndex"), {QStringLiteral("FamilyValue")}, true, true}}});
    const QString insert =
        QStringLiteral("INSERT INTO TreeTable (FamilyValue, FamilyText, MarkerField) VALUES (?, ?, ?)");
    // Inserted ahead of A and with stray blanks, so the result shows both the sorting and the
    // trimming of code and text.
    article.base.Execute(insert, {QStringLiteral("B "), QStringLiteral(" Boîtes"), 0});
    article.base.Execute(insert, {QStringLiteral("A"), QVariant(), 0});
    // This row is not listed as a family; its MarkerField of 2 goes with the X expected on row 8,
    // two below the first family row.
    article.base.Execute(insert, {QStringLiteral("ADDEDFORHANDLING"), QVariant(), 2});
    article.base.Execute(insert, {QStringLiteral("C"), QStringLiteral("Câbles"), 0});
    sheet::Workbook book;
    sheet::Sheet& sheet = book.sheet(1);
    // Leftovers in column 5 must be gone afterwards, on the family rows and on row 9 below them.
    for (int row = 6; row <= 9; ++row)
        sheet.setText(row, 5, QStringLiteral("old"));
    excel::WriteFamiliesSheet(sheet, article.base);
    // A Null text is expected as an empty cell, and the fourth pair checks that nothing is listed
    // after the last family.
    const std::pair<const char*, const char*> families[] = {{"", "A"}, {"Boîtes", "B"}, {"Câbles", "C"}, {"", ""}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sheet.text(6 + i, 1), QString::fromUtf8(families[i].first)) << i;
        EXPECT_EQ(sheet.text(6 + i, 2), QString::fromUtf8(families[i].second)) << i;
        EXPECT_EQ(sheet.text(6 + i, 5), i == 2 ? "X" : "") << i;
    }
}

TEST(ArticleExportRows, RoomForArticlesMovesTheRowsBelowAndTakesTheModelRowsLook)
{
    sheet::Workbook book;
    sheet::Sheet& sheet = book.sheet(1);
    sheet.setNumberFormat(sheet::Range::cell(5, 4), QStringLiteral("0.00"));
    sheet.setText(6, 1, QStringLiteral("Total"));
    // One article fits in the existing row 5, so the total on row 6 must not move.
    excel::MakeRoomForArticles(sheet, 1);
    EXPECT_EQ(sheet.text(6, 1), "Total");
    // Three articles take rows 5 to 7, so the total goes down by two, from row 6 to row 8.
    excel::MakeRoomForArticles(sheet, 3);
    EXPECT_EQ(sheet.text(8, 1), "Total");
    // Row 7 is a new row: showing 2 as "2.00" proves that it took the number format of row 5 in
    // column 4, while column 1 stays General.
    sheet.setNumber(7, 4, 2);
    EXPECT_EQ(sheet.text(7, 4), "2.00");
    EXPECT_EQ(sheet.format(7, 1).numberFormat, "General");
}

} // namespace
