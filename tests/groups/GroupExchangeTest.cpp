/*
 * Runs the group exports, imports, calculation workbooks and Word documents end to end on bases
 * written to disk, then reads the resulting files and bases back. The fixtures build on
 * GroupWindowFixture and set the program folder, rates and bases a test starts from. Export tests
 * hand a GroupExportRun to WriteGroupExport or click the dialog, then look at the file through a
 * Workbook or, for what a recalculation would hide, through its raw XML. Window tests click tools
 * by id; the answers to boxes and file dialogs, and the timers that drive modal windows, must be
 * set up before the click that needs them.
 */
#include "../articles/ArticleTestSupport.h"
#include "database/ArticleDatabase.h"
#include "database/DiscountDatabase.h"
#include "database/FieldFiles.h"
#include "groups/GroupDocument.h"
#include "groups/GroupExcelExport.h"
#include "groups/GroupExcelExportDialog.h"
#include "groups/GroupExcelImportDialog.h"
#include "groups/GroupList.h"
#include "groups/GroupSettings.h"
#include "groups/GroupWorkbook.h"
#include "groups/GroupWorkbookWindow.h"
#include "groups/ListGroupMatrix.h"
#include "GroupTestSupport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/References.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/zip/Members.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace groups;
using namespace grouptest;
using startup::Text;

// Writes a composition row straight into the base, past the window and its checks, so a test can
// store rows that point at nothing. The description is made from the order, "ROW 4" for order 4.
// The article base is named by directory number and file name, which must match those given to
// MakeArticleBase for the row to resolve. A default QVariant as flags binds NULL.
void AddRow(const QString& path, int group, int order, const QString& reference, double quantity, int directory,
            const QString& base, const QVariant& flags)
{
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleReference, "
                              "ArticleQuantity, ArticlePath, ArticleDatabase, ArticleFutureUse, AuxGroupIndex) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {order, QStringLiteral("ROW %1").arg(order), reference, quantity, directory, base, flags, group});
    db.Close();
}

// The values a file carries for its first sheet's formula cells, by cell name, as a
// program that does not recalculate shows them.
// The results stored with the formulas of sheet 1, by cell; with `types`, their stored types.
std::map<QString, QString> WrittenFormulaValues(const QString& path, std::map<QString, QString>* types = nullptr)
{
    // Works on the zip member itself because a Workbook that has recalculated no longer tells what
    // was stored. If the sheet is not in the file, the map comes back empty, so callers check its
    // size or fetch cells with at().
    QList<zip::Member> members;
    EXPECT_EQ(zip::ReadMembers(path, members), 0);
    std::map<QString, QString> values;
    for (const zip::Member& m : members) {
        if (m.name != QLatin1String("xl/worksheets/sheet1.xml"))
            continue;
        QXmlStreamReader xml(m.data);
        QString cell;
        bool formula = false;
        // readNextStartElement returns false at a closing tag as well as at the end of the
        // document, so its result alone cannot end the loop. atEnd decides that, and the test
        // below drops the stops at closing tags.
        while (xml.readNextStartElement() || !xml.atEnd()) {
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"c") {
                cell = xml.attributes().value(QStringLiteral("r")).toString();
                // The flag belongs to one cell. In a cell element the formula comes before its
                // value, so a v seen while the flag is set is a formula's result; without this
                // reset, a plain number after a formula cell would be collected too.
                formula = false;
                // Recorded for each cell element met, with or without a formula, and as an empty
                // text when the cell has no type attribute. The keys therefore double as the list
                // of cells stored in the sheet, which the frame test relies on.
                if (types)
                    (*types)[cell] = xml.attributes().value(QStringLiteral("t")).toString();
            } else if (xml.name() == u"f") {
                formula = true;
            } else if (xml.name() == u"v" && formula) {
                values[cell] = xml.readElementText();
            }
        }
    }
    return values;
}

// A range of sheet 1 under an always-true conditional format, with the borders that format sets.
struct RangeFormat {
    sheet::Range range;
    std::map<QString, QString> borders; // "left" -> "thin"; the sides it leaves out are absent
};

// The always-true conditional formats of sheet 1: the range formats spreadsheet programs show
// as the cells' own format.
std::vector<RangeFormat> RangeFormats(const QString& path)
{
    QList<zip::Member> members;
    EXPECT_EQ(zip::ReadMembers(path, members), 0);
    // Gives an empty array for a name the package does not have; the reader built on it then stops
    // at once and the result is simply short of formats.
    auto member = [&](const char* name) {
        for (const zip::Member& m : members)
            if (m.name == QLatin1String(name))
                return m.data;
        return QByteArray();
    };
    // A rule names its format by zero-based position in this list, so each dxf element gets an
    // entry, even one that sets no border. Skipping some would shift the formats of the rules
    // after them.
    std::vector<std::map<QString, QString>> dxfs;
    QXmlStreamReader styles(member("xl/styles.xml"));
    // The cells' own borders in styles.xml use the same left and right elements with a style
    // attribute. The flag keeps them out, so that just the sides inside a dxf are collected.
    bool inDxf = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isEndElement() && styles.name() == u"dxf")
            inDxf = false;
        if (!styles.isStartElement())
            continue;
        if (styles.name() == u"dxf") {
            inDxf = true;
            dxfs.emplace_back();
        } else if (inDxf && styles.attributes().hasAttribute(QStringLiteral("style"))) {
            dxfs.back()[styles.name().toString()] = styles.attributes().value(QStringLiteral("style")).toString();
        }
    }
    std::vector<RangeFormat> formats;
    QXmlStreamReader sheet(member("xl/worksheets/sheet1.xml"));
    QStringList sqref;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == u"conditionalFormatting") {
            // One conditionalFormatting element can cover several ranges, parted by spaces, and
            // the rules inside it apply to them all. The list is kept until the next such element
            // replaces it.
            sqref = sheet.attributes().value(QStringLiteral("sqref")).toString().split(u' ');
        } else if (sheet.name() == u"cfRule") {
            // Must be read before the test below, which moves the reader from the rule to its
            // formula child and so loses the rule's attributes.
            const std::size_t dxf = sheet.attributes().value(QStringLiteral("dxfId")).toUInt();
            // The order of the conditions matters: the type is compared while the reader still
            // stands on the rule, and the reader goes down to the formula only for an expression
            // rule. A rule counts as constant when that formula is the bare text TRUE.
            const bool always = sheet.attributes().value(QStringLiteral("type")) == u"expression" &&
                                sheet.readNextStartElement() && sheet.readElementText() == u"TRUE";
            EXPECT_TRUE(always) << "a rule that is not always true";
            EXPECT_LT(dxf, dxfs.size());
            // The expectations above report a bad rule without stopping, so the conditions are
            // tested again here; without the bound on dxf, a wrong number would index past the end
            // of the list. A range that does not parse is skipped.
            for (const QString& text : sqref)
                if (const std::optional<sheet::Range> range = sheet::ParseRange(text);
                    range && always && dxf < dxfs.size())
                    formats.push_back({*range, dxfs[dxf]});
        }
    }
    return formats;
}

// The lines a spreadsheet program shows on a cell of sheet 1: its own, and the sides of a range
// format over it. Some programs let a conditional format's lines replace the cell's whole box, so a
// range format sets the sides alone and covers no cell with lines of its own above or below.
sheet::Borders ShownBorders(const sheet::Sheet& s, const std::vector<RangeFormat>& formats, int row, int col)
{
    sheet::Borders shown = s.format(row, col).borders;
    const auto over = [&](const RangeFormat& f) {
        return row >= f.range.row1 && row <= f.range.row2 && col >= f.range.col1 && col <= f.range.col2;
    };
    // More than one format over a cell is reported as a failure, because the code below takes the
    // first match and the borders shown would then depend on the order of the rules.
    const auto count = std::count_if(formats.begin(), formats.end(), over);
    EXPECT_LE(count, 1) << "overlapping range formats at " << sheet::CellName(row, col).toStdString();
    if (count == 0)
        return shown;
    const RangeFormat& f = *std::find_if(formats.begin(), formats.end(), over);
    // The whole map is compared, so a format that also set a top or bottom line fails here, as
    // does one that left out a side.
    const std::map<QString, QString> sides{{QStringLiteral("left"), QStringLiteral("thin")},
                                           {QStringLiteral("right"), QStringLiteral("thin")}};
    EXPECT_EQ(f.borders, sides);
    EXPECT_EQ(shown.top.style, sheet::LineStyle::None) << sheet::CellName(row, col).toStdString();
    EXPECT_EQ(shown.bottom.style, sheet::LineStyle::None) << sheet::CellName(row, col).toStdString();
    // Just the styles of the two sides change; the rest of the copied borders stays as the cell
    // has it.
    shown.left.style = shown.right.style = sheet::LineStyle::Thin;
    return shown;
}

