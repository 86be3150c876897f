/*
 * Drops articles from one article window onto another and checks what the target base stores. A
 * virtual base takes each article with the file name and directory number of its source, and a
 * second drop of the same reference replaces the record instead of adding one. The index of the
 * target's Combo2 decides which values of the existing record survive. Each step selects rows in
 * the source, sends the drag events, then reads the base from disk, so the checks cover stored
 * data and not only the display.
 */
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "database/ArticleDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "startup/WindowDrag.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

using articles::ListArtMatrix;
using namespace articletest;

class VirtualDrop : public ArticleWindowFixture {
protected:
    // Drops the selection of `source` on the sheet of `target`, as a drag between the windows does.
    static void Drop(ListArtMatrix& source, ListArtMatrix& target)
    {
        // The events only borrow this data, so it has to outlive both sends. It identifies the
        // source window by MyID rather than carrying the articles, so that window must still be
        // open at the drop.
        std::unique_ptr<QMimeData> data(
            startup::MakeWindowDragData({startup::DragSourceKind::ArticleSheet, source.MyID}));
        QWidget* sheet = target.F1BookART->viewport();
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers synchronously: the enter is handled before the drop, in the order of
        // a real drag, and the drop is finished when this returns.
        QCoreApplication::sendEvent(sheet, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sheet, &drop);
    }
    // Members follow the column order of the SELECT in Records, which fills them by position.
    struct Record {
        QString reference;
        double price;
        int supplyKind;
        QString sourceName;
        int sourcePath;
        QString description;
    };
    // Sorted by reference, so in the test below T16 is index 0 and V1 index 1, whatever the order
    // of the drop.
    static std::vector<Record> Records(const QString& path)
    {
        // Reads through a workspace of its own, apart from the ones the open windows use.
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Reader")).OpenDatabase(path);
        dao::Recordset r = base.OpenRecordset(
            QStringLiteral(
                "SELECT Reference, HardPrice, SupplyKind, DatabaseSourceName, DatabaseSourcePath, Description FROM "
                "Articles ORDER BY Reference"),
            {});
        std::vector<Record> records;
        for (; !r.EOF_(); r.MoveNext())
            records.push_back({r.Fields(0).Value().toString(), r.Fields(1).Value().toDouble(),
                               r.Fields(2).Value().toInt(), r.Fields(3).Value().toString(), r.Fields(4).Value().toInt(),
                               r.Fields(5).Value().toString()});
        r.Close();
        base.Close();
        return records;
    }
};

TEST_F(VirtualDrop, DroppedArticlesAreAddedThenReplacedKeepingWhatTheModeSays)
{
    const QString plain = MakeArticleBase(3, QStringLiteral("catalogue.trb"),
                                          {{"TUBE \"16\"", "T16", "F1", "", "SUP", 2.5, 0},
                                           {"VIS", "V1", "F1", "", "SUP", 0.1, 0},
                                           {"GAINE", "G1", "F1", "", "SUP", 1, 0}});
    // Only a base created with this switch takes drops; the plain one at the end of the test stays
    // unchanged.
    database::ArticleDatabaseSwitches switches;
    switches.virtualBase = true;
    ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(4), QStringLiteral("Mix.vdb"), switches));
    const QString mixed = DirectoryPath(4) + QStringLiteral("Mix.vdb");
    ListArtMatrix* source = Open(plain, 3);
    ListArtMatrix* target = Open(mixed, 4);
    ASSERT_TRUE(source && target);
    // Rows in description order: GAINE, TUBE, VIS.
    source->ToggleRowSelection(2);
    source->ToggleRowSelection(3);
    Drop(*source, *target);
    std::vector<Record> records = Records(mixed);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].reference, "T16");
    EXPECT_EQ(records[0].sourceName, "catalogue.trb"); // the real file name
    EXPECT_EQ(records[0].sourcePath, 3);
    // The drop clears the source's selection, so the later toggles of row 2 select it afresh
    // instead of switching it off.
    EXPECT_EQ(source->Selection().count(), 0);
    // The target's current row moves to V1, the last article dropped.
    EXPECT_EQ(target->F1BookART->sheet().text(target->F1BookART->Row(), 3), "V1");
    // Double quotes become single ones on the way: TUBE "16" is stored as TUBE '16'.
    EXPECT_EQ(records[0].description, "TUBE '16'");

    // The virtual record's own supply kind; the article's price changes; dropped again in mode 1.
    EditArticle(mixed, QStringLiteral("T16"), [](dao::Recordset& r) { r(QStringLiteral("SupplyKind")).setValue(5); });
    // Each side now differs in one value, which shows where the replaced record takes each from:
    // in mode 1 the price 3.5 comes from the article, while the supply kind 5 stays.
    EditArticle(plain, QStringLiteral("T16"), [](dao::Recordset& r) { r(QStringLiteral("HardPrice")).setValue(3.5); });
    target->Combo2->setCurrentIndex(1);
    source->ToggleRowSelection(2);
    Drop(*source, *target);
    records = Records(mixed);
    // Still two records: T16 was found again and updated, not added a second time.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].price, 3.5);
    EXPECT_EQ(records[0].supplyKind, 5);

    // Mode 0 takes everything from the article.
    target->Combo2->setCurrentIndex(0);
    source->ToggleRowSelection(2);
    Drop(*source, *target);
    // The 5 that mode 1 had kept gives way to the article's own 0.
    EXPECT_EQ(Records(mixed)[0].supplyKind, 0);

    // A mode that keeps the description refuses the drop; a plain target takes nothing.
    target->Combo2->setCurrentIndex(4);
    // The expected box has to be queued before the drop, because the message comes up while the
    // event is being handled.
    testsupport::Ui().expectBox(startup::Text(3140));
    source->ToggleRowSelection(1);
    Drop(*source, *target);
    // GAINE, the row just selected, has not become a third record.
    EXPECT_EQ(Records(mixed).size(), 2u);
    ListArtMatrix* other = Open(MakeArticleBase(5, QStringLiteral("Autre.trb"), NumberedArticles(2)), 5);
    ASSERT_TRUE(other);
    Drop(*source, *other);
    // The scroll range still counts only the base's own two articles.
    EXPECT_EQ(other->VScroll1->maximum(), 2);
}

} // namespace
