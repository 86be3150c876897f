#include "../articles/ArticleTestSupport.h"
#include "database/FieldFiles.h"
#include "groups/GroupExcelExport.h"
#include "groups/GroupSettings.h"
#include "groups/GroupWorkbook.h"
#include "groups/GroupWorkbookWindow.h"
#include "groups/ListGroupMatrix.h"
#include "GroupTestSupport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace groups;
using namespace grouptest;
using startup::Text;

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
        GroupWindowFixture::SetUp();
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
        AddRow(base, 1001, 2, QStringLiteral("NOPE"), 1, 1, QStringLiteral("Prices.TRB"),
               QStringLiteral("X00000000002.5000T03"));
        AddRow(base, 1001, 3, QStringLiteral("SUB"), 2, 3, QStringLiteral("Other.GRP"), QStringLiteral("|AD|AE"));
        AddRow(base, 1001, 4, QStringLiteral("P1"), 3, 1, QStringLiteral("Prices.TRB"), QStringLiteral("O"));
        rates.fromEstimate = true;
        rates.currencyCodes[0] = QStringLiteral("EUR");
        rates.hourlyValues[5] = 40;
        rates.hoursPerUnit[5] = 1;
    }

    void Export(ExportForm form, sheet::Workbook& book)
    {
        const QString target = startup::G().TempFolder + QStringLiteral("export.xlsx");
        GroupExportRun run{base, form, rates, {}, {}};
        run.groups = {{QStringLiteral("WALL"), QStringLiteral("W1"), QStringLiteral("m2"), 12.5, 1001, false},
                      {Text(5040), Text(5041), QStringLiteral("U"), 3, 1002, false}};
        EXPECT_EQ(WriteGroupExport(run, target), QString());
        book.read(target);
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
    EXPECT_DOUBLE_EQ(s.number(5, 10), 2.5);
    EXPECT_DOUBLE_EQ(s.number(5, 12), 3);
    EXPECT_EQ(s.text(6, 20), QString());
    EXPECT_DOUBLE_EQ(s.number(6, 10), 0);
    EXPECT_EQ(s.text(7, 3), QStringLiteral("m2"));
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
    EXPECT_EQ(s.text(5, 1), QStringLiteral("WALL"));
    EXPECT_DOUBLE_EQ(s.number(5, 4), 12.5);
    struct Expected {
        int row;
        QString reference, base, labour;
    };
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

TEST(GroupExportNames, ADatedBaseShowsItsWebFormWithoutExtension)
{
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Supplier [0305].TRB")), QStringLiteral("Supplier [~WEB]"));
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Plain.trb")), QStringLiteral("Plain"));
    EXPECT_EQ(ExportedBaseName(QStringLiteral("Walls.GRP")), QStringLiteral("Walls.GRP"));
}

} // namespace

namespace {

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
    const double quantities[] = {2, 5, 7};
    for (int order = 1; order <= 3; ++order)
        AddRow(base, 42, order, QStringLiteral("R%1").arg(order), quantities[order - 1], 1, QStringLiteral("B.TRB"),
               QVariant());
    ListGroupMatrix* w = Open(base);
    ASSERT_TRUE(w);
    w->SetCurrentRow(0);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    ASSERT_EQ(w->SharedModeEdit, EditMode);
    w->SetCurrentRow(0);
    QTest::qWait(400); // the group is shown, its tools follow
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_CalcEditor"))->enabled());
    ASSERT_TRUE(Click(*w, "ID_CreateCalcul"));
    const double expected[] = {0, 0, 2, 5, 7};
    for (int row = 1; row <= 5; ++row)
        EXPECT_DOUBLE_EQ(StoredQuantity(w->Base(), row), expected[row - 1]) << row;
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_CreateCalcul"))->enabled());

    // Browse mode, the group marked: the editor's change is kept in the group's cache file.
    ASSERT_TRUE(Click(*w, "ID_Large"));
    w->ToggleListRowMark(0);
    const QString cache = startup::G().TempFolder + QStringLiteral("Walls0000042.gts");
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<GroupWorkbookWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->Book->sheet(RowsSheet).text(FirstCalcRow, 3), QStringLiteral("R1"));
        editor->Book->sheet(RowsSheet).setFormula(FirstCalcRow, 1, QStringLiteral("Calcul!A1*3"));
        editor->Book->sheet(CalcSheet).setNumber(1, 1, 4);
        editor->reject();
    });
    ASSERT_TRUE(Click(*w, "ID_CalcEditor"));
    ASSERT_TRUE(QFile::exists(cache));
    sheet::Workbook reloaded;
    QString error;
    ASSERT_TRUE(LoadGroupCalcWorkbook(w->Base(), w->ZeFullBaseName, 42, reloaded, error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(reloaded.sheet(RowsSheet).number(FirstCalcRow, 1), 12);
    EXPECT_EQ(reloaded.nameDefinition(QLatin1String(GroupQuantityName)), QStringLiteral("1"));
    // The stored workbook is left as it was.
    EXPECT_DOUBLE_EQ(StoredQuantity(w->Base(), FirstCalcRow), 2);
}

} // namespace