// Starts each test with Walls.GRP, where group 1001 has four rows that resolve in four different
// ways and group 1002 has none, and with rates that price the one good article. Tests add groups
// 1003 and up for cases of their own, so the rows set up here keep their places in the sheets.
class GroupExport : public GroupWindowFixture {
protected:
    void SetUp() override
    {
        GroupWindowFixture::SetUp();
        startup::G().ProgramFolder = testsupport::BinaryFolder();
        // P1 costs 10 less 20 %, so 8 a unit, and takes 0.5 of labour of kind 5. The 1 is the
        // directory number that rows 1, 2 and 4 below refer to.
        const QString articles = articletest::MakeArticleBase(
            1, QStringLiteral("Prices.TRB"), {{QStringLiteral("ROW 4"), QStringLiteral("P1"), {}, {}, {}, 10, 20}});
        articletest::EditArticle(articles, QStringLiteral("P1"), [](dao::Recordset& a) {
            a(QStringLiteral("Currencies")).setValue(QStringLiteral("EUR"));
            a(QStringLiteral("WorkTime")).setValue(0.5);
            a(QStringLiteral("KindOfWork")).setValue(5);
            a(QStringLiteral("Unit")).setValue(QStringLiteral("m2"));
        });
        base = MakeGroupBase(3, QStringLiteral("Walls.GRP"),
                             {{QStringLiteral("WALL"), QStringLiteral("W1"), QStringLiteral("m2"), 12.5, 1001, false},
                              {Text(5040), Text(5041), QStringLiteral("U"), 3, 1002, false}});
        // A missing base, an unknown article with its own labour, a sub-group, the priced article.
        AddRow(base, 1001, 1, QStringLiteral("P1"), 1, 1, QStringLiteral("Gone.TRB"), QVariant());
        // The flags text carries the row's own labour: X marks it as such, 2.5 is the time and 03
        // the kind. Row 4's O leaves the labour to the article.
        AddRow(base, 1001, 2, QStringLiteral("NOPE"), 1, 1, QStringLiteral("Prices.TRB"),
               QStringLiteral("X00000000002.5000T03"));
        AddRow(base, 1001, 3, QStringLiteral("SUB"), 2, 3, QStringLiteral("Other.GRP"), QStringLiteral("|AD|AE"));
        AddRow(base, 1001, 4, QStringLiteral("P1"), 3, 1, QStringLiteral("Prices.TRB"), QStringLiteral("O"));
        rates.fromEstimate = true;
        rates.currencyCodes[0] = QStringLiteral("EUR");
        // Index 5 is P1's kind of work. At 40 an hour and one hour per unit, its 0.5 of labour
        // adds 20 to each unit.
        rates.hourlyValues[5] = 40;
        rates.hoursPerUnit[5] = 1;
    }

    // Writes the two groups of the fixture in the given form and reads the file back. The amounts
    // are recalculated on loading, so a test using this checks the formulas and not the results
    // stored beside them; WrittenFormulaValues is there for those.
    void Export(ExportForm form, sheet::Workbook& book)
    {
        const QString target = startup::G().TempFolder + QStringLiteral("export.xlsx");
        GroupExportRun run{base, form, rates, {}, {}};
        run.groups = {{QStringLiteral("WALL"), QStringLiteral("W1"), QStringLiteral("m2"), 12.5, 1001, false},
                      {Text(5040), Text(5041), QStringLiteral("U"), 3, 1002, false}};
        // WriteGroupExport returns its error text, so an empty one means success.
        EXPECT_EQ(WriteGroupExport(run, target), QString());
        book.read(target);
        book.recalcAll();
    }

    // The window on the base, the program folder (without templates) one of the test's own,
    // the spreadsheet program one that records its arguments.
    ListGroupMatrix* OpenWithOwnProgramFolder()
    {
        testsupport::WriteArgumentRecorder(office);
        testsupport::WriteFile(startup::G().UserSettingsFolder + QStringLiteral("TRAPPPaths.INI"),
                               (QStringLiteral("MS EXCEL\r\n") + office + QStringLiteral("\r\n")).toUtf8());
        ListGroupMatrix* w = Open(base);
        folder = testsupport::Home() + QStringLiteral("program/");
        QDir().mkpath(folder);
        startup::G().ProgramFolder = folder;
        return w;
    }

    // The spreadsheet program was started on the export.
    bool ProgramStartedOnTheExport() const
    {
        // The program runs as a process of its own, so its record turns up some time after the
        // click; the wait gives it five seconds. The comparison is with the whole file, so a
        // second argument or another path fails too.
        return QTest::qWaitFor([&] { return QFile::exists(office + QStringLiteral(".args")); }, 5000) &&
               testsupport::ReadFile(office + QStringLiteral(".args")) == (GroupExportFile() + "\n").toUtf8();
    }

    QString base;
    // Empty until OpenWithOwnProgramFolder sets it; a test that writes templates there has to call
    // that first.
    QString folder;
    const QString office = testsupport::Home() + QStringLiteral("office/soffice");
    ExportRates rates;
};

// Sheet rows follow from the groups: the header of WALL on 3, its four rows on 4 to 7 in their
// stored order, its total on 8, then the header and total of the empty group on 9 and 10.
TEST_F(GroupExport, TheArticleFormPricesRowsWithLiveFormulasAndMarksRowsItCannotResolve)
{
    sheet::Workbook book;
    Export(ExportForm::Articles, book);
    ASSERT_EQ(book.sheetCount(), 3);
    const sheet::Sheet& s = book.sheet(1);
    // The template's first sheet: row 1 emptied and 50 twips high, the headings on row 2 in its
    // heading format, the group price column hidden.
    EXPECT_EQ(s.name(), QStringLiteral("Articles"));
    EXPECT_EQ(s.text(1, 1), QString());
    EXPECT_EQ(s.rowHeight(1), 50);
    EXPECT_EQ(s.text(2, 1), Text(2077));
    EXPECT_EQ(s.text(2, 8), Text(6316));
    EXPECT_EQ(s.text(2, 14), Text(6316) + QStringLiteral(" (EUR)"));
    EXPECT_TRUE(s.format(2, 1).font.bold);
    EXPECT_TRUE(s.colHidden(13));
    EXPECT_EQ(s.pageSetup().titleRow2, 2);
    // Header row 3, rows 4 to 7, total row 8.
    EXPECT_EQ(s.text(3, 1), QStringLiteral("WALL"));
    EXPECT_DOUBLE_EQ(s.number(3, 13), 12.5);
    for (int col : {1, 13, 14}) // the header row is bold, the rows below are not
        EXPECT_NE(s.format(3, col).font.bold, s.format(4, col).font.bold) << col;
    // Column 20 holds the reason a row could not be resolved and stays empty when there is none. A
    // missing base and a missing article must be told apart.
    EXPECT_EQ(s.text(4, 20), QStringLiteral("Database does not exist"));
    EXPECT_EQ(s.text(5, 20), QStringLiteral("Article does not exist"));
    // The labour comes from the row's flags, 2.5 of kind 3, and is written even though the article
    // itself was not found.
    EXPECT_DOUBLE_EQ(s.number(5, 10), 2.5);
    EXPECT_DOUBLE_EQ(s.number(5, 12), 3);
    EXPECT_EQ(s.text(6, 20), QString());
    // A sub-group is no error and gets no message, but it has no labour of its own to show.
    EXPECT_DOUBLE_EQ(s.number(6, 10), 0);
    EXPECT_EQ(s.text(7, 3), QStringLiteral("m2"));
    // The priced row, traced: 10 less 20 % is 8, times the quantity 3 gives 24 in column 8. The
    // labour is 0.5 times 3, so 1.5, in column 11. At 40 an hour that makes 60, and 24 plus 60
    // gives the 84 in column 14.
    EXPECT_DOUBLE_EQ(s.number(7, 8), 24);
    EXPECT_DOUBLE_EQ(s.number(7, 11), 1.5);
    EXPECT_DOUBLE_EQ(s.number(7, 14), 84);
    EXPECT_EQ(s.text(8, 1), Text(6328) + QStringLiteral(" >"));
    // The other three rows add nothing, so the totals repeat the amounts of row 7.
    EXPECT_DOUBLE_EQ(s.number(8, 8), 24);
    EXPECT_DOUBLE_EQ(s.number(8, 14), 84);
    // A group without rows: its header and total rows, then one empty row; default texts shown empty.
    EXPECT_EQ(s.text(9, 1), QString());
    EXPECT_EQ(s.text(9, 3), QStringLiteral("U"));
    EXPECT_EQ(s.text(10, 1), Text(6328) + QStringLiteral(" >"));
    EXPECT_DOUBLE_EQ(s.number(10, 14), 0);
    // The rate sheets: kind 5 on row 9 of the labour sheet, the master currency on row 4.
    EXPECT_DOUBLE_EQ(book.sheet(2).number(9, 2), 40);
    EXPECT_EQ(book.sheet(3).text(4, 1), QStringLiteral("EUR"));
}

