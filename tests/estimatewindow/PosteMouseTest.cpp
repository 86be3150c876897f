#include "estimatewindow/Poste.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/tasks/TaskKeys.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/WindowDrag.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/TransferFile.h"

#include <QAction>
#include <QDropEvent>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

// Root; task 1 with sub-tasks 1.1 and 1.2; task 2 without a label.
const std::vector<tasks::test::TaskSpec> DropTree = {
    {tasks::RootKey, 0, QString()},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("Lot 1")},
    {QStringLiteral("0101010000000000"), 2, QStringLiteral("Cloisons")},
    {QStringLiteral("0101020000000000"), 3, QStringLiteral("Plafonds")},
    {QStringLiteral("0102000000000000"), 4, QString()},
};
const QString DropTask11 = QStringLiteral("0101010000000000");
const QString DropTask2 = QStringLiteral("0102000000000000");

// A database window as a drop target sees it.
class StandInSource : public QWidget, public startup::DragSourceWindow {
public:
    void ReinitTimer10() override { ++reinits; }
    void InsertFromMinute() override
    {
        ++inserts;
        if (insert)
            insert();
    }
    bool ReplacesNomenclatureArticles() const override { return canReplace; }
    void ReplaceArticleInNoms() override { ++replaces; }
    std::function<void()> insert;
    bool canReplace = true;
    int reinits = 0;
    int inserts = 0;
    int replaces = 0;
};

class PosteMouseTest : public test::PosteFixture {
protected:
    void TearDown() override
    {
        G().ArticleWindows.assign(1, nullptr);
        G().GroupWindows.assign(1, nullptr);
        test::PosteFixture::TearDown();
    }
    // The middle of a cell, in pixels of the view's viewport.
    static QPoint CellPoint(sheet::SheetView* view, int row, int col)
    {
        int x = 0, y = 0, width = 0, height = 0;
        view->RangeToTwips(row, col, row, col, x, y, width, height);
        return view->viewport()->mapFrom(view,
                                         QPoint(ui::TwipsToPixelsX(x + width / 2), ui::TwipsToPixelsY(y + height / 2)));
    }
    static void rightClick(sheet::SheetView* view, int row, int col)
    {
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, CellPoint(view, row, col));
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, CellPoint(view, row, col));
    }
    // The pop-ups the window asked for since the last call.
    QStringList popUps()
    {
        QStringList shown;
        std::swap(shown, shown_);
        return shown;
    }
    void watchPopUps()
    {
        QObject::connect(&bar_, &toolbar::ToolBarModel::popUpRequested,
                         [this](const QString& id, const QPoint&) { shown_ << id; });
    }
    // A drag of `source` entering the view at a cell and moving there; with `drop`, dropped
    // when the view accepted it. Returns whether the view accepted the place.
    static bool dragOver(sheet::SheetView* view, const startup::WindowDragSource& source, int row, int col,
                         bool drop = false)
    {
        std::unique_ptr<QMimeData> data(startup::MakeWindowDragData(source));
        const QPoint at = CellPoint(view, row, col);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &move);
        const bool accepted = move.isAccepted();
        if (drop && accepted) {
            QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(view->viewport(), &dropped);
        }
        return accepted;
    }
    // The row of the bordereau sheet that shows task `key`.
    static int BordereauRowOf(Poste& w, const QString& key)
    {
        const sheet::Sheet& sheet = w.EstimateBook().sheet(2);
        for (int row = 1; row <= sheet.lastRow(); ++row)
            if (sheet.text(row, 10) == key)
                return row;
        return 0;
    }
    QStringList minuteLines(Poste& w, const QString& key)
    {
        QStringList found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber"),
            {key}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        return found;
    }
    // An article "Rail 48" in the transfer file, inserted as an article window inserts it.
    std::function<void()> insertRail()
    {
        std::vector<transfer::TransferArticle> records(1);
        records[0].description = QStringLiteral("Rail 48");
        records[0].quantity = 3;
        records[0].unitPrice = 2.5;
        const QString file = G().TempFolder + QStringLiteral("TRArticl.TMP");
        EXPECT_TRUE(transfer::WriteTransferFile(file, records));
        return [file] { transfer::G().MinuteInsertArticles({file, QStringLiteral("01 - Base.trb")}); };
    }

    QStringList shown_;
};

