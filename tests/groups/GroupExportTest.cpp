/*
 * Builds a priced article base and a group base, writes them out through WriteGroupExport in both
 * export forms, and reads the workbook back to check cells by position. The fixture's SetUp makes
 * the bases and rates, and Export runs one form and hands back the recalculated book. The four
 * rows of group 1001 each stand for a different way of resolving a row, and group 1002 has none.
 * The expected row numbers follow from that order, so a row added in SetUp shifts the cells
 * checked below it. The last test checks base names alone, without a fixture.
 */
#include "../articles/ArticleTestSupport.h"
#include "groups/GroupExcelExport.h"
#include "GroupTestSupport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace groups;
using namespace grouptest;
using startup::Text;

// The values are bound in the order of the column list, so group comes last although it is the
// first parameter. A null flags value is stored as null, which the first row of SetUp relies on.
// The base is opened and closed on each call, so no connection is left when the export reads it.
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

class GroupExport : public GroupWindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it prepares the database folders that the two bases
        // are written to.
        GroupWindowFixture::SetUp();
        const QString articles = articletest::MakeArticleBase(
            1, QStringLiteral("Prices.TRB"), {{QStringLiteral("ROW 4"), QStringLiteral("P1"), {}, {}, {}, 10, 20}});
        // These four fields have no place in the list given to MakeArticleBase, so they are edited
        // in afterwards. Kind 5 must match the index used in rates below, or the labour would be
        // priced with another rate.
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
        AddRow(base, 1001, 2, QStringLiteral("NOPE"), 1, 1, QStringLiteral("Prices.TRB"),
               QStringLiteral("X00000000002.5000T03"));
        AddRow(base, 1001, 3, QStringLiteral("SUB"), 2, 3, QStringLiteral("Other.GRP"), QStringLiteral("|AD|AE"));
        AddRow(base, 1001, 4, QStringLiteral("P1"), 3, 1, QStringLiteral("Prices.TRB"), QStringLiteral("O"));
        rates.fromEstimate = true;
        rates.currencyCodes[0] = QStringLiteral("EUR");
        rates.hourlyValues[5] = 40;
        rates.hoursPerUnit[5] = 1;
    }

    // The groups are handed over in run.groups with the same values as in SetUp. Their indexes
    // 1001 and 1002 tie them to the rows stored under AuxGroupIndex, so both lists have to change
    // together.
    void Export(ExportForm form, sheet::Workbook& book)
    {
        const QString target = startup::G().TempFolder + QStringLiteral("export.xlsx");
        GroupExportRun run{base, form, rates, {}, {}};
        run.groups = {{QStringLiteral("WALL"), QStringLiteral("W1"), QStringLiteral("m2"), 12.5, 1001, false},
                      {Text(5040), Text(5041), QStringLiteral("U"), 3, 1002, false}};
        EXPECT_EQ(WriteGroupExport(run, target), QString());
        book.read(target);
        // The totals are formulas, so they are recalculated here before a test reads their
        // numbers.
        book.recalcAll();
    }

    QString base;
    ExportRates rates;
};

TEST_F(GroupExport, TheArticleFormPricesRowsWithLiveFormulasAndMarksRowsItCannotResolve)
{
    sheet::Workbook book;
    Export(ExportForm::Articles, book);
    ASSERT_EQ(book.sheetCount(), 3);
    const sheet::Sheet& s = book.sheet(1);
    // Header row 3, rows 4 to 7, total row 8.
    EXPECT_EQ(s.text(3, 1), QStringLiteral("WALL"));
    EXPECT_DOUBLE_EQ(s.number(3, 13), 12.5);
    EXPECT_EQ(s.text(4, 20), QStringLiteral("Database does not exist"));
    EXPECT_EQ(s.text(5, 20), QStringLiteral("Article does not exist"));
    // The article is not found, so 2.5 and 3 can only come from the flags text stored with the row
    // itself.
    EXPECT_DOUBLE_EQ(s.number(5, 10), 2.5);
    EXPECT_DOUBLE_EQ(s.number(5, 12), 3);
    EXPECT_EQ(s.text(6, 20), QString());
    EXPECT_DOUBLE_EQ(s.number(6, 10), 0);
    EXPECT_EQ(s.text(7, 3), QStringLiteral("m2"));
    // Price 10 less 20 percent is 8, and quantity 3 gives 24. The labour is 3 x 0.5 = 1.5 hours at
    // 40, which is 60, so the row comes to 24 + 60 = 84. The total row repeats 24 and 84 because
    // no other row of the group adds a price.
    EXPECT_DOUBLE_EQ(s.number(7, 8), 24);
    EXPECT_DOUBLE_EQ(s.number(7, 11), 1.5);
    EXPECT_DOUBLE_EQ(s.number(7, 14), 84);
    EXPECT_EQ(s.text(8, 1), Text(6328) + QStringLiteral(" >"));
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

TEST_F(GroupExport, TheGroupsFormWritesStoredRowsAndTheirLabourAsStored)
{
    sheet::Workbook book;
    Export(ExportForm::Groups, book);
    const sheet::Sheet& s = book.sheet(1);
    // This form starts its rows at 5 and repeats no header per group: the four stored rows take 5
    // to 8, and the empty group takes 9.
    EXPECT_EQ(s.text(5, 1), QStringLiteral("WALL"));
    EXPECT_DOUBLE_EQ(s.number(5, 4), 12.5);
    struct Expected {
        int row;
        QString reference, base, labour;
    };
    // Nothing is looked up in this form, so the row whose base is missing still reads ARTICLE. The
    // row with its own labour text reads GROUP, and the sub-group has no labour source at all.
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

// The .TRB ending goes whatever its case, while .GRP stays, which lets a reader of the export tell
// a sub-group's base from an article base.
TEST(GroupExportNames, ADatedBaseShowsItsWebFormWithoutExtension)
{
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Supplier [0305].TRB")), QStringLiteral("Supplier [~WEB]"));
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Plain.trb")), QStringLiteral("Plain"));
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Walls.GRP")), QStringLiteral("Walls.GRP"));
}

} // namespace