// Each amount formula is written with its result: a currency at a rate, one missing from the
// currency sheet (a not-found error reaching the group's totals), the neutral rows and totals.
TEST_F(GroupExport, TheAmountFormulasCarryTheResultsTheirRecalculationGives)
{
    const QString path =
        articletest::MakeArticleBase(1, QStringLiteral("Foreign.TRB"),
                                     {{QStringLiteral("ROW 1"), QStringLiteral("USD1"), {}, {}, {}, 7.3, 12.5},
                                      {QStringLiteral("ROW 2"), QStringLiteral("GBP1"), {}, {}, {}, 4, 0}});
    for (const char* reference : {"USD1", "GBP1"})
        articletest::EditArticle(path, QLatin1String(reference), [&](dao::Recordset& a) {
            // The code is cut from the reference: USD1 gives "usd" and GBP1 gives "gbp".
            a(QStringLiteral("Currencies")).setValue(QString::fromLatin1(reference).left(3).toLower());
            a(QStringLiteral("WorkTime")).setValue(0.35);
            a(QStringLiteral("KindOfWork")).setValue(7);
        });
    AddRow(base, 1003, 1, QStringLiteral("USD1"), 2.5, 1, QStringLiteral("Foreign.TRB"), QVariant());
    AddRow(base, 1004, 1, QStringLiteral("USD1"), 3, 1, QStringLiteral("Foreign.TRB"), QVariant());
    AddRow(base, 1004, 2, QStringLiteral("GBP1"), 1, 1, QStringLiteral("Foreign.TRB"), QVariant());
    // Written with another case and a leading space than the article's "usd": the two must still
    // match. GBP gets no entry at all, which is what makes its lookup fail.
    rates.currencyCodes[1] = QStringLiteral(" Usd");
    rates.currencyRates[1] = 1.0837;
    rates.hourlyValues[7] = 52.75;
    rates.hoursPerUnit[7] = 1.3;
    const QString target = startup::G().TempFolder + QStringLiteral("values.xlsx");
    GroupExportRun run{base, ExportForm::Articles, rates, {}, {}};
    run.groups = {{QStringLiteral("WALL"), QStringLiteral("W1"), QStringLiteral("m2"), 12.5, 1001, false},
                  {QStringLiteral("US"), QStringLiteral("U1"), QStringLiteral("U"), 0, 1003, false},
                  {QStringLiteral("MIXED"), QStringLiteral("M1"), QStringLiteral("U"), 0, 1004, false}};
    ASSERT_EQ(WriteGroupExport(run, target), QString());
    std::map<QString, QString> types;
    const std::map<QString, QString> written = WrittenFormulaValues(target, &types);
    sheet::Workbook book;
    book.read(target);
    book.recalcAll();
    const sheet::Sheet& s = book.sheet(1);
    // Keeps the loop below from passing on a nearly empty map, should the formulas be written
    // without results.
    ASSERT_GE(written.size(), 30u);
    for (const auto& [cell, shown] : written) {
        // Splits a name such as H14 at its first digit into the column letters H and the row 14.
        const qsizetype digits = cell.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
        const sheet::Value v = s.value(cell.mid(digits).toInt(), sheet::ColumnNumber(QStringView(cell).left(digits)));
        // An error is compared by its text, such as #N/A. Numbers may differ by a billionth of
        // their size, and by 1e-9 at least, so that values near zero are not held to an impossible
        // precision.
        if (v.isError())
            EXPECT_EQ(shown, sheet::ErrorText(v.asError())) << cell.toStdString();
        else
            EXPECT_NEAR(shown.toDouble(), v.asNumber(), 1e-9 * std::max(1.0, std::abs(v.asNumber())))
                << cell.toStdString();
    }
    EXPECT_EQ(written.at(QStringLiteral("H7")), QStringLiteral("24"));
    // Row 10 is the one row of the second group, after WALL's rows 3 to 8 and the header on 9.
    // Supplies: 7.3 less 12.5 % is 6.3875, times 2.5 and the rate 1.0837 gives about 17.305.
    // Labour: 0.35 times 2.5 times 1.3 times 52.75 gives about 60.003. Together that is about
    // 77.308.
    EXPECT_NEAR(written.at(QStringLiteral("N10")).toDouble(), 7.3 * 0.875 * 2.5 * 1.0837 + 0.35 * 2.5 * 1.3 * 52.75,
                1e-9);
    EXPECT_EQ(written.at(QStringLiteral("H14")), QStringLiteral("#N/A")); // GBP is not on the currency sheet
    EXPECT_EQ(written.at(QStringLiteral("N15")), QStringLiteral("#N/A")); // the group's total
    // Stored as errors, not texts, so that a program recalculating the totals finds the error.
    EXPECT_EQ(types.at(QStringLiteral("H14")), QStringLiteral("e"));
    EXPECT_EQ(types.at(QStringLiteral("N15")), QStringLiteral("e"));
    EXPECT_EQ(types.at(QStringLiteral("H7")), QString());
    // Both rows of the group have 0.35 of labour, so a total of plain 0 would mean the result was
    // not worked out.
    EXPECT_NE(written.at(QStringLiteral("K15")), QStringLiteral("0"));
}

