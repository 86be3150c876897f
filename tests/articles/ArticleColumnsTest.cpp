/*
 * Drives the article window through its toolbar and checks which sheet columns are shown, what
 * they are called and what the base keeps about them. A test makes a base, opens it in edit mode,
 * clicks tools by identifier, then compares the sheet with values read over a separate connection.
 * A tool that opens a dialog or box holds the click until it is answered, so the answer is set up
 * beforehand.
 */
#include "articles/ListArtMatrix.h"
#include "articles/ViewColumns.h"
#include "ArticleTestSupport.h"
#include "database/RightsFile.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;
using startup::Text;

class ArticleColumns : public ArticleWindowFixture {
protected:
    // Returns null when the window does not open; the null test also skips the click. ASSERT
    // cannot be used in a function that returns a value, so callers assert the result.
    ListArtMatrix* OpenInEditMode(const QString& path)
    {
        ListArtMatrix* w = Open(path);
        EXPECT_TRUE(w && w->SSActiveToolBars1->clickTool("ID_EditMode"));
        return w;
    }
    // Gives the first field of the first row, or an invalid QVariant when there is no row, which
    // toInt turns into 0. A query on a missing table raises an error instead.
    static QVariant Read(const QString& path, const QString& sql)
    {
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Reader")).OpenDatabase(path);
        dao::Recordset r = base.OpenRecordset(sql, {});
        const QVariant value = r.EOF_() ? QVariant() : r.Fields(0).Value();
        r.Close();
        base.Close();
        return value;
    }
    // Runs `act` on the modal dialog of type T once the tool opened it.
    template <class T> static void OnDialog(std::function<void(T&)> act)
    {
        // The zero timer fires once an event loop runs, and the modal dialog starts one inside the
        // click, so OnDialog is called before clickTool. The action is copied because OnDialog has
        // returned by then.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            act(*dialog);
        });
    }
};

TEST_F(ArticleColumns, TheChooserHidesColumnsInEditModeAndTheyStayHiddenAfterReopening)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(3));
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    const sheet::Sheet& sheet = w->F1BookART->sheet();
    EXPECT_FALSE(sheet.colHidden(7));
    // The unit (106) and the description (101) unticked; 113 is not offered on a plain base.
    OnDialog<articles::ViewColumns>([](articles::ViewColumns& chooser) {
        EXPECT_TRUE(chooser.Check1.at(101)->isVisibleTo(&chooser));
        EXPECT_FALSE(chooser.Check1.at(113)->isVisibleTo(&chooser));
        chooser.Check1.at(101)->setChecked(false);
        chooser.Check1.at(106)->setChecked(false);
        // ARTICLE_SHOTS is joined to the file name as it stands, so it must end with a slash. A
        // failed save does not fail the test.
        chooser.grab().save(qEnvironmentVariable("ARTICLE_SHOTS", testsupport::Home()) +
                            QStringLiteral("column-chooser.png"));
        chooser.accept();
    });
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Visibility"));
    // Chooser position 106 is sheet column 7 and 101 is column 2: in both cases the position less
    // 99.
    EXPECT_TRUE(sheet.colHidden(7));
    // The description is the sort key: it stays shown.
    EXPECT_EQ(w->ActiveIndexArticles, 0);
    EXPECT_FALSE(sheet.colHidden(2));
    // Two boxes were unticked, yet 79 rows are expected: positions that stay shown are stored too.
    EXPECT_EQ(Read(path, QStringLiteral("SELECT count(*) FROM VisibilityTable")).toInt(), 79);
    EXPECT_NE(Read(path, QStringLiteral("SELECT Hidden FROM VisibilityTable WHERE Position = 106")).toInt(), 0);
    EXPECT_EQ(Read(path, QStringLiteral("SELECT Hidden FROM VisibilityTable WHERE Position = 113")).toInt(), 0);

    w->close();
    w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->F1BookART->sheet().colHidden(7));
    // Outside edit mode nothing the chooser says is applied.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Large"));
    EXPECT_FALSE(w->F1BookART->sheet().colHidden(2));

    // Tick-all then OK shows every column again.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    OnDialog<articles::ViewColumns>([](articles::ViewColumns& chooser) {
        chooser.Command3_Click();
        chooser.accept();
    });
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Visibility"));
    EXPECT_FALSE(w->F1BookART->sheet().colHidden(7));
}

