#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "attachments/SpreadMinutes.h"
#include "database/ArticleRebuild.h"
#include "database/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;
using startup::Text;

class ArticleWorkbook : public ArticleWindowFixture {
protected:
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        ArticleWindowFixture::TearDown();
    }
    // The workbook window answers as the user would: `work` runs on it once started.
    static void AnswerWorkbookWindow(const std::function<void(attachments::SpreadMinutes&)>& work)
    {
        database::G().RunModal = [work](QDialog& dialog) {
            auto* window = dynamic_cast<attachments::SpreadMinutes*>(&dialog);
            ASSERT_NE(window, nullptr);
            window->Timer1_Timer();
            work(*window);
        };
    }
    static QVariant Stored(const QString& path, const QString& field)
    {
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Reader")).OpenDatabase(path);
        dao::Recordset r =
            base.OpenRecordset(QStringLiteral("SELECT %1 FROM Articles WHERE Reference = 'ART00001'").arg(field), {});
        const QVariant value = r.Fields(0).Value();
        r.Close();
        base.Close();
        return value;
    }
};

// A workbook made in edit mode returns price, discount and time: stored zipped in the article, which
// takes its values; browse mode opens it locked and writes nothing back; the tool removes it.
TEST_F(ArticleWorkbook, AWorkbookMadeInEditModeGivesTheArticleItsValuesAndIsRemoved)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(2));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    w->F1BookART->setRow(1);
    w->Timer3_Timer();
    ASSERT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_Calcul"))->enabled());
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_KillCalcul"))->enabled());
    bool shown = false;
    AnswerWorkbookWindow([&](attachments::SpreadMinutes& window) {
        shown = true;
        EXPECT_FALSE(window.WorkbookIsLocked);
        window.ID_Edit->trigger();
        window.ID_ReturnCells->trigger();
        sheet::Sheet& first = window.Book->sheet(1);
        first.setNumber(2, 1, 12.5);
        first.setNumber(2, 2, 1.5); // 150 %: the discount stops at 99.99
        first.setNumber(2, 3, 0.75);
        window.ID_Save->trigger();
    });
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Calcul"));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_GT(Stored(path, QStringLiteral("SpreadSheet")).toByteArray().size(), 10);
    EXPECT_EQ(Stored(path, QStringLiteral("RealDotHeight")).toInt(), 0);
    EXPECT_DOUBLE_EQ(Stored(path, QStringLiteral("HardPrice")).toDouble(), 12.5);
    EXPECT_NEAR(Stored(path, QStringLiteral("PriceOff")).toDouble(), 99.99, 1e-9);
    EXPECT_NEAR(Stored(path, QStringLiteral("WorkTime")).toDouble(), 0.75, 1e-9);
    EXPECT_TRUE(w->Image2->isVisibleTo(w));
    EXPECT_TRUE(w->Label4->isVisibleTo(w));
    // The panel shows the workbook's time.
    EXPECT_TRUE(w->ShowInfo[6]->text().startsWith("0" + startup::G().DecimalSeparator + "7500 - ["))
        << w->ShowInfo[6]->text().toStdString();
    w->grab().save(qEnvironmentVariable("ARTICLE_SHOTS", testsupport::Home()) + QStringLiteral("article-workbook.png"));
    EXPECT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_KillCalcul"))->enabled());

    // Browse mode: the workbook opens locked and what the window returns is not stored.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Large"));
    w->Timer3_Timer();
    ASSERT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_Calcul"))->enabled());
    const QByteArray stored = Stored(path, QStringLiteral("SpreadSheet")).toByteArray();
    AnswerWorkbookWindow([&](attachments::SpreadMinutes& window) {
        EXPECT_TRUE(window.WorkbookIsLocked);
        EXPECT_DOUBLE_EQ(window.Book->sheet(1).number(2, 1), 12.5);
        startup::G().DialogReply = QStringLiteral("PICKTHEFILE");
    });
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Calcul"));
    EXPECT_EQ(Stored(path, QStringLiteral("SpreadSheet")).toByteArray(), stored);

    // Removed after the question, in edit mode.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    w->Timer3_Timer();
    testsupport::Ui().expectBox(Text(5915), ui::vbYes);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_KillCalcul"));
    EXPECT_TRUE(Stored(path, QStringLiteral("SpreadSheet")).toByteArray().isEmpty());
    EXPECT_FALSE(w->Image2->isVisibleTo(w));
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_KillCalcul"))->enabled());
}

// A base without the attachment fields: the workbook tool offers the rebuild, which keeps
// the articles in the current layout and closes the window.
TEST_F(ArticleWorkbook, ABaseOfAnOlderLayoutIsRebuiltWithItsArticles)
{
    std::vector<Article> articles = NumberedArticles(3);
    articles[1].price = 42.5;
    const QString path = MakeArticleBase(3, QStringLiteral("Ancienne.trb"), articles);
    {
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Old")).OpenDatabase(path);
        for (const char* field : {"NbCol", "NbRow", "SpreadSheet", "DataTextString"})
            base.TableDefs()[QStringLiteral("Articles")].Fields().Delete(QLatin1String(field));
        base.Close();
    }
    ASSERT_TRUE(database::HasOlderArticleLayout(path));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    testsupport::Ui().expectBox(Text(1401), ui::vbYes);
    testsupport::Ui().expectBox(Text(3682));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Calcul"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(windows.back().isNull() || !windows.back()->isVisible());
    EXPECT_FALSE(database::HasOlderArticleLayout(path));
    EXPECT_FALSE(QFileInfo::exists(path.left(path.size() - 4) + ".TMP"));
    EXPECT_FALSE(QFileInfo::exists(path.left(path.size() - 4) + ".RNM"));
    dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("New")).OpenDatabase(path);
    dao::Recordset r = base.OpenRecordset(QStringLiteral("SELECT HardPrice FROM Articles WHERE Reference = ?"),
                                          {articles[1].reference});
    EXPECT_DOUBLE_EQ(r.Fields(0).Value().toDouble(), 42.5);
    r.Close();
    base.Close();
}

} // namespace