// A supplier base coding its discounts takes them from the discount base: a family it does not
// list, or no discount base at all, leaves the discount empty (not 0, not the base's own) and the
// row resolved at the base's own price.
TEST_F(GroupExport, ADiscountCodedBaseTakesItsDiscountsFromTheDiscountBaseOrLeavesThemEmpty)
{
    // Hides the fixture's member of the same name. The 9 is the directory number the two rows
    // below use.
    const QString folder = articletest::DirectoryPath(9);
    QDir().mkpath(folder);
    ASSERT_FALSE(database::CreateArticleDatabase(folder, QStringLiteral("Tarif [0105].TRB"), {.discountHeader = true}));
    {
        dao::Database tariff =
            dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + QStringLiteral("Tarif [0105].TRB"));
        // This type makes the base a discount-coded one. The supplier code is in small letters
        // here and in capitals in the discount base, so finding the 15 % later also shows that
        // case does not matter.
        tariff.Execute("UPDATE Header SET DatabaseType = 'CODE REMISE', DatabaseName = 'TARIF [0105]', "
                       "SupplierCode = 'abc'");
        // The 33 is planted to catch a wrong source: if the base's own discount were used, two
        // pieces at 10 would cost 13.4 instead of 20.
        tariff.Execute("INSERT INTO Articles (Description, Reference, Familly, HardPrice, PriceOff, Currencies) "
                       "VALUES ('Prise', 'P1', 'A11', 10, 33, 'EUR'), ('Lampe', 'L1', 'Z9', 20, 33, 'EUR')");
        tariff.Close();
    }
    AddRow(base, 1005, 1, QStringLiteral("P1"), 2, 9, QStringLiteral("Tarif [0105].TRB"), QVariant());
    AddRow(base, 1005, 2, QStringLiteral("L1"), 1, 9, QStringLiteral("Tarif [0105].TRB"), QVariant());
    // Writes to the same file on both calls, so the second export replaces the first. A failed
    // assertion inside leaves just this lambda, not the test.
    const auto exported = [&](sheet::Workbook& book) {
        const QString target = startup::G().TempFolder + QStringLiteral("coded.xlsx");
        GroupExportRun run{base, ExportForm::Articles, rates, {}, {}};
        run.groups = {{QStringLiteral("CODED"), QStringLiteral("C1"), QStringLiteral("U"), 0, 1005, false}};
        ASSERT_EQ(WriteGroupExport(run, target), QString());
        book.read(target);
        book.recalcAll();
    };
    {
        sheet::Workbook book;
        exported(book); // no discount base
        const sheet::Sheet& s = book.sheet(1);
        for (int row : {4, 5}) {
            EXPECT_EQ(s.text(row, 20), QString()) << row;
            // Asks for an empty cell because number() would read 0 for one, and a discount of 0 is
            // a different statement from no known discount.
            EXPECT_TRUE(s.value(row, 6).isEmpty()) << row;
        }
        EXPECT_DOUBLE_EQ(s.number(4, 5), 10);
        // Two pieces at the full price of 10.
        EXPECT_DOUBLE_EQ(s.number(4, 8), 20);
    }
    database::CreateDiscountDatabase(folder + QStringLiteral("remises.rem"));
    {
        dao::Database discounts =
            dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + QStringLiteral("remises.rem"));
        // The discount base is tied to the tariff by the supplier code together with the base
        // name; the family code A11 then picks the line that applies to article P1.
        discounts.Execute("INSERT INTO Header (code_fab, DatabaseName) VALUES ('ABC', 'TARIF [0105]')");
        discounts.Execute(
            "INSERT INTO remises (code_fab, fampr, libfamr, CurrentMonth) VALUES ('ABC', 'A11', 'x', 15)");
        discounts.Close();
    }
    sheet::Workbook book;
    exported(book);
    const sheet::Sheet& s = book.sheet(1);
    EXPECT_DOUBLE_EQ(s.number(4, 6), 15);
    // Two pieces at 10 less the 15 % now found make 17. The article L1 stays at its full price
    // because its family has no line.
    EXPECT_DOUBLE_EQ(s.number(4, 8), 17);
    EXPECT_TRUE(s.value(5, 6).isEmpty()); // Z9 is not listed
    EXPECT_EQ(s.text(5, 20), QString());
}

TEST_F(GroupExport, AnExtendedBasesArticleCarriesItsCoefficientsAndNumericFields)
{
    // The closing argument asks for an extended base, which has the coefficient and numbered
    // fields set below.
    const QString extra = articletest::MakeArticleBase(
        2, QStringLiteral("Extra.TRB"), {{QStringLiteral("ROW 1"), QStringLiteral("X1"), {}, {}, {}, 5, 0}}, true);
    articletest::EditArticle(extra, QStringLiteral("X1"), [](dao::Recordset& a) {
        a(QStringLiteral("CoeffMT")).setValue(1.25);
        a(QStringLiteral("CoeffWF")).setValue(1.5);
        // Fields are addressed by position here. In the sheet a field stands four columns before
        // its number: 28 in column 24 and 87 in column 83.
        a(28).setValue(7.5);
        a(87).setValue(9);
    });
    AddRow(base, 1003, 1, QStringLiteral("X1"), 1, 2, QStringLiteral("Extra.TRB"), QVariant());
    const QString target = startup::G().TempFolder + QStringLiteral("extended.xlsx");
    GroupExportRun run{base, ExportForm::Articles, rates, {}, {}};
    run.groups = {{QStringLiteral("EXTRA"), QStringLiteral("E1"), QStringLiteral("U"), 0, 1003, false}};
    ASSERT_EQ(WriteGroupExport(run, target), QString());
    sheet::Workbook book;
    book.read(target);
    const sheet::Sheet& s = book.sheet(1);
    EXPECT_EQ(s.text(4, 20), QString());     // resolved
    EXPECT_DOUBLE_EQ(s.number(4, 21), 1.25); // U
    EXPECT_DOUBLE_EQ(s.number(4, 22), 1.5);  // V
    EXPECT_DOUBLE_EQ(s.number(4, 24), 7.5);  // X: field 28
    EXPECT_DOUBLE_EQ(s.number(4, 83), 9);    // CE: field 87
}