TEST_F(PosteMouseTest, RightClickOpensTheMenuOfTheSheet)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    watchPopUps();
    toolbars::SetToolCaptionsAndTips();
    QMainWindow main;
    toolbar::ToolBarView menus(bar_, main);

    w.MenuStrip(QStringLiteral("A"));
    rightClick(w.F1Book1(0), 5, 3);
    EXPECT_EQ(popUps(), QStringList{MousePart::TaskPopUp});
    if (QMenu* shown = menus.popUp())
        test::Shot(*shown, "task-popup");

    // On a task row of the bordereau the clicked cell becomes the selection first.
    w.MenuStrip(QStringLiteral("B"));
    const int row = BordereauRowOf(w, DropTask11);
    ASSERT_GT(row, 0);
    rightClick(w.F1Book1(0), row, 4);
    EXPECT_EQ(popUps(), QStringList{MousePart::BordereauPopUp});
    if (QMenu* shown = menus.popUp())
        test::Shot(*shown, "bordereau-popup");
    const sheet::Selection selected = w.EstimateBook().sheet(2).selection();
    EXPECT_EQ(selected.active.row, row);
    EXPECT_EQ(selected.active.col, 4);
    // Below the bordereau's last used row: a beep and no menu.
    const int beeps = testsupport::Ui().beeps();
    rightClick(w.F1Book1(0), w.EstimateBook().sheet(2).lastRow() + 2, 3);
    EXPECT_EQ(popUps(), QStringList());
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);

    w.MenuStrip(QStringLiteral("E"));
    rightClick(w.F1Book1(1), 3, 2);
    EXPECT_EQ(popUps(), QStringList{MousePart::EnvironmentPopUp});
    if (QMenu* shown = menus.popUp())
        test::Shot(*shown, "environment-popup");

    showMinuteOf(w, 2);
    rightClick(w.F1Book1(2), 1, minute::FirstFieldColumn);
    EXPECT_EQ(popUps(), QStringList{MousePart::MinutePopUp});
    // The menu shows the minute's commands; an item sends its tool to the command dispatch.
    QMenu* menu = menus.popUp();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    const QList<QAction*> insert = menus.actions(QStringLiteral("ID_Inserer_minutes_Button"));
    EXPECT_TRUE(std::any_of(insert.begin(), insert.end(), [&](QAction* action) { return items.contains(action); }));
    QStringList clicked;
    bar_.ToolClick = [&](const QString& id) { clicked << id; };
    const auto enabled =
        std::find_if(items.begin(), items.end(), [](QAction* a) { return !a->isSeparator() && a->isEnabled(); });
    ASSERT_NE(enabled, items.end());
    (*enabled)->trigger();
    EXPECT_EQ(clicked.size(), 1);
    test::Shot(*menu, "minute-popup");
    menu->close();
    // The sheets and the tree take input again.
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(w.F1Book1(index)->isEnabled());
    EXPECT_TRUE(w.Catalog()->isEnabled());
}

// In the minute view a click on a task of the tree opens its minute (a chapter's first
// task without sub-tasks), and the right button shows the tree's own menu.
TEST_F(PosteMouseTest, TreeOfTheMinuteViewOpensTheClickedTaskAndItsMenu)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    watchPopUps();
    showMinuteOf(w, 2);
    ASSERT_EQ(w.Minute.TaskCurrentlyOpen, DropTask11);
    QTreeWidget* tree = w.Catalog();
    const auto at = [tree](int position) {
        return tree->visualItemRect(tasks::FindTreeItem(*tree, position)).center();
    };
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(4));
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, DropTask2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(1));
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, DropTask11);
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at(4));
    EXPECT_EQ(popUps(), QStringList{QStringLiteral("ID_PopUpEditCatalog")});
    EXPECT_TRUE(w.F1Book1(2)->isEnabled());
}

