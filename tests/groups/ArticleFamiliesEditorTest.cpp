/*
 * Drives the editing of an article base's family tree through the article window's toolbar, from a
 * base without a tree to one whose tree is dropped again. The editor runs as a modal dialog, so a
 * test first queues what is to be done in it and then clicks the tool that opens it. Results are
 * checked twice, in the window's tree view and in the TreeTable read back from the file. The steps
 * build on each other: each starts from the base and window state that the previous one left.
 */
#include "../articles/ArticleTestSupport.h"
#include "articles/ListArtMatrix.h"
#include "groups/EditTheTree.h"
#include "platform/dao/Dao.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using groups::EditTheTree;
using namespace articletest;
using startup::Text;

// The article window reaches the editor through a function pointer in the transfer globals. It is
// set after the base fixture is ready and cleared before that is taken down, so no later test
// finds it still set.
class ArticleFamiliesEditor : public ArticleWindowFixture {
protected:
    void SetUp() override
    {
        ArticleWindowFixture::SetUp();
        transfer::G().EditArticleFamilies = groups::EditArticleFamilies;
    }
    void TearDown() override
    {
        transfer::G().EditArticleFamilies = nullptr;
        ArticleWindowFixture::TearDown();
    }
    // The editor's rows replaced by `rows` (code, label), then `finish` on it.
    static void EditRows(std::vector<std::pair<QString, QString>> rows, int treeField,
                         std::function<void(EditTheTree&)> finish)
    {
        // The click that opens the editor does not return until the dialog closes, so this must be
        // called before it; the timer fires inside the dialog's own event loop. The lambda copies
        // its arguments because EditRows has long returned by then.
        QTimer::singleShot(0, [=] {
            auto* editor = qobject_cast<EditTheTree*>(QApplication::activeModalWidget());
            ASSERT_TRUE(editor);
            editor->Sheet->setRowCount(0);
            for (const auto& [code, label] : rows) {
                const int row = editor->Sheet->rowCount();
                editor->Sheet->insertRow(row);
                editor->Sheet->setItem(row, 0, new QTableWidgetItem(code));
                editor->Sheet->setItem(row, 1, new QTableWidgetItem(label));
            }
            // The button's id in the group is the stored value of the field that the codes refer
            // to, such as 9.
            editor->Option1->button(treeField)->click();
            finish(*editor);
        });
    }
    static std::vector<QStringList> Stored(const QString& path)
    {
        // A separate workspace reads the file itself, not the window's state. Ordering by code
        // fixes the positions used by the checks: 01, 0101, 02, 0201, then ADDEDFORHANDLING.
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Reader")).OpenDatabase(path);
        dao::RowReader rows = base.ReadRows(
            QStringLiteral("SELECT FamilyValue, FamilyText, MarkerField FROM TreeTable ORDER BY FamilyValue"));
        std::vector<QStringList> stored;
        while (rows.Next())
            stored.push_back({rows.Value(0).toString(), rows.Value(1).toString(), rows.Value(2).toString()});
        base.Close();
        return stored;
    }
};

TEST_F(ArticleFamiliesEditor, ABaseGetsATreeEditedSavedAndDropped)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(4));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    toolbar::Tool* tree = w->SSActiveToolBars1->tool(QStringLiteral("ID_Tree"));
    ASSERT_TRUE(tree->enabled());
    // Declined, no table is made and the tool goes back up.
    testsupport::Ui().expectBox(Text(3787), ui::vbNo);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Tree"));
    EXPECT_EQ(tree->state(), 0);
    EXPECT_FALSE(w->Base().thisBaseHandlesATree);
    testsupport::Ui().expectBox(Text(3787), ui::vbYes);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Tree"));
    EXPECT_EQ(tree->state(), 1);
    EXPECT_TRUE(w->Base().thisBaseHandlesATree);
    EXPECT_TRUE(w->TreeView1->isVisible());
    // A new tree has no families yet, so the view is shown but empty.
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 0);

    // Codes in any order, a quote, a duplicate code, a row without a code, a long label; the
    // codes refer to the supply kind (stored value 9).
    EditRows({{QStringLiteral("0201"), QStringLiteral("sous b")},
              {QStringLiteral("01"), QStringLiteral("premier")},
              {QStringLiteral("02"), QStringLiteral("deuxième \"lot\"")},
              {QStringLiteral("0101"), QStringLiteral("avant")},
              {QString(), QStringLiteral("sans code")},
              {QStringLiteral("0101"), QString(300, QLatin1Char('y'))}},
             9, [](EditTheTree& editor) {
                 editor.grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) +
                                    QStringLiteral("article-tree-editor.png"));
                 editor.accept();
             });
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditTree"));
    const std::vector<QStringList> stored = Stored(path);
    // Six rows were typed: the one without a code is dropped and the two with 0101 become one,
    // which leaves four. The fifth is the ADDEDFORHANDLING row, whose MarkerField keeps the chosen
    // tree field, 9.
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0], (QStringList{"01", "premier", "1"}));
    // Of the two rows with code 0101 the later one wins, its 300 characters cut to 250.
    EXPECT_EQ(stored[1], (QStringList{"0101", QString(250, QLatin1Char('y')), "1"}));
    // Double quotes in a label are stored as single ones.
    EXPECT_EQ(stored[2], (QStringList{"02", "deuxième 'lot'", "1"}));
    EXPECT_EQ(stored[4], (QStringList{"ADDEDFORHANDLING", "", "9"}));
    EXPECT_EQ(w->TheTreeField, 9);
    // Families nest by code prefix, 0101 under 01 and 0201 under 02, so two are left at the top.
    // The view also puts the label in proper case, which the table does not.
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(w->TreeView1->topLevelItem(1)->child(0)->text(0), "[0201] Sous B");

    // Cancelled, nothing changes; the editor opens on the stored field.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<EditTheTree*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->TreeField(), 9);
        // Four and not five: the ADDEDFORHANDLING row is not offered for editing.
        EXPECT_EQ(editor->Sheet->rowCount(), 4);
        editor->reject();
    });
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditTree"));
    EXPECT_EQ(Stored(path).size(), 5u);

    // The delete button drops the table once confirmed.
    testsupport::Ui().expectBox(Text(8168), ui::vbYes);
    // The box is expected before the editor opens because the question comes up while the dialog
    // is still running. Emptying the rows first shows that deletion does not need them.
    EditRows({}, 9, [](EditTheTree& editor) { editor.findChild<QPushButton*>(QStringLiteral("Command4"))->click(); });
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditTree"));
    EXPECT_FALSE(w->Base().thisBaseHandlesATree);
    EXPECT_FALSE(w->TreeView1->isVisible());
    EXPECT_EQ(tree->state(), 0);
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_EditTree"))->enabled());
    dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Check")).OpenDatabase(path);
    // A nonzero error means the table is no longer found by name in the reopened file, so it was
    // dropped and not just emptied.
    EXPECT_NE(dao::ErrorNumberOf([&] { base.TableDefs()[QStringLiteral("TreeTable")]; }), 0);
    base.Close();
}

} // namespace