// Row 2 to the last total row over columns A to CJ: thin outline and vertical lines, the rows' own
// horizontal lines kept; the rows without them framed by range formats.
TEST_F(GroupExport, TheArticleFormIsFramedFromRowTwoToTheLastRowOverColumnsAToCJ)
{
    using sheet::LineStyle;
    constexpr LineStyle N = LineStyle::None, T = LineStyle::Thin, H = LineStyle::Hair;
    const QString target = startup::G().TempFolder + QStringLiteral("framed.xlsx");
    GroupExportRun run{base, ExportForm::Articles, rates, {}, {}};
    // The group without rows first: header 3, total 4, row 5 left empty; WALL 6 to total 11.
    run.groups = {{Text(5040), Text(5041), QStringLiteral("U"), 3, 1002, false},
                  {QStringLiteral("WALL"), QStringLiteral("W1"), QStringLiteral("m2"), 12.5, 1001, false}};
    ASSERT_EQ(WriteGroupExport(run, target), QString());
    sheet::Workbook book;
    book.read(target);
    const sheet::Sheet& s = book.sheet(1);
    const std::vector<RangeFormat> formats = RangeFormats(target);
    ASSERT_EQ(s.text(11, 1), Text(6328) + QStringLiteral(" >"));
    // The four line styles are those a user sees, the cell's own merged with a range format's,
    // while bold is read from the cell alone. Column 88 is CJ, the last framed one, and 89 is CK,
    // the first past it.
    struct Case {
        int row, col;
        LineStyle left, right, top, bottom;
        bool bold;
        const char* what;
    };
    const Case cases[] = {
        {2, 1, T, T, T, T, true, "A2: a heading, its own bottom line kept"},
        {2, 88, T, T, T, T, true, "CJ2: the outline's corner"},
        {2, 89, N, N, N, T, true, "CK2: past CJ, a heading as the template has it"},
        {3, 30, T, T, N, N, false, "an empty cell of a header row"},
        {4, 1, T, T, H, T, true, "a total row's label, its own lines kept"},
        {4, 50, T, T, N, N, false, "an empty cell of a total row past its lines"},
        {5, 1, T, T, N, N, false, "the empty row between groups, at A"},
        {5, 88, T, T, N, N, false, "the empty row between groups, at CJ"},
        {6, 1, T, T, N, N, true, "a written header cell"},
        {7, 14, T, T, N, N, false, "a written formula"},
        {8, 30, T, T, N, N, false, "an empty cell of a composition row"},
        {7, 89, N, N, N, N, false, "past CJ"},
        {11, 14, T, T, H, T, true, "the last total row's formula"},
        {11, 50, T, T, N, T, false, "the last row's empty cell: the outline's bottom"},
        {11, 88, T, T, N, T, false, "the last row at CJ"},
        {12, 1, N, N, N, N, false, "the row past the last"},
        {12, 88, N, N, N, N, false, "the row past the last at CJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading the cell's own borders would not do: the blank cells of the frame get their side
        // lines from a range format, and ShownBorders also fails when such a format lies over a
        // cell with horizontal lines.
        const sheet::Borders b = ShownBorders(s, formats, c.row, c.col);
        EXPECT_EQ(b.left.style, c.left);
        EXPECT_EQ(b.right.style, c.right);
        EXPECT_EQ(b.top.style, c.top);
        EXPECT_EQ(b.bottom.style, c.bottom);
        EXPECT_EQ(s.format(c.row, c.col).font.bold, c.bold);
    }
    // The empty cells under a range format are not stored, so that a large export keeps its speed.
    std::map<QString, QString> stored;
    // Called for the map it fills, not for its result: a cell missing from the map has no element
    // in the sheet.
    WrittenFormulaValues(target, &stored);
    for (const char* cell : {"AD3", "A5", "CJ5", "AD8"})
        EXPECT_FALSE(stored.count(QLatin1String(cell))) << cell;
    EXPECT_EQ(s.text(7, 1), QStringLiteral("ROW 1"));
    EXPECT_EQ(s.format(4, 1).alignment.horizontal, sheet::HAlign::Right);
    // The frame must not lengthen the sheet past the last total, or the used area would grow with
    // it.
    EXPECT_EQ(s.lastRow(), 11);

    // Without groups the frame is row 2 alone.
    run.groups.clear();
    // Overwrites the same file, so the formats read further down are those of the export without
    // groups.
    ASSERT_EQ(WriteGroupExport(run, target), QString());
    sheet::Workbook empty;
    empty.read(target);
    EXPECT_EQ(empty.sheet(1).format(2, 88).borders.right.style, T);
    EXPECT_EQ(empty.sheet(1).format(2, 88).borders.bottom.style, T);
    EXPECT_EQ(empty.sheet(1).format(3, 1).borders.left.style, N);
    // The heading row has its lines as cell formats, and with no rows under it there is nothing
    // for a range format to cover.
    EXPECT_TRUE(RangeFormats(target).empty());
    EXPECT_EQ(empty.sheet(1).lastRow(), 2);
}

// Enough groups to need more ranges than one range format takes: every row is framed to the last.
TEST_F(GroupExport, TheFrameOfAManyGroupExportReachesItsLastRow)
{
    constexpr int Groups = 300;
    const QString many = MakeGroupBase(3, QStringLiteral("Many.GRP"), NumberedGroups(Groups));
    const QString target = startup::G().TempFolder + QStringLiteral("many.xlsx");
    GroupExportRun run{many, ExportForm::Articles, rates, NumberedGroups(Groups), {}};
    ASSERT_EQ(WriteGroupExport(run, target), QString());
    sheet::Workbook book;
    book.read(target);
    const sheet::Sheet& s = book.sheet(1);
    const std::vector<RangeFormat> formats = RangeFormats(target);
    // Groups without rows: header, total, the empty row after it.
    const int last = 3 * Groups + 1;
    ASSERT_EQ(s.lastRow(), last);
    // Goes one row past the end and, with 89, one column past it, so a frame that runs too far is
    // caught as well as one that stops short. Column 40 stands for the blank cells in the middle.
    for (int row = 3; row <= last + 1; ++row)
        for (int col : {1, 40, 88, 89}) {
            const sheet::Borders b = ShownBorders(s, formats, row, col);
            const bool framed = row <= last && col <= 88;
            // An assertion and not an expectation, so a broken frame stops at the first wrong cell
            // instead of reporting up to 3600.
            ASSERT_EQ(b.left.style == sheet::LineStyle::Thin && b.right.style == sheet::LineStyle::Thin, framed)
                << sheet::CellName(row, col).toStdString();
        }
}

TEST_F(GroupExport, TheGroupsFormWritesStoredRowsAndTheirLabourAsStored)
{
    sheet::Workbook book;
    Export(ExportForm::Groups, book);
    const sheet::Sheet& s = book.sheet(1);
    // The template's headings above the rows, its families sheet below the title and headings.
    EXPECT_EQ(s.text(1, 2), Text(6396));
    EXPECT_EQ(s.text(4, 1), QStringLiteral("Groupe"));
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.sheet(2).text(5, 1), QStringLiteral("Famille"));
    // Row 5 is the first data row and holds both the group's own fields and its first composition
    // row; this form has no header or total rows.
    EXPECT_EQ(s.text(5, 1), QStringLiteral("WALL"));
    EXPECT_DOUBLE_EQ(s.number(5, 4), 12.5);
    struct Expected {
        int row;
        QString reference, base, labour;
    };
    // Rows are listed as stored, without looking up the article, so the missing base Gone appears
    // like the rest. The extension .TRB is dropped and .GRP stays. The last column tells whose
    // labour counts: ARTICLE for flags that are null or start with O, GROUP for X, nothing for a
    // sub-group.
    const Expected rows[] = {{5, QStringLiteral("P1"), QStringLiteral("Gone"), QStringLiteral("ARTICLE")},
                             {6, QStringLiteral("NOPE"), QStringLiteral("Prices"), QStringLiteral("GROUP")},
                             {7, QStringLiteral("SUB"), QStringLiteral("Other.GRP"), QString()},
                             {8, QStringLiteral("P1"), QStringLiteral("Prices"), QStringLiteral("ARTICLE")}};
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(s.text(e.row, 5), e.reference);
        EXPECT_EQ(s.text(e.row, 7), e.base);
        EXPECT_EQ(s.text(e.row, 9), e.labour);
    }
    EXPECT_DOUBLE_EQ(s.number(6, 10), 2.5);
    EXPECT_DOUBLE_EQ(s.number(6, 11), 3);
    // The group without rows takes one line, its default name shown empty.
    EXPECT_EQ(s.text(9, 1), QString());
    EXPECT_EQ(s.text(9, 3), QStringLiteral("U"));
}

TEST_F(GroupExport, TheDialogStartsFromTheProgramFoldersTemplateAndStopsWithoutIt)
{
    ListGroupMatrix* w = OpenWithOwnProgramFolder();
    ASSERT_TRUE(w);
    {
        ExportGroupsXL dialog(*w);
        // Must be queued before the click that brings the box up. The message ends with the name
        // of the missing template, and the export has to stop there without leaving a file.
        testsupport::Ui().expectBox(Text(3366) + QStringLiteral(" TRGroups Form.xlsx"));
        dialog.Command2->click();
        EXPECT_FALSE(QFile::exists(GroupExportFile()));
    }
    // The template's rows below the first data row end up below the exported rows.
    sheet::Workbook form;
    // Starts from the real template and writes the changed copy under the same name into the
    // test's folder, where the dialog then finds it. The shipped one is left alone.
    form.read(testsupport::BinaryFolder() + GroupsTemplateName);
    form.sheet(1).setText(7, 1, QStringLiteral("NOTE"));
    form.write(folder + GroupsTemplateName);
    {
        // A new dialog on the same window: with the template in place the same click now goes
        // through, and with Check1 left alone it writes the groups form.
        ExportGroupsXL dialog(*w);
        dialog.Command2->click();
    }
    sheet::Workbook exported;
    exported.read(GroupExportFile());
    const sheet::Sheet& s = exported.sheet(1);
    EXPECT_EQ(s.text(4, 1), QStringLiteral("Groupe"));
    EXPECT_EQ(s.text(7 + 5, 1), QStringLiteral("NOTE")); // four rows of WALL, one of the empty group
    EXPECT_TRUE(ProgramStartedOnTheExport());
}