// The pointer each sheet shows as the mouse moves: the column pictures over the headings
// of the bordereau (select) and of the minute (move), the normal one over the cells, and
// the normal one again when a unit/total drag leaves the two price cells.
TEST_F(PosteMouseTest, PointersFollowTheMouseOverTheSheets)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    const auto moveTo = [](sheet::SheetView* view, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        return view->MousePointer() == sheet::SheetView::CustomPointer ? view->MouseIcon().shape() : Qt::BlankCursor;
    };
    const auto heading = [](sheet::SheetView* view, int col) { return QPoint(CellPoint(view, 3, col).x(), 2); };
    w.MenuStrip(QStringLiteral("A"));
    sheet::SheetView* estimate = w.F1Book1(0);
    EXPECT_EQ(moveTo(estimate, CellPoint(estimate, 5, 2)), Qt::ArrowCursor);
    // A unit/total drag armed on the unit price, then the pointer leaves the price cells.
    w.EstimateBook().current().setActiveCell(5, 5);
    estimate->setMouseIcon(QCursor(Qt::SizeHorCursor));
    estimate->setMousePointer(sheet::SheetView::CustomPointer);
    w.MovingFromTotal = true;
    EXPECT_EQ(moveTo(estimate, CellPoint(estimate, 5, 6)), Qt::SizeHorCursor);
    EXPECT_EQ(moveTo(estimate, CellPoint(estimate, 5, 2)), Qt::ArrowCursor);
    w.MovingFromTotal = false;
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_EQ(moveTo(estimate, heading(estimate, 3)), Qt::SizeVerCursor);
    showMinuteOf(w, 2);
    sheet::SheetView* minute = w.F1Book1(2);
    EXPECT_EQ(moveTo(minute, heading(minute, minute::FirstFieldColumn)), Qt::SizeAllCursor);
    EXPECT_EQ(moveTo(minute, CellPoint(minute, 1, minute::FirstFieldColumn)), Qt::ArrowCursor);
}

TEST_F(PosteMouseTest, AReleaseOnTheEnvironmentSheetProtectsItAgain)
{
    Poste& w = open(DropTree);
    w.MenuStrip(QStringLiteral("E"));
    sheet::SheetView* environ = w.F1Book1(EstimateSession::EnvironSheetIndex);
    sheet::Sheet& page = environ->sheet();
    page.setActiveCell(2, 2);
    environ->setEnableProtection(false);
    // A right release takes the cell under the pointer, protected, with the focus.
    QTest::mouseRelease(environ->viewport(), Qt::RightButton, {}, CellPoint(environ, 4, 3));
    EXPECT_EQ(page.activeCell().row, 4);
    EXPECT_EQ(page.activeCell().col, 3);
    EXPECT_TRUE(environ->EnableProtection());
    EXPECT_EQ(w.focusWidget(), environ);
    // A left release keeps the selection the press made.
    QTest::mouseRelease(environ->viewport(), Qt::LeftButton, {}, CellPoint(environ, 6, 2));
    EXPECT_EQ(page.activeCell().row, 4);
    EXPECT_TRUE(environ->EnableProtection());
    // Over a drawn object the protection stays off until the selection changes.
    page.selectObjects({page.addObject(sheet::DrawingObject{})});
    QTest::mouseRelease(environ->viewport(), Qt::LeftButton, {}, CellPoint(environ, 6, 2));
    EXPECT_FALSE(environ->EnableProtection());
    EXPECT_TRUE(w.EnvironSelectionToRestore);
    page.selectObjects({});
    QTest::keyClick(environ, Qt::Key_Down);
    EXPECT_TRUE(environ->EnableProtection());
    EXPECT_FALSE(w.EnvironSelectionToRestore);
}