TEST_F(ArticleColumns, AReaderMayNotChooseColumns)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(2));
    // Edit mode is entered before the rights are cut down, so the refusal comes from the click on
    // ID_Visibility and not from the opening.
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(database::WriteRightsFile(DirectoryPath(3) + database::RightsFileName,
                                          {{QStringLiteral("ALICE"), {"RO", "RO", "RO", "RO", "RO"}}}));
    testsupport::Ui().expectBox(Text(3281));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Visibility"));
    // The query itself must fail: after a refusal the base has no VisibilityTable.
    EXPECT_NE(dao::ErrorNumberOf([&] { Read(path, QStringLiteral("SELECT count(*) FROM VisibilityTable")); }), 0);
}

TEST_F(ArticleColumns, ExtendedColumnsAreNamedUnnamedAndTheirFlagsKeptInTheBase)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Etendue.trb"), NumberedArticles(2), true);
    ListArtMatrix* w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    const auto name = [&](int column) {
        return Read(path, QStringLiteral("SELECT FieldName FROM XtendedFields WHERE FieldPosition = %1").arg(column))
            .toString();
    };
    // A typed name loses its semicolons and colons and is cut to 100 characters.
    w->F1BookART->setCol(40);
    w->F1BookART_SelChange();
    ASSERT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_ChangeName"))->enabled());
    testsupport::Ui().expectInput(Text(7257), QStringLiteral("Poids;net:kg") + QString(150, QLatin1Char('x')));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_ChangeName"));
    // Each separator becomes a space, so the start keeps its 12 characters. With 150 x's that
    // makes 162, and the cut leaves the 12 and 88 x's.
    const QString named = (QStringLiteral("Poids net kg") + QString(150, QLatin1Char('x'))).left(100);
    EXPECT_EQ(name(40), named);
    EXPECT_EQ(w->F1BookART->sheet().colHeading(40), named + QLatin1Char('\n'));
    // Removing the name gives the default back.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_RemoveName"));
    EXPECT_EQ(name(40), "Numeric Field 13");
    // A language column cancelled in the chooser takes its default name.
    w->F1BookART->setCol(90);
    OnDialog<articles::SelectLanguage>([](articles::SelectLanguage& chooser) { chooser.reject(); });
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_ChangeName"));
    EXPECT_EQ(name(90), "Language 03");
    // Outside the extended columns the tools are disabled.
    w->F1BookART->setCol(8);
    w->F1BookART_SelChange();
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_RemoveName"))->enabled());

    // The labour coefficient column shown by its flag, kept in FutureUse.
    EXPECT_TRUE(w->F1BookART->sheet().colHidden(26));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_KWF"));
    EXPECT_FALSE(w->F1BookART->sheet().colHidden(26));
    // The flag for sheet column 26 is kept in the row of position 28.
    const QString flags =
        Read(path, QStringLiteral("SELECT FutureUse FROM XtendedFields WHERE FieldPosition = 28")).toString();
    // The third character is the flag; the blanks beside it show that the click set no neighbour.
    EXPECT_EQ(flags.left(4), "  X ");
    w->close();
    w = OpenInEditMode(path);
    ASSERT_TRUE(w);
    // The new window has the button pressed from the start, without a click on ID_KWF.
    EXPECT_EQ(w->SSActiveToolBars1->tool(QStringLiteral("ID_KWF"))->state(), 1);
    EXPECT_FALSE(w->F1BookART->sheet().colHidden(26));
}

} // namespace