TEST_F(GroupExport, TheArticleFormsRateSheetsAndHeadingsKeepTheTemplatesFormats)
{
    ListGroupMatrix* w = OpenWithOwnProgramFolder();
    ASSERT_TRUE(w);
    // A template whose second sheet has italic headings and a wide column B.
    sheet::Workbook form;
    form.read(testsupport::BinaryFolder() + ExportTemplateName(ExportForm::Articles));
    // Row 5 of the template's second sheet becomes the heading row 3 of both rate sheets. The
    // italics and the width serve as marks that can have come from this copy alone.
    form.sheet(2).modifyFormat({5, 1, 5, 2}, [](sheet::CellFormat& f) { f.font.italic = true; });
    form.sheet(2).setColWidth(2, 2, 2400);
    form.write(folder + ExportTemplateName(ExportForm::Articles));
    {
        ExportGroupsXL dialog(*w);
        // Switches the dialog from the groups form to the article form.
        dialog.Check1->setChecked(true);
        dialog.Command2->click();
    }
    sheet::Workbook book;
    book.read(GroupExportFile());
    ASSERT_EQ(book.sheetCount(), 3);
    // The bill's headings: the template's hidden row 3, shown with its height and its forced price heading.
    const sheet::Sheet& bill = book.sheet(1);
    EXPECT_FALSE(bill.rowHidden(2));
    EXPECT_EQ(bill.rowHeight(2), 600);
    EXPECT_EQ(bill.text(2, 13), QStringLiteral("Prix de vente imposé"));
    EXPECT_EQ(bill.text(2, 21), QStringLiteral("Coefficient fournitures"));
    EXPECT_EQ(bill.format(2, 14).fill.pattern, 1);
    // Both rate sheets start from the template's second sheet: headings on row 3 in its format.
    const sheet::Sheet& labour = book.sheet(2);
    const sheet::Sheet& currencies = book.sheet(3);
    EXPECT_EQ(labour.name(), Text(6235));
    EXPECT_EQ(currencies.name(), Text(4769));
    // The two sheets come from one template sheet and share these checks. They differ in width:
    // the labour sheet has a third column, the currency sheet has two.
    for (const sheet::Sheet* s : {&labour, &currencies}) {
        SCOPED_TRACE(s->name().toStdString());
        EXPECT_TRUE(s->format(3, 1).font.italic);
        EXPECT_TRUE(s->format(3, 2).font.italic);
        EXPECT_EQ(s->colWidth(2), 2400);
        EXPECT_FALSE(s->showGrid());
        EXPECT_EQ(s->lastCol(), s == &labour ? 3 : 2);
        // Framed rows 4 to 103: outline and vertical lines, no horizontal lines inside.
        EXPECT_EQ(s->format(4, 1).borders.top.style, sheet::LineStyle::Thin);
        EXPECT_EQ(s->format(4, 1).borders.right.style, sheet::LineStyle::Thin);
        EXPECT_EQ(s->format(50, 1).borders.bottom.style, sheet::LineStyle::None);
        EXPECT_EQ(s->format(103, 2).borders.bottom.style, sheet::LineStyle::Thin);
        // The text format keeps a code such as 05 from turning into the number 5.
        EXPECT_EQ(s->format(4, 1).numberFormat, QStringLiteral("@"));
        EXPECT_EQ(s->lastRow(), 103);
    }
    // No estimate open: neutral rates.
    EXPECT_EQ(currencies.text(3, 1), Text(4761));
    EXPECT_EQ(currencies.format(4, 1).fill.foreground, 0x0000FFu);
    // With these neutral rates EUR stands on row 5, whereas the estimate's first currency in the
    // fixture is written on row 4.
    EXPECT_EQ(currencies.text(5, 1), QStringLiteral("EUR"));
    EXPECT_EQ(currencies.format(5, 2).numberFormat, QStringLiteral("0.0000000"));
    EXPECT_EQ(currencies.format(5, 1).fill.pattern, 0);
    EXPECT_EQ(currencies.text(6, 1), QString());
    // The labour sheet's column C is a copy of B: its heading's format and width, its own number format.
    EXPECT_EQ(labour.text(3, 3), Text(5556));
    EXPECT_TRUE(labour.format(3, 3).font.italic);
    EXPECT_EQ(labour.colWidth(3), 2400);
    EXPECT_EQ(labour.text(4, 1), Text(7606));
    // Kind k stands on row k + 4, labelled with two digits, so kind 5 is found on row 9. Its
    // neutral number of hours per unit is 1.
    EXPECT_EQ(labour.text(9, 1), QStringLiteral("05"));
    EXPECT_EQ(labour.format(9, 2).numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(labour.format(9, 3).numberFormat, QStringLiteral("0.0000000"));
    EXPECT_DOUBLE_EQ(labour.number(9, 3), 1);
    EXPECT_TRUE(ProgramStartedOnTheExport());
}

// Three rules show here: .TRB is cut off in either case, a date in brackets becomes [~WEB] so the
// name no longer changes with the edition, and a group base keeps its .GRP.
TEST(GroupExportNames, ADatedBaseShowsItsWebFormWithoutExtension)
{
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Supplier [0305].TRB")), QStringLiteral("Supplier [~WEB]"));
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Plain.trb")), QStringLiteral("Plain"));
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Walls.GRP")), QStringLiteral("Walls.GRP"));
}

} // namespace

namespace {

// Covers the calculation workbook of a group, which lives in a field of the base and, once edited
// for a marked group, in a cache file as well. The helpers look at the stored one; the test
// compares the two.
class GroupCalc : public GroupWindowFixture {
protected:
    static bool Click(ListGroupMatrix& w, const char* tool)
    {
        return w.SSActiveToolBars1->clickTool(QString::fromLatin1(tool));
    }
    // Column A of the rows sheet of group 42's stored workbook.
    static double StoredQuantity(const dao::Database& db, int row)
    {
        dao::Recordset group = db.OpenRecordset(QStringLiteral("SELECT * FROM Groups WHERE MasterGroupIndex = 42"), {},
                                                dao::dbOpenSnapshot);
        const QString file = startup::G().TempFolder + QStringLiteral("stored.vts");
        EXPECT_EQ(database::ExtractFieldToFile(group(QStringLiteral("XtendedCalc")), file), QString());
        group.Close();
        sheet::Workbook book;
        book.read(file);
        return book.sheet(RowsSheet).number(row, 1);
    }
};

TEST_F(GroupCalc, TheCreateToolMovesTheQuantitiesUnderTheHeadingsAndTheEditorKeepsAMarkedGroupsCache)
{
    const QString base =
        MakeGroupBase(3, QStringLiteral("Walls.GRP"),
                      {{QStringLiteral("WALL"), QStringLiteral("W1"), QStringLiteral("m2"), 0, 42, false}});
    // Rows 1 to 3 get the references R1 to R3 with these quantities. They are added before the
    // window opens, so it shows them from the start.
    const double quantities[] = {2, 5, 7};
    for (int order = 1; order <= 3; ++order)
        AddRow(base, 42, order, QStringLiteral("R%1").arg(order), quantities[order - 1], 1, QStringLiteral("B.TRB"),
               QVariant());
    ListGroupMatrix* w = Open(base);
    ASSERT_TRUE(w);
    w->SetCurrentRow(0);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    ASSERT_EQ(w->SharedModeEdit, EditMode);
    // The row is chosen again after the change of mode, and the tools are enabled a moment after
    // the group is shown, hence the wait. Asking for their state at once could still see the old
    // one.
    w->SetCurrentRow(0);
    QTest::qWait(400); // the group is shown, its tools follow
    // There is nothing to edit until the group has a workbook. Once it is created the two tools
    // change roles, as the check on ID_CreateCalcul further down shows.
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_CalcEditor"))->enabled());
    ASSERT_TRUE(Click(*w, "ID_CreateCalcul"));
    // Two heading rows read as 0, then the quantities 2, 5 and 7 follow from row 3 on, which is
    // FirstCalcRow.
    const double expected[] = {0, 0, 2, 5, 7};
    for (int row = 1; row <= 5; ++row)
        EXPECT_DOUBLE_EQ(StoredQuantity(w->Base(), row), expected[row - 1]) << row;
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_CreateCalcul"))->enabled());

    // Browse mode, the group marked: the editor's change is kept in the group's cache file.
    ASSERT_TRUE(Click(*w, "ID_Large"));
    w->ToggleListRowMark(0);
    // The cache file is named after the base without its extension, followed by the group number
    // filled up to seven digits.
    const QString cache = startup::G().TempFolder + QStringLiteral("Walls0000042.gts");
    // The click on ID_CalcEditor does not return until the editor closes. The timer is therefore
    // set first and fires inside the editor's own event loop, where the active modal widget is the
    // editor.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<GroupWorkbookWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->Book->sheet(RowsSheet).text(FirstCalcRow, 3), QStringLiteral("R1"));
        // The quantity now depends on the other sheet: with 4 in Calcul!A1 it becomes 12. The
        // formula goes in before the number, so the result is right just if the change of A1
        // reaches it.
        editor->Book->sheet(RowsSheet).setFormula(FirstCalcRow, 1, QStringLiteral("Calcul!A1*3"));
        editor->Book->sheet(CalcSheet).setNumber(1, 1, 4);
        // Closing the editor this way must still keep the changes, as the cache file checked below
        // proves.
        editor->reject();
    });
    ASSERT_TRUE(Click(*w, "ID_CalcEditor"));
    ASSERT_TRUE(QFile::exists(cache));
    sheet::Workbook reloaded;
    QString error;
    // Loading by base name and group number must pick the cached copy: it gives 12, where the
    // workbook in the base still gives 2.
    ASSERT_TRUE(LoadGroupCalcWorkbook(w->Base(), w->ZeFullBaseName, 42, reloaded, error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(reloaded.sheet(RowsSheet).number(FirstCalcRow, 1), 12);
    EXPECT_EQ(reloaded.nameDefinition(QLatin1String(GroupQuantityName)), QStringLiteral("1"));
    // The stored workbook is left as it was.
    EXPECT_DOUBLE_EQ(StoredQuantity(w->Base(), FirstCalcRow), 2);
}

} // namespace