TEST_F(PosteMouseTest, RightClickWhileLinkingOnlyEndsTheLinking)
{
    Poste& w = open(DropTree);
    watchPopUps();
    w.MenuStrip(QStringLiteral("A"));
    w.CurrentlyLinking = true;
    w.LastLinkValue = 7;
    rightClick(w.F1Book1(0), 5, 3);
    EXPECT_EQ(popUps(), QStringList());
    EXPECT_FALSE(w.CurrentlyLinking);
    EXPECT_EQ(w.LastLinkValue, 0);
}

TEST_F(PosteMouseTest, DropTargetsOnTheTaskSheet)
{
    Poste& w = open(DropTree);
    w.MenuStrip(QStringLiteral("A"));
    StandInSource source;
    G().ArticleWindows.assign(2, nullptr);
    G().ArticleWindows[1] = &source;
    const startup::WindowDragSource articles{startup::DragSourceKind::ArticleSheet, 1};
    sheet::SheetView* view = w.F1Book1(0);
    struct Case {
        int row;
        bool accepted;
    } cases[] = {
        {2, false}, // heading rows
        {3, false}, // the root
        {4, false}, // task 1 has sub-tasks
        {5, true},  // 1.1, a leaf
        {7, true},  // 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(dragOver(view, articles, c.row, 3), c.accepted);
        EXPECT_EQ(w.Mouse().DropTargetRow, c.accepted ? c.row : 0);
        EXPECT_EQ(w.Mouse().Frame7()->isVisible(), c.accepted);
        EXPECT_EQ(w.Mouse().DragSourceCode, c.accepted ? 1001 : 0);
    }
    EXPECT_GE(source.reinits, 5);
    ASSERT_TRUE(dragOver(view, articles, 7, 3));
    test::Shot(w, "drag-over-task-sheet");
    // A sub-total label refuses, whatever its case and blanks.
    w.EstimateBook().sheet(1).setText(7, 2, QStringLiteral("  ") + Text(6130).toUpper() + QStringLiteral(" lot"));
    EXPECT_FALSE(dragOver(view, articles, 7, 3));
    // A drag from a window that is gone is refused.
    G().ArticleWindows[1] = nullptr;
    EXPECT_FALSE(dragOver(view, articles, 5, 3));
    // The bar a drag left behind goes within a tick.
    G().ArticleWindows[1] = &source;
    ASSERT_TRUE(dragOver(view, articles, 5, 3));
    w.Mouse().Timer10_Timer();
    EXPECT_FALSE(w.Mouse().Frame7()->isVisible());
}

TEST_F(PosteMouseTest, ArticlesDroppedOnATaskGoIntoItsMinute)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    w.MenuStrip(QStringLiteral("A"));
    StandInSource source;
    source.insert = insertRail();
    G().ArticleWindows.assign(2, nullptr);
    G().ArticleWindows[1] = &source;
    ASSERT_TRUE(dragOver(w.F1Book1(0), {startup::DragSourceKind::ArticleSheet, 1}, 5, 3, true));
    EXPECT_EQ(source.inserts, 1);
    EXPECT_TRUE(minuteLines(w, DropTask11).contains(QStringLiteral("Rail 48")));
    // The task takes the minute's cost; it kept its label.
    EXPECT_DOUBLE_EQ(w.WPRObject
                         .OpenRecordset(QStringLiteral("SELECT WPRPRDataFromMinute FROM WordProc WHERE WPRIndex = ?"),
                                        {DropTask11}, dao::dbOpenSnapshot)(0)
                         .Value()
                         .toDouble(),
                     7.5);
    EXPECT_EQ(w.EstimateBook().sheet(1).text(5, 1), QStringLiteral("Cloisons"));
    EXPECT_FALSE(w.Minute.InsertingFromBOQ);
    EXPECT_TRUE(G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text().trimmed().isEmpty());
    EXPECT_TRUE(w.F1Book1(0)->isEnabled());
    EXPECT_FALSE(G().OperationRunning);
}

