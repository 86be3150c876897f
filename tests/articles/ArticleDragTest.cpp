#include "articles/ListArtMatrix.h"
#include "articles/ViewSettings.h"
#include "ArticleTestSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"
#include "startup/Globals.h"
#include "startup/WindowDrag.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/TransferFile.h"

#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;

class ArticleDrag : public ArticleWindowFixture {
protected:
    // The centre of a cell of the article sheet, in pixels of the sheet.
    static QPoint CellCentre(ListArtMatrix& w, int row, int col)
    {
        int x = 0, y = 0, width = 0, height = 0;
        w.F1BookART->RangeToTwips(row, col, row, col, x, y, width, height);
        return {ui::TwipsToPixelsX(x + width / 2), ui::TwipsToPixelsY(y + height / 2)};
    }
    static void Move(ListArtMatrix& w, const QPoint& at, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, at, w.F1BookART->mapToGlobal(at), Qt::NoButton, buttons, {});
        QCoreApplication::sendEvent(w.F1BookART->viewport(), &move);
    }
};

// Pressing on a row and moving starts a drag at once that names the window; the drop target
// calls the window back and the two picked articles reach the minute.
TEST_F(ArticleDrag, MovingWithTheLeftButtonDragsThePickedArticlesToTheMinute)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(20)));
    ASSERT_TRUE(w);
    w->ToggleRowSelection(2);
    w->ToggleRowSelection(4);
    const QString second = w->F1BookART->sheet().text(2, 3), fourth = w->F1BookART->sheet().text(4, 3);
    transfer::MinuteInsertRequest received;
    transfer::G().MinuteInsertArticles = [&](const transfer::MinuteInsertRequest& request) {
        received = request;
        return true;
    };
    int drags = 0;
    w->ExecDrag = [&](QDrag& drag) {
        ++drags;
        const std::optional<startup::WindowDragSource> source = startup::ReadWindowDragData(drag.mimeData());
        ASSERT_TRUE(source);
        EXPECT_EQ(source->kind, startup::DragSourceKind::ArticleSheet);
        EXPECT_EQ(source->slot, w->MyID);
        // What the estimate window does on a drop over its minute.
        startup::DragSourceWindow* window = startup::DragSourceWindowOf(*source);
        ASSERT_EQ(window, static_cast<startup::DragSourceWindow*>(w));
        window->InsertFromMinute();
    };

    const QPoint row3 = CellCentre(*w, 3, 3);
    Move(*w, row3, Qt::NoButton); // no button: pointers only
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(w->F1BookART->MousePointer(), sheet::SheetView::CustomPointer);
    EXPECT_EQ(w->F1BookART->MouseIcon().shape(), Qt::ArrowCursor);
    Move(*w, CellCentre(*w, 2, 3), Qt::NoButton);
    EXPECT_EQ(w->F1BookART->MouseIcon().shape(), Qt::OpenHandCursor); // a picked row
    QTest::mousePress(w->F1BookART->viewport(), Qt::LeftButton, {}, row3);
    Move(*w, row3 + QPoint(1, 0), Qt::LeftButton);
    QTest::mouseRelease(w->F1BookART->viewport(), Qt::LeftButton, {}, row3);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(received.baseLabel, "03 - Catalogue.trb");
    EXPECT_FALSE(received.replaceCurrent);
    const auto sent = transfer::ReadTransferFile(received.file);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 2u);
    EXPECT_EQ(sent->at(0).reference, second);
    EXPECT_EQ(sent->at(1).reference, fourth);

    // In edit mode the sheet's own pointer rules and no drag starts.
    w->SharedModeEdit = articles::EditMode;
    Move(*w, row3, Qt::LeftButton);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(w->F1BookART->MousePointer(), 0);
    transfer::G().MinuteInsertArticles = nullptr;
}

// In the reduced window the current row's net price shows beside the pointer: right of it in
// the window's left half, left of it in the right half; another row hides it.
TEST_F(ArticleDrag, TheReducedWindowShowsTheNetPriceBesideThePointer)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(20)));
    ASSERT_TRUE(w);
    w->resize(900, 500);
    w->SharedModeEdit = articles::ReducedMode;
    w->F1BookART->setRow(3);
    const int y = CellCentre(*w, 3, 2).y();
    // The pointer's place in the box's parent, after a move to `x` of the sheet.
    const auto moveTo = [&](int x, int row) {
        const QPoint at(x, row == 3 ? y : CellCentre(*w, row, 2).y());
        Move(*w, at, Qt::NoButton);
        return w->F1BookART->mapTo(w->Text2->parentWidget(), at).x();
    };
    const int left = moveTo(40, 3);
    ASSERT_TRUE(w->Text2->isVisible());
    EXPECT_EQ(w->Text2->text(), w->ShowTotal[2]->text());
    EXPECT_GT(w->Text2->x(), left);
    const int right = moveTo(w->F1BookART->width() - 40, 3);
    ASSERT_TRUE(w->Text2->isVisible());
    EXPECT_LT(w->Text2->x() + w->Text2->width(), right);

    moveTo(40, 4);
    EXPECT_FALSE(w->Text2->isVisible()) << "not the current row";
    w->SharedModeEdit = articles::BrowseMode;
    moveTo(40, 3);
    EXPECT_FALSE(w->Text2->isVisible()) << "only the reduced window";
}

} // namespace