namespace {

// Covers both imports: a frame, which marks groups in the list, and a sheet, which replaces the
// rows of one group. The workbooks to import are written by the tests themselves.
class GroupImport : public GroupWindowFixture {
protected:
    static bool Click(ListGroupMatrix& w, const char* tool)
    {
        return w.SSActiveToolBars1->clickTool(QString::fromLatin1(tool));
    }
    // A base named `name` of one group with five rows, its window in edit mode on that group.
    ListGroupMatrix* OpenGroupOfFiveRowsForEdit(const QString& name)
    {
        // The one group that NumberedGroups makes here has the number 1001, which the rows and the
        // tests' queries use.
        const QString base = MakeGroupBase(3, name, NumberedGroups(1));
        AddCompositionRows(base, 1001, 5);
        ListGroupMatrix* w = Open(base);
        if (!w)
            return nullptr;
        w->SetCurrentRow(0);
        EXPECT_TRUE(Click(*w, "ID_EditMode"));
        // Chosen again because the mode has changed; the wait lets the window show the group and
        // update its tools before a test clicks one.
        w->SetCurrentRow(0);
        QTest::qWait(400);
        return w;
    }
    // The boxes and file dialog of a sheet import of `sheetFile`, answered for its rows.
    static void ExpectRowsImport(const QString& sheetFile)
    {
        // Queued in the order the import asks: a box to confirm, the file, then the question whose
        // Yes means that the sheet replaces the group's rows.
        testsupport::Ui().expectBox(Text(1423), ui::vbOK);
        testsupport::Ui().expectOpenFiles({sheetFile});
        testsupport::Ui().expectBox(Text(6073), ui::vbYes);
    }
    // The path is the same on each call, so a later workbook overwrites an earlier one. A test
    // must finish its import before it writes the next.
    static QString WriteWorkbook(const std::function<void(sheet::Workbook&)>& fill)
    {
        sheet::Workbook book;
        fill(book);
        const QString path = startup::G().TempFolder + QStringLiteral("incoming.xlsx");
        book.write(path, sheet::FileFormat::Xlsx);
        return path;
    }
};

TEST_F(GroupImport, AFrameMarksTheGroupsItNamesWithTheirQuantitiesAndAsksAboutTheOthers)
{
    // The references of these groups run against the names: R05 belongs to GROUPE 01 and R03 to
    // GROUPE 03. A row that mixed up the two columns would thus be noticed.
    const QString base = MakeGroupBase(3, QStringLiteral("Frames.GRP"), NumberedGroups(5));
    ListGroupMatrix* w = Open(base);
    ASSERT_TRUE(w);
    // Reference, name, quantity, parameter 1; rows 1 to 4 before the mapping row goes in.
    const QString frame = WriteWorkbook([](sheet::Workbook& book) {
        sheet::Sheet& s = book.sheet(1);
        // Four ways to name a group: by reference alone, by name alone, by an unknown reference,
        // and by a reference and a name that belong to different groups. The last column shows a
        // number, a quoted text, a parameter without a name, and none.
        const char* rows[][4] = {{"R05", "", "2", "width=2.5"},
                                 {"", "GROUPE 03", "1.5", "finish=\"oak\""},
                                 {"R99", "", "1", "=5"},
                                 {"R02", "GROUPE 05", "4", ""}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (c == 2)
                    s.setNumber(r + 1, c + 1, QString::fromLatin1(rows[r][c]).toDouble());
                else
                    s.setText(r + 1, c + 1, QString::fromLatin1(rows[r][c]));
    });
    testsupport::Ui().expectOpenFiles({frame});
    // One box for each row that found no group, in the order of the frame, then the closing box.
    // The contradictory row is shown with its name first and then its reference.
    testsupport::Ui().expectBox(QStringLiteral("R99"), ui::vbYes);
    testsupport::Ui().expectBox(QStringLiteral("GROUPE 05 / R02"), ui::vbNo);
    testsupport::Ui().expectBox(Text(4375));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<GetXLGroups*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        sheet::Sheet& s = dialog->Book->current();
        EXPECT_EQ(s.text(1, 1), Text(703));
        EXPECT_EQ(s.text(1, 4), Text(614));
        EXPECT_EQ(s.text(2, 1), QStringLiteral("R05"));
        // The dialog has put a mapping row on top, so the frame's four rows now stand on 2 to 5.
        // Selecting from row 2 leaves the mapping row out of the data.
        s.setSelection(sheet::Range{2, 1, 5, sheet::MaxCols});
        dialog->Convert();
    });
    ASSERT_TRUE(Click(*w, "ID_ImportXLFrame"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // R05 and GROUPE 03 found; R02 with GROUPE 05 names two different groups: not found either.
    // The list holds the groups found and no other, in the frame's order.
    const GroupList& list = w->List();
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.markedCount(), 2);
    const int r05 = list.find(QStringLiteral("GROUPE 01"), QStringLiteral("R05"));
    const int g03 = list.find(QStringLiteral("GROUPE 03"), QStringLiteral("R03"));
    EXPECT_EQ(r05, 0);
    EXPECT_EQ(g03, 1);
    EXPECT_EQ(w->F1BookGROUP->model()->rowCount(), 2);
    // The list keeps quantities as text in the system's number format, so they are read back with
    // the same locale instead of being compared as text.
    EXPECT_EQ(QLocale::system().toDouble(list.row(r05).quantity), 2);
    EXPECT_EQ(QLocale::system().toDouble(list.row(g03).quantity), 1.5);
    const QString decimal = startup::G().DecimalSeparator;
    // The type is taken from how the value is written. Here 2.5 is a number and gets five decimals
    // with the machine's separator, while "oak" is a text and loses its quotes.
    EXPECT_EQ(list.row(r05).parameters,
              QStringList{Text(640) + QStringLiteral("NUMBER:width=2") + decimal + QStringLiteral("50000")});
    EXPECT_EQ(list.row(g03).parameters, QStringList{Text(640) + QStringLiteral("TEXT:finish=oak")});
}

TEST_F(GroupImport, ASheetAnsweredYesRewritesTheGroupsRowsInOneGo)
{
    ListGroupMatrix* w = OpenGroupOfFiveRowsForEdit(QStringLiteral("Rows.GRP"));
    ASSERT_TRUE(w);
    const QString sheetFile = WriteWorkbook([](sheet::Workbook& book) {
        book.insertSheet(2);
        // The rows are read from the second sheet, from row 3 on. Column 1 is the quantity, 2 the
        // description and 3 the reference; the quantities equal the row numbers, so a shift by a
        // row would show.
        sheet::Sheet& s = book.sheet(2);
        for (int row = 3; row <= 5; ++row) {
            s.setNumber(row, 1, row);
            s.setText(row, 2, QStringLiteral("LINE %1").arg(row));
            s.setText(row, 3, QStringLiteral("REF%1").arg(row));
        }
        // Gives the last line labour of its own: the marker in column 9, the time 12.5 in column
        // 17 and the kind 3 in column 18.
        s.setText(5, 9, Text(8080));
        s.setNumber(5, 17, 12.5);
        s.setNumber(5, 18, 3);
        s.setNumber(6, 1, 9); // a quantity alone ends the rows
    });
    ExpectRowsImport(sheetFile);
    ASSERT_TRUE(Click(*w, "ID_ImportExcel"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    dao::RowReader rows = w->Base().ReadRows(
        QStringLiteral("SELECT ArticleOrder, ArticleQuantity, ArticleReference, ArticleFutureUse FROM ArticlesInGroup "
                       "WHERE AuxGroupIndex = 1001 ORDER BY ArticleOrder"),
        {});
    QStringList seen;
    while (rows.Next())
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(rows.Value(0).toInt())
                    .arg(rows.Value(1).toDouble())
                    .arg(rows.Value(2).toString(), rows.Value(3).toString());
    // The five old rows are gone and the new ones are numbered from 1, so sheet row 3 is order 1.
    // The flags are O with zeros for the article's labour and, for the last line, X with the 12.5
    // padded to four decimals and kind 03.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1 3 REF3 O00000000000.0000T00"),
                                 QStringLiteral("2 4 REF4 O00000000000.0000T00"),
                                 QStringLiteral("3 5 REF5 X00000000012.5000T03")}));
}