// Articles dropped on a task whose minute refuses one of them leave that
// minute as it was: no article before the refused one, no empty line made for them.
TEST_F(PosteMouseTest, ArticlesRefusedHalfwayOnATaskLeaveItsMinuteAsItWas)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    w.MenuStrip(QStringLiteral("A"));
    w.WPRObject.Execute(QStringLiteral("CREATE TRIGGER RefuseGaine BEFORE INSERT ON Minute WHEN NEW.Description = "
                                       "'Gaine' BEGIN SELECT RAISE(ABORT, 'line refused'); END"));
    const auto minuteRows = [&] {
        return w.WPRObject
            .OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Minute WHERE TaskIndex = ?"), {DropTask11},
                           dao::dbOpenSnapshot)(0)
            .Value()
            .toInt();
    };
    const int rowsBefore = minuteRows();
    const QStringList linesBefore = minuteLines(w, DropTask11);
    std::vector<transfer::TransferArticle> records(2);
    records[0].description = QStringLiteral("Rail 48");
    records[1].description = QStringLiteral("Gaine");
    const QString file = G().TempFolder + QStringLiteral("TRArticl.TMP");
    ASSERT_TRUE(transfer::WriteTransferFile(file, records));
    StandInSource source;
    source.insert = [file] { transfer::G().MinuteInsertArticles({file, QStringLiteral("01 - Base.trb")}); };
    G().ArticleWindows.assign(2, nullptr);
    G().ArticleWindows[1] = &source;
    testsupport::Ui().expectBox(dao::Error::Make(3000, {QStringLiteral("line refused")}).Description());

    ASSERT_TRUE(dragOver(w.F1Book1(0), {startup::DragSourceKind::ArticleSheet, 1}, 5, 3, true));

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(minuteLines(w, DropTask11), linesBefore);
    EXPECT_EQ(minuteRows(), rowsBefore);
    EXPECT_FALSE(w.Minute.InsertingFromBOQ);
}

TEST_F(PosteMouseTest, AGroupDroppedOnAnUnlabelledTaskGivesItsLabel)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    StandInSource source;
    const std::function<void()> insert = insertRail();
    source.insert = [&] {
        insert();
        G().DialogParam10 = QStringLiteral("  Cloison double peau  ");
        G().DialogParam9 = QStringLiteral("CL-0123456789-ABCDEF");
    };
    G().GroupWindows.assign(2, nullptr);
    G().GroupWindows[1] = &source;
    const startup::WindowDragSource group{startup::DragSourceKind::GroupList, 1};
    const auto task = [&](const char* field) {
        return w.WPRObject
            .OpenRecordset(QStringLiteral("SELECT %1 FROM WordProc WHERE WPRIndex = ?").arg(QLatin1String(field)),
                           {DropTask2}, dao::dbOpenSnapshot)(0)
            .Value()
            .toString();
    };
    // A second drop, on a task that has its text now, leaves text and code.
    for (const char* view : {"B", "A"}) {
        SCOPED_TRACE(view);
        w.MenuStrip(QLatin1String(view));
        const int row = QLatin1String(view) == QLatin1String("B") ? BordereauRowOf(w, DropTask2) : 7;
        ASSERT_TRUE(dragOver(w.F1Book1(0), group, row, 3, true));
        // The group's name, trimmed, is the task's text; its code, cut to 15 characters, the task's empty code.
        EXPECT_EQ(task("WPRThirdLines").trimmed(), QStringLiteral("Cloison double peau"));
        EXPECT_EQ(task("WPRLabel"), QStringLiteral("CL-0123456789-A"));
        EXPECT_EQ(w.EstimateBook().sheet(1).text(7, 1), QStringLiteral("CL-0123456789-A"));
        EXPECT_TRUE(G().DialogParam10.isEmpty());
        EXPECT_TRUE(G().DialogParam9.isEmpty());
    }
    EXPECT_EQ(minuteLines(w, DropTask2).count(QStringLiteral("Rail 48")), 2);
}

TEST_F(PosteMouseTest, DropsOnTheMinuteSheet)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    showMinuteOf(w, 2);
    StandInSource source;
    source.insert = insertRail();
    G().ArticleWindows.assign(2, nullptr);
    G().ArticleWindows[1] = &source;
    const startup::WindowDragSource articles{startup::DragSourceKind::ArticleSheet, 1};
    sheet::SheetView* view = w.F1Book1(2);
    const sheet::Sheet& sheet = view->sheet();
    int last = 0;
    for (int row = 1; row <= sheet.lastRow(); ++row)
        if (sheet.text(row, minute::TaskKeyColumn) == DropTask11)
            last = row;
    ASSERT_GT(last, 1);
    EXPECT_TRUE(dragOver(view, articles, last, minute::FirstFieldColumn));
    EXPECT_EQ(w.Mouse().DropAppendRow, 0);
    // The blank row under the minute's last line is taken: the drop first opens a line there.
    ASSERT_TRUE(dragOver(view, articles, last + 1, minute::FirstFieldColumn));
    EXPECT_EQ(w.Mouse().DropAppendRow, last + 1);
    EXPECT_FALSE(dragOver(view, articles, last + 2, minute::FirstFieldColumn));
    const int before = minuteLines(w, DropTask11).size();
    ASSERT_TRUE(dragOver(view, articles, last + 1, minute::FirstFieldColumn, true));
    EXPECT_EQ(source.inserts, 1);
    const QStringList lines = minuteLines(w, DropTask11);
    EXPECT_TRUE(lines.contains(QStringLiteral("Rail 48")));
    EXPECT_GT(lines.size(), before);
    // A group list is no target outside view M; an article in view N replaces a nomenclature article.
    const startup::WindowDragSource groups{startup::DragSourceKind::GroupList, 1};
    G().GroupWindows.assign(2, nullptr);
    G().GroupWindows[1] = &source;
    w.MenuStrip(QStringLiteral("N"));
    EXPECT_FALSE(dragOver(view, groups, 1, minute::FirstFieldColumn));
    // Nor is view N for an article window that cannot replace a nomenclature article.
    source.canReplace = false;
    EXPECT_FALSE(dragOver(view, articles, 1, minute::FirstFieldColumn));
}

TEST_F(PosteMouseTest, AMouseSelectionStaysWithinOneMinute)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    showMinuteOf(w, 1); // the minutes of 1.1 and 1.2
    sheet::SheetView* view = w.F1Book1(2);
    const sheet::Sheet& sheet = view->sheet();
    int first = 0; // a line of 1.1
    int other = 0; // a line of 1.2
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        const QString key = sheet.text(row, minute::TaskKeyColumn);
        if (key == DropTask11 && !first)
            first = row;
        if (key == QStringLiteral("0101020000000000") && !other)
            other = row;
    }
    ASSERT_GT(first, 0);
    ASSERT_GT(other, first);
    const int col = minute::FirstFieldColumn;
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, CellPoint(view, first, col));
    const QPoint to = CellPoint(view, other, col + 1);
    QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    const sheet::Selection selected = sheet.selection();
    ASSERT_EQ(selected.areas.size(), 1u);
    EXPECT_EQ(selected.areas.front(), sheet::Range::cell(other, col + 1));
    EXPECT_EQ(w.Keys.MouseDownHeaderRow, 0);
}