// The base refusing to delete the old rows, or to write the new: the box says which, with the
// engine's words, and the group keeps its rows.
TEST_F(GroupImport, ASheetWhoseRowsTheBaseRefusesSaysWhichStepFailedAndKeepsTheRows)
{
    // The statement to be refused, with the number of the text its failure must show.
    const std::pair<const char*, int> cases[] = {{"DELETE", 3496}, {"INSERT", 3349}};
    for (const auto& [statement, text] : cases) {
        SCOPED_TRACE(statement);
        ListGroupMatrix* w = OpenGroupOfFiveRowsForEdit(QStringLiteral("Refus %1.GRP").arg(QLatin1String(statement)));
        ASSERT_TRUE(w);
        // Added once the base has its five rows, since a trigger on INSERT would have refused
        // those as well. ABORT makes the statement fail with the given message, which is the
        // engine's part of the box.
        w->Base().Execute(QStringLiteral("CREATE TRIGGER Refuse BEFORE %1 ON ArticlesInGroup "
                                         "BEGIN SELECT RAISE(ABORT, 'rows refused'); END")
                              .arg(QLatin1String(statement)));
        const QString sheetFile = WriteWorkbook([](sheet::Workbook& book) {
            book.insertSheet(2);
            book.sheet(2).setText(3, 2, QStringLiteral("NEW LINE"));
        });
        ExpectRowsImport(sheetFile);
        testsupport::Ui().expectBox(QString());
        ASSERT_TRUE(Click(*w, "ID_ImportExcel"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        // Checked after the click because just the start is fixed: the text for the failed step
        // and a blank line, before the engine's own message.
        EXPECT_TRUE(testsupport::Ui().shownBoxes().constLast().prompt.startsWith(Text(text) + QStringLiteral("\n\n")));
        dao::RowReader rows =
            w->Base().ReadRows(QStringLiteral("SELECT COUNT(*) FROM ArticlesInGroup WHERE AuxGroupIndex = 1001"), {});
        ASSERT_TRUE(rows.Next());
        // The sheet has a single line, so a finished import would leave one row, and an insert
        // without the deletion six. Five means that neither step left a trace.
        EXPECT_EQ(rows.Value(0).toInt(), 5);
        // The next round opens another window in the same test, so this one is closed and its
        // pending events are handled first.
        w->close();
        QCoreApplication::processEvents();
    }
}

} // namespace

namespace {

class GroupDocuments : public GroupWindowFixture {
protected:
    void SetUp() override
    {
        GroupWindowFixture::SetUp();
        // The Unix command true ends at once and does nothing, so opening a document writes the
        // copy without starting an office program. TearDown takes the setting back because it
        // outlives the fixture.
        shell::SetDesktopOpener(QStringLiteral("true"));
        startup::G().ProgramFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    }
    void TearDown() override
    {
        shell::SetDesktopOpener(QString());
        GroupWindowFixture::TearDown();
    }
    static bool Click(ListGroupMatrix& w, const char* tool)
    {
        return w.SSActiveToolBars1->clickTool(QString::fromLatin1(tool));
    }
};

TEST_F(GroupDocuments, AnEditedDocumentGoesBackIntoItsGroupAndTheShownGroupExportsACopy)
{
    const QString base =
        MakeGroupBase(3, QStringLiteral("Walls.GRP"),
                      {{QStringLiteral("WALL"), QStringLiteral("W1"), QStringLiteral("m2"), 0, 42, false}});
    AddCompositionRows(base, 42, 2);
    ListGroupMatrix* w = Open(base);
    ASSERT_TRUE(w);
    w->SetCurrentRow(0);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    w->SetCurrentRow(0);
    QTest::qWait(400);
    ASSERT_TRUE(Click(*w, "ID_Word"));
    // The working copy is named after the base and the group number.
    const QString copy = startup::G().TempFolder + QStringLiteral("Walls.42.dot");
    ASSERT_TRUE(QFile::exists(copy));
    // A copy just written out must not count as edited, or the next opening would store it for
    // nothing.
    EXPECT_FALSE(CheckGroupWordDocumentChanged(*w));
    // Edited in the office program: the next opening stores it first.
    QByteArray edited = testsupport::ReadFile(copy);
    edited.append(QByteArray(200, 'x'));
    testsupport::WriteFile(copy, edited);
    EXPECT_TRUE(CheckGroupWordDocumentChanged(*w));
    // The second opening has to store the edited copy before it writes one out again. In the other
    // order the group's old document would overwrite the edit, and the comparison below would
    // fail.
    ASSERT_TRUE(Click(*w, "ID_Word"));
    EXPECT_TRUE(CurrentGroupHoldsDocument(*w));
    EXPECT_EQ(testsupport::ReadFile(copy), edited);
    // Removing the document is confirmed with Yes; both the document in the group and the working
    // copy must then be gone.
    testsupport::Ui().expectBox(Text(2130), ui::vbYes);
    ASSERT_TRUE(Click(*w, "ID_KillWord"));
    EXPECT_FALSE(CurrentGroupHoldsDocument(*w));
    EXPECT_FALSE(QFile::exists(copy));

    // The shown composition goes to the spreadsheet program as it shows, an edit not yet
    // saved included.
    const QString office = testsupport::Home() + QStringLiteral("office/soffice");
    testsupport::WriteArgumentRecorder(office);
    testsupport::WriteFile(startup::G().UserSettingsFolder + QStringLiteral("TRAPPPaths.INI"),
                           (QStringLiteral("MS EXCEL\r\n") + office + QStringLiteral("\r\n")).toUtf8());
    sheet::Sheet& shown = w->F1BookComposition->workbook().sheet(1);
    int editedRow = 1;
    // The headings above the rows are not counted on: the row is searched by its text. The limit
    // ends the search if the text is not there, and the assertion after it then stops the test.
    while (shown.text(editedRow, 2) != QStringLiteral("ARTICLE 2") && editedRow < 50)
        ++editedRow;
    ASSERT_LT(editedRow, 50);
    // Changes the sheet on screen and not the base, so the export can have this text only from
    // what the window shows.
    shown.setText(editedRow, 2, QStringLiteral("ARTICLE 2 MODIFIE"));
    ASSERT_TRUE(Click(*w, "ID_ExportExcel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(office + QStringLiteral(".args")); }, 5000));
    EXPECT_EQ(testsupport::ReadFile(office + QStringLiteral(".args")), (ShownGroupExportFile() + "\n").toUtf8());
    sheet::Workbook exported;
    exported.read(ShownGroupExportFile());
    EXPECT_EQ(exported.sheet(1).text(editedRow, 2), QStringLiteral("ARTICLE 2 MODIFIE"));
    // The row above shows that the sheet kept its layout and that the edit touched one row.
    EXPECT_EQ(exported.sheet(1).text(editedRow - 1, 2), QStringLiteral("ARTICLE 1"));
    // The window must take input again once the export is done.
    EXPECT_TRUE(w->isEnabled());
}

} // namespace