TEST_F(PosteMouseTest, AWidenedMinuteColumnKeepsItsWidthUpTo25000Twips)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(DropTree);
    showMinuteOf(w, 2);
    sheet::SheetView* view = w.F1Book1(2);
    sheet::Sheet& sheet = view->sheet();
    const int col = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    ASSERT_GE(col, minute::FirstFieldColumn);
    const auto slot = std::size_t(w.QuotationID);
    w.NeedToSave = false;
    const auto heading = [&](int twipsFromLeft) {
        int x = 0, y = 0, width = 0, height = 0;
        view->RangeToTwips(1, col, 1, col, x, y, width, height);
        return view->viewport()->mapFrom(view,
                                         QPoint(ui::TwipsToPixelsX(x + twipsFromLeft), ui::TwipsToPixelsY(y) - 4));
    };
    // The right edge of the column dragged 100 pixels right in the heading band.
    sheet.setColWidth(col, col, 3000);
    const QPoint edge = heading(3000 - ui::PixelsToTwipsX(1));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, edge);
    EXPECT_TRUE(w.Mouse().MinuteHeadingPressed);
    const QPoint to = edge + QPoint(100, 0);
    QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    const int widened = sheet.colWidth(col);
    EXPECT_GT(widened, 3000 + ui::PixelsToTwipsX(90));
    EXPECT_EQ(G().Estimates.ViewColumnDefs[slot][minute::SlotDescription].Width, widened);
    EXPECT_EQ(G().Estimates.ColumnDefs[slot][minute::SlotDescription].Width, widened);
    EXPECT_TRUE(w.NeedToSave);
    // Wider than 25000 twips, it is kept at 25000.
    sheet.setColWidth(col, col, 30000);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, heading(300));
    EXPECT_EQ(G().Estimates.ViewColumnDefs[slot][minute::SlotDescription].Width, 25000);
    EXPECT_EQ(G().Estimates.ColumnDefs[slot][minute::SlotDescription].Width, 25000);
    EXPECT_EQ(sheet.colWidth(col), 25000);
}

TEST_F(PosteMouseTest, SplittersSetTheTreeWidthWithinTheirBounds)
{
    Poste& w = open(DropTree);
    const int window = ui::PixelsToTwipsX(w.width());
    struct Case {
        const char* view;
        int splitter; // 0 task view, 1 minute, 2 bordereau
        int x;
        int width;
    } cases[] = {
        {"A", 0, 300, 500}, {"A", 0, 2400, 2400}, {"A", 0, window, window - 500},
        {"B", 2, 300, 300}, {"B", 2, 5, 0},       {"M", 1, 1200, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        w.MenuStrip(QLatin1String(c.view));
        w.Mouse().Splitter_Dropped(c.splitter, c.x);
        const int widths[] = {w.TreeWidthTaskView, w.TreeWidthMinute, w.TreeWidthBordereau};
        // The layout then keeps the tree within 3500 twips.
        EXPECT_EQ(widths[c.splitter], std::min(c.width, 3500));
        const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
        const double stored[] = {bordereau.number(1, 21), bordereau.number(2, 23), bordereau.number(1, 22)};
        EXPECT_EQ(int(stored[c.splitter]), c.width);
    }
    // Dragged with the mouse, the bar of view A moves the tree.
    w.MenuStrip(QStringLiteral("A"));
    QFrame* bar = nullptr;
    for (QFrame* frame : w.findChildren<QFrame*>())
        if (frame->isVisible() && frame->cursor().shape() == Qt::SizeHorCursor && frame->parentWidget() == &w)
            bar = frame;
    ASSERT_NE(bar, nullptr);
    const QPoint grip = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    const QPoint target(ui::TwipsToPixelsX(2000), bar->y() + grip.y()); // in the window
    QMouseEvent move(QEvent::MouseMove, bar->mapFrom(&w, target), w.mapToGlobal(target), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFrom(&w, target));
    EXPECT_NEAR(w.TreeWidthTaskView, 2000, ui::PixelsToTwipsX(1));
}

} // namespace
} // namespace estimatewindow
