/*
 * Checks how the rows that make up a group are typed, packed, shown, dropped, pasted and saved.
 * The two CompositionEntry tests call the row functions directly, with no window. The Composition
 * tests build group bases, open them in ListGroupMatrix windows, drive these through tools, keys,
 * cell edits and drop events, and mostly read the outcome back from the window's base with Stored.
 * Typing, dropping or pasting into a composition needs the ID_EditMode tool first, and a message
 * box has to be announced with expectBox before the step that raises it.
 */
#include "../articles/ArticleTestSupport.h"
#include "articles/ListArtMatrix.h"
#include "groups/GroupCompositionRows.h"
#include "groups/GroupListModel.h"
#include "groups/ListGroupMatrix.h"
#include "GroupTestSupport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "startup/Globals.h"
#include "startup/WindowDrag.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace groups;
using namespace grouptest;
using startup::Text;

// Swaps the point for the separator in startup::G(), so the same literal works as typed input or
// expected cell text under any locale. With a comma set, "12.5000" becomes "12,5000".
QString Local(const QString& number)
{
    QString text = number;
    return text.replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

TEST(CompositionEntry, TypedCellsAreCheckedByColumn)
{
    // One typed cell and its outcome. A refusal of 0 means the entry is accepted and `kept` is the
    // text the cell ends up with; otherwise refusal is the number of the message and `kept` stays
    // blank because it is not compared.
    struct Case {
        int col;
        QString typed;
        bool priceBook;
        QString kept;
        int refusal;
    };
    // 31 letters plus the four of ".trb" make 35 characters, one more than the longest name
    // accepted below, which has 30 + 4 = 34.
    const QString thirtyFive = QString(31, QLatin1Char('B')) + QStringLiteral(".trb");
    // Directory numbers are rounded before the range check, halves going to the even neighbour:
    // 1.5 and 2.5 both give 2, 0.5 gives 0 and is refused, 10.4 gives 10, 10.6 gives 11 and is
    // refused. An empty directory is accepted. A base file without extension gets .trb, and a
    // bracketed part is stored as [~WEB]. Labour is matched on its first letters whatever their
    // case; unknown text, or own time in a price book, falls back to the article's time.
    const Case cases[] = {
        {DirectoryCol, QStringLiteral("abc"), false, {}, 4046},
        {DirectoryCol, Local(QStringLiteral("0.6")), false, QStringLiteral("1"), 0},
        {DirectoryCol, Local(QStringLiteral("1.5")), false, QStringLiteral("2"), 0},
        {DirectoryCol, Local(QStringLiteral("2.5")), false, QStringLiteral("2"), 0},
        {DirectoryCol, Local(QStringLiteral("0.5")), false, {}, 4046},
        {DirectoryCol, Local(QStringLiteral("10.4")), false, QStringLiteral("10"), 0},
        {DirectoryCol, Local(QStringLiteral("10.6")), false, {}, 4046},
        {DirectoryCol, QString(), false, QString(), 0},
        {BaseFileCol, QStringLiteral("Cables"), false, QStringLiteral("Cables.trb"), 0},
        {BaseFileCol, QStringLiteral("Group1.grp"), false, QStringLiteral("Group1.grp"), 0},
        {BaseFileCol, QStringLiteral("Supplier[0305].TRB"), false, QStringLiteral("Supplier[~WEB].trb"), 0},
        {BaseFileCol, QStringLiteral("Supplier0305].TRB"), false, {}, 6003},
        {BaseFileCol, thirtyFive, false, {}, 3902},
        {BaseFileCol, QString(30, QLatin1Char('B')) + QStringLiteral(".trb"), false,
         QString(30, QLatin1Char('B')) + QStringLiteral(".trb"), 0},
        {LabourCol, Text(NoLabourText).left(1).toLower(), false, Text(NoLabourText), 0},
        {LabourCol, Text(OwnTimeText).left(2), false, Text(OwnTimeText), 0},
        {LabourCol, Text(OwnTimeText).left(2), true, Text(ArticleTimeText), 0},
        {LabourCol, QStringLiteral("zz"), false, Text(ArticleTimeText), 0},
        {QuantityCol, QStringLiteral("abc"), false, {}, 5570},
        {DescriptionCol, QStringLiteral("  Tube \"20\"  "), false, QStringLiteral("Tube '20'"), 0},
        {OwnTimeCol, QStringLiteral("3"), true, {}, 1446},
    };
    for (const Case& c : cases) {
        // The first flag stands for a group row and stays false here; the group row cases follow
        // the loop.
        const EntryCheck check = CheckCompositionEntry(c.col, c.typed, {false, c.priceBook});
        EXPECT_EQ(check.refusal, c.refusal) << c.col << " " << c.typed.toStdString();
        if (c.refusal == 0) {
            EXPECT_EQ(check.text, c.kept) << c.col << " " << c.typed.toStdString();
        }
    }
    // A group row has no labour option and no own time in a plain group.
    EXPECT_TRUE(CheckCompositionEntry(LabourCol, QStringLiteral("N"), {true, false}).text.isEmpty());
    EXPECT_TRUE(CheckCompositionEntry(OwnTimeCol, QStringLiteral("4"), {true, false}).text.isEmpty());
}

TEST(CompositionEntry, LabourPacksAndUnpacksLocaleFree)
{
    // The packed form has 20 characters: the option letter, the time on 16 characters with four
    // decimals and leading zeros, then T and a two-digit kind. The decimal mark is a point
    // whatever separator the user has set, so a base can be read under another locale.
    EXPECT_EQ(PackFutureUse(Text(OwnTimeText), 12.5, 3, false), "X00000000012.5000T03");
    EXPECT_EQ(PackFutureUse(Text(NoLabourText).toUpper(), 0, 0, false),
              QStringLiteral("N") + QString(10, QLatin1Char('0')) + QStringLiteral("0.0000T00"));
    // With the last argument true the result is the single letter O, without time or kind,
    // although the option passed is the one that gives X above.
    EXPECT_EQ(PackFutureUse(Text(OwnTimeText), 0, 0, true), "O");

    const RowLabour own = DecodeFutureUse(QStringLiteral("X00000000001.5000T07"), false);
    EXPECT_EQ(own.option, Text(OwnTimeText));
    EXPECT_EQ(own.ownTime.toDouble(), 1.5);
    EXPECT_EQ(own.ownKind.toInt(), 7);
    // A null field, as in a row that never had labour data, reads as article time with a time of
    // 0.
    const RowLabour never = DecodeFutureUse(QVariant(), false);
    EXPECT_EQ(never.option, Text(ArticleTimeText));
    EXPECT_EQ(never.ownTime.toDouble(), 0);
    // Without the T in its place the kind falls back to 0, while the option letter is still read.
    const RowLabour noT = DecodeFutureUse(QStringLiteral("N00000000001.5000X07"), false);
    EXPECT_EQ(noT.option, Text(NoLabourText));
    EXPECT_EQ(noT.ownKind.toInt(), 0);
    // This text gives an empty option and an invalid time, which callers can tell apart from a
    // stored 0.
    const RowLabour piped = DecodeFutureUse(QStringLiteral("O|AD|IV"), false);
    EXPECT_TRUE(piped.option.isEmpty());
    EXPECT_FALSE(piped.ownTime.isValid());
}

// Adds to the window fixture the steps these tests share: clicking a tool, typing into a cell,
// reading stored fields, inserting a row and simulating a drop.
class Composition : public GroupWindowFixture {
protected:
    static bool Click(ListGroupMatrix& w, const char* tool)
    {
        return w.SSActiveToolBars1->clickTool(QString::fromLatin1(tool));
    }
    // Goes through the real cell editor, so the entry checks and their message boxes run when
    // finishEdit commits the text. Announce an expected refusal before calling this.
    static void TypeCell(ListGroupMatrix& w, int row, int col, const QString& text)
    {
        sheet::SheetView* view = w.F1BookComposition;
        view->setRow(row);
        view->setCol(col);
        // Stops before cellEditor() is used when the cell refuses editing, as it does outside edit
        // mode. A failed ASSERT leaves this helper but not the calling test, which carries on.
        ASSERT_TRUE(view->beginEdit(true));
        view->cellEditor()->setText(text);
        view->finishEdit();
    }
    // What the window's base holds for group `group`.
    static QStringList Stored(ListGroupMatrix& w, int group, const QString& field)
    {
        return StoredRowField(w.Base(), group, field);
    }
    // Writes through a connection of its own, so the tests call it before opening the window on
    // the same base. Quantity 2 and directory 3 are fixed in the SQL; the five bound values must
    // keep the order of the remaining columns, with the group last.
    static void AddRow(const QString& path, int group, int order, const QString& description, const QString& file,
                       const QVariant& futureUse)
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleQuantity, "
                                    "ArticlePath, ArticleDatabase, ArticleFutureUse, AuxGroupIndex) VALUES (?, ?, 2, "
                                    "3, ?, ?, ?)"),
                     {order, description, file, futureUse, group});
        base.Close();
    }
    // A drop of `source` on the composition of `w`, after its row `afterRow`.
    static void Drop(ListGroupMatrix& w, const startup::WindowDragSource& source, int afterRow)
    {
        sheet::SheetView* view = w.F1BookComposition;
        int x = 0, y = 0, width = 0, height = 0;
        // Aims at the middle of the row's first cell, so rounding from twips to pixels can't slip
        // onto a neighbouring row.
        view->RangeToTwips(afterRow, 1, afterRow, 1, x, y, width, height);
        const QPoint at(ui::TwipsToPixelsX(x + width / 2), ui::TwipsToPixelsY(y + height / 2));
        // The drag events hold a bare pointer to this data, so it has to outlive the three of
        // them.
        std::unique_ptr<QMimeData> data(startup::MakeWindowDragData(source));
        // The cell position is relative to the view, but the events go to its viewport, whose
        // origin may be shifted by headers or a frame.
        const QPoint place = view->viewport()->mapFrom(view, at);
        // Enter, move and drop are sent in the order Qt uses for a real drag. sendEvent returns
        // once the event is handled, so the drop has been processed when this helper ends.
        QDragEnterEvent enter(place, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent over(place, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &over);
        QDropEvent drop(QPointF(place), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
    }
};

TEST_F(Composition, ShowsEditsAndSavesRowsWhenLeavingTheGroup)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Cuisine.grp"), NumberedGroups(2));
    AddRow(path, 1001, 1, QStringLiteral("EVIER"), QStringLiteral("Sanitaire.trb"),
           QStringLiteral("X00000000012.5000T03"));
    AddRow(path, 1001, 2, QStringLiteral("ROBINET"), QStringLiteral("Sanitaire.trb"), QVariant());
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->SetCurrentRow(w->List().findIndex(1001));
    // Runs the event loop for 300 ms so that work the row change has queued or timed can take
    // place before the cells are read.
    QTest::qWait(300);
    // Held by reference, so the later checks see edited cells without fetching the sheet again.
    const sheet::Sheet& rows = w->Composition->Rows();
    EXPECT_EQ(rows.text(1, DescriptionCol), "EVIER");
    EXPECT_EQ(rows.text(1, LabourCol), Text(OwnTimeText));
    EXPECT_EQ(rows.text(1, OwnTimeCol), Local(QStringLiteral("12.5000")));
    EXPECT_EQ(rows.text(1, OwnKindCol), "03");
    // This row was inserted with a null ArticleFutureUse, which shows as article time.
    EXPECT_EQ(rows.text(2, LabourCol), Text(ArticleTimeText));
    EXPECT_EQ(rows.text(1, DirectoryCol), "03");

    // Outside edit mode nothing can be typed.
    sheet::SheetView* view = w->F1BookComposition;
    view->setRow(1);
    view->setCol(DescriptionCol);
    EXPECT_FALSE(view->beginEdit(true));

    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    TypeCell(*w, 2, BaseFileCol, QStringLiteral("Supplier[0305].TRB"));
    TypeCell(*w, 2, LabourCol, Text(OwnTimeText).left(2));
    TypeCell(*w, 2, OwnTimeCol, Local(QStringLiteral("1.25")));
    // "abc" is refused with message 4046 and the cell goes back to "03", its value before the
    // edit.
    testsupport::Ui().expectBox(Text(4046));
    TypeCell(*w, 2, DirectoryCol, QStringLiteral("abc"));
    EXPECT_EQ(rows.text(2, DirectoryCol), "03");
    // A row typed below an empty one: the empty row is saved too.
    TypeCell(*w, 4, DescriptionCol, QStringLiteral("SIPHON \"40\""));
    EXPECT_TRUE(w->Composition->BooklWasChanged);
    // Empty once the announced box has really been shown, which proves that the refusal took
    // place.
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    QCoreApplication::processEvents();
    // GROUP_SHOTS is joined to the file name as it stands, so its value must end with a slash for
    // the picture to land in that directory. When it is unset, the test home is used.
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("composition.png"));

    // Leaving the group saves its rows 1..n in one go.
    w->SetCurrentRow(w->List().findIndex(1002));
    QTest::qWait(300);
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDescription")),
              QStringList({"EVIER", "ROBINET", "", "SIPHON '40'"}));
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleOrder")), QStringList({"1", "2", "3", "4"}));
    // Rows 3 and 4 had no base file typed, and a blank one is stored as the bare extension.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDatabase")),
              QStringList({"Sanitaire.trb", "Supplier[~WEB].trb", ".trb", ".trb"}));
    const QStringList flags = Stored(*w, 1001, QStringLiteral("ArticleFutureUse"));
    ASSERT_EQ(flags.size(), 4);
    EXPECT_EQ(flags[0], "X00000000012.5000T03");
    // The 1.25 typed under the user's separator is stored with a point and four decimals; no kind
    // was typed, hence T00.
    EXPECT_EQ(flags[1], QStringLiteral("X") + QString(10, QLatin1Char('0')) + QStringLiteral("1.2500T00"));
    // Row 2 keeps directory 3 after the refused entry, and the untyped directories of rows 3 and 4
    // are stored as 0.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticlePath")), QStringList({"3", "3", "0", "0"}));

    // Shown again, the saved values come back under the user's separator.
    w->SetCurrentRow(w->List().findIndex(1001));
    QTest::qWait(300);
    EXPECT_EQ(w->Composition->Rows().text(1, OwnTimeCol), Local(QStringLiteral("12.5000")));
    EXPECT_EQ(w->Composition->Rows().text(2, BaseFileCol), "Supplier[~WEB].trb");

    // The labour list writes the option itself, whatever wording it offers.
    view->setRow(1);
    // Starts one column to the left so that the Right key enters the labour column, which is what
    // brings up the list.
    view->setCol(LabourCol - 1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_TRUE(w->Composition->Combo2->isVisibleTo(view));
    EXPECT_EQ(w->Composition->Combo2->currentIndex(), 1);
    w->Composition->Combo2->setCurrentIndex(2);
    // Qt emits activated when a user picks an item, not when code sets the index, so the signal
    // has to be sent by hand for the choice to reach the cell.
    Q_EMIT w->Composition->Combo2->activated(2);
    EXPECT_EQ(w->Composition->Rows().text(1, LabourCol), Text(NoLabourText));

    // Delete resets the base file, and back in browse mode the change is saved.
    view->setRow(1);
    view->setCol(BaseFileCol);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(w->Composition->Rows().text(1, BaseFileCol), ".trb");
    ASSERT_TRUE(Click(*w, "ID_Large"));
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDatabase")).value(0), ".trb");
    EXPECT_TRUE(Stored(*w, 1001, QStringLiteral("ArticleFutureUse")).value(0).startsWith(QLatin1Char('N')));
}

TEST_F(Composition, ListEntriesRefuseDuplicatesAndCtrlDigitsMarkRows)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Liste.grp"), NumberedGroups(3));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    QAbstractItemModel* model = w->F1BookGROUP->model();

    // Ctrl+digits and Ctrl+comma type the quantity of the current row.
    w->SetCurrentRow(0);
    w->F1BookGROUP->setFocus();
    // The comma key enters the user's decimal separator, whatever that is: with a point set, the
    // four keys give "12.5".
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_Comma, Qt::Key_5})
        QTest::keyClick(w->F1BookGROUP, key, Qt::ControlModifier);
    EXPECT_EQ(w->List().row(0).quantity, QStringLiteral("12") + startup::G().DecimalSeparator + QStringLiteral("5"));
    // Leaving the row and coming back ends the number being typed. Without this the next digit
    // would be added to it instead of starting again at "3".
    w->SetCurrentRow(1);
    w->SetCurrentRow(0);
    QTest::keyClick(w->F1BookGROUP, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(w->List().row(0).quantity, "3");
    // Backspace removes the mark together with its quantity. Return then toggles: the first press
    // marks the row with quantity 1, the second clears it.
    QTest::keyClick(w->F1BookGROUP, Qt::Key_Backspace);
    EXPECT_EQ(w->List().markedCount(), 0);
    QTest::keyClick(w->F1BookGROUP, Qt::Key_Return);
    EXPECT_EQ(w->List().row(0).quantity, "1");
    QTest::keyClick(w->F1BookGROUP, Qt::Key_Return);
    EXPECT_EQ(w->List().markedCount(), 0);

    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    const int first = w->List().findIndex(1001);
    // "GROUPE 02" already exists and the comparison ignores case, so the new name is refused and
    // the old one stays.
    testsupport::Ui().expectBox(Text(6522));
    model->setData(model->index(first, NameColumn), QStringLiteral("groupe 02"));
    EXPECT_EQ(w->List().row(first).group.name, "GROUPE 01");
    testsupport::Ui().expectBox(Text(5570));
    model->setData(model->index(first, PriceColumn), QStringLiteral("abc"));
    model->setData(model->index(first, PriceColumn), Local(QStringLiteral("12.5")));
    // Outer spaces are trimmed and double quotes become single ones, as for descriptions in a
    // composition.
    model->setData(model->index(first, NameColumn), QStringLiteral("  TABLEAU \"A\" "));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // Reads the table without changing row or leaving edit mode, so it shows that accepted list
    // entries are written at once.
    dao::RowReader read = w->Base().ReadRows(
        QStringLiteral("SELECT GroupName, GroupSellingPrice FROM Groups WHERE MasterGroupIndex = 1001"));
    ASSERT_TRUE(read.Next());
    EXPECT_EQ(read.Value(0).toString(), "TABLEAU 'A'");
    EXPECT_EQ(read.Value(1).toDouble(), 12.5);
}

TEST_F(Composition, MarkedGroupsDroppedArriveInMarkingOrderAndAreSaved)
{
    const QString target = MakeGroupBase(3, QStringLiteral("Cible.grp"), NumberedGroups(1));
    AddCompositionRows(target, 1001, 5);
    const QString source = MakeGroupBase(4, QStringLiteral("Fittings.GRP"), NumberedGroups(3));
    ListGroupMatrix* w = Open(target);
    ASSERT_TRUE(w);
    // The directory number given to Open matches the one the base was made under, 4 here against 3
    // for the target.
    ListGroupMatrix* from = Open(source, 4);
    ASSERT_TRUE(from);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    w->SetCurrentRow(0);
    QTest::qWait(300);
    // Marked B, A, C; C's quantity ends with the decimal separator.
    from->ToggleListRowMark(from->List().findIndex(1002));
    from->ToggleListRowMark(from->List().findIndex(1001));
    const int c = from->List().findIndex(1003);
    from->SetCurrentRow(c);
    from->F1BookGROUP->setFocus();
    // Typing a quantity also marks the row, which makes C the third mark. Its text is "2" plus the
    // separator and must still be stored as 2.
    QTest::keyClick(from->F1BookGROUP, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(from->F1BookGROUP, Qt::Key_Comma, Qt::ControlModifier);
    // Row 3 is emptied: it goes with the drop.
    for (int col = DescriptionCol; col <= BaseFileCol; ++col)
        w->Composition->Rows().setText(3, col, QString());

    // Dropped after row 4, the groups land between ARTICLE 4 and ARTICLE 5. The emptied row 3 is
    // left out, so 5 - 1 + 3 gives the seven rows expected below.
    Drop(*w, {startup::DragSourceKind::GroupList, from->MyID}, 4);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDescription")),
              QStringList({"ARTICLE 1", "ARTICLE 2", "ARTICLE 4", "GROUPE 02", "GROUPE 01", "GROUPE 03", "ARTICLE 5"}));
    // Positions 3 to 5 are the dropped groups: B and A carry the default quantity 1, C the typed
    // 2.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleQuantity")).mid(3, 3), QStringList({"1", "1", "2"}));
    // A dropped row records the file and directory of the base it comes from, not those of the
    // target.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDatabase")).value(3), "Fittings.GRP");
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticlePath")).value(3), "4");
    // A successful drop clears the marks and quantities in the source window, so a second drop
    // can't repeat them unnoticed.
    EXPECT_EQ(from->List().markedCount(), 0);
    EXPECT_EQ(from->List().row(c).quantity, QString());
}

TEST_F(Composition, GroupsDroppedOnAWindowOutOfEditModeAreRefused)
{
    const QString target = MakeGroupBase(3, QStringLiteral("Lecture.grp"), NumberedGroups(1));
    const QString source = MakeGroupBase(4, QStringLiteral("Source.grp"), NumberedGroups(1));
    ListGroupMatrix* w = Open(target);
    ListGroupMatrix* from = Open(source, 4);
    ASSERT_TRUE(w && from);
    from->ToggleListRowMark(0);
    testsupport::Ui().expectBox(Text(5314));
    // Calls the insertion directly instead of sending drag events, so the refusal is shown to come
    // from this method. The target never enters edit mode, and its group must stay empty.
    from->InsertGroupInGroup(w->MyID, 0);
    EXPECT_TRUE(Stored(*w, 1001, QStringLiteral("ArticleOrder")).isEmpty());
}

} // namespace

namespace {

TEST_F(Composition, ArticlesDraggedFromAnArticleWindowLandAfterThePointedRowAndAreSaved)
{
    const QString catalogue =
        articletest::MakeArticleBase(3, QStringLiteral("Catalogue.trb"), articletest::NumberedArticles(5));
    // QPointer turns null if the window is destroyed, so the check below can't pass on a dangling
    // pointer.
    QPointer<articles::ListArtMatrix> articlesWindow = articletest::OpenWindow(catalogue, 3);
    ASSERT_TRUE(articlesWindow);
    articlesWindow->ToggleRowSelection(2);
    articlesWindow->ToggleRowSelection(4);
    const QString path = MakeGroupBase(5, QStringLiteral("Montage.grp"), NumberedGroups(1));
    AddCompositionRows(path, 1001, 3);
    ListGroupMatrix* w = Open(path, 5);
    ASSERT_TRUE(w);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    QTest::qWait(300);

    // The drop after row 1 puts the two selected articles between A1 and A2, making 3 + 2 = 5
    // rows.
    Drop(*w, {startup::DragSourceKind::ArticleSheet, articlesWindow->MyID}, 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    const QStringList references = Stored(*w, 1001, QStringLiteral("ArticleReference"));
    ASSERT_EQ(references.size(), 5);
    EXPECT_EQ(references[0], "A1");
    EXPECT_TRUE(references[1].startsWith(QLatin1String("ART")));
    EXPECT_TRUE(references[2].startsWith(QLatin1String("ART")));
    EXPECT_EQ(references.mid(3), QStringList({"A2", "A3"}));
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDatabase")).value(1), "Catalogue.trb");
    // Directory 3 is that of the article base; the group's own base is in directory 5.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticlePath")).value(1), "3");
    // The rows after the insertion point are renumbered, so the order stays 1 to 5 without gaps or
    // duplicates.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleOrder")), QStringList({"1", "2", "3", "4", "5"}));
    // The drop has already saved the rows, so nothing is left to write on leaving the group.
    EXPECT_FALSE(w->Composition->BooklWasChanged);
    articlesWindow->close();
}

TEST_F(Composition, PastedFormulasLoseTheOtherWorkbookPrefix)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Colle.grp"), NumberedGroups(1));
    AddCompositionRows(path, 1001, 2);
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    QTest::qWait(300);
    sheet::Workbook other;
    // Arguments are row, column, value: this puts 4 in B1, which the formula in A1 refers to.
    other.sheet(1).setNumber(1, 2, 4);
    other.sheet(1).setFormula(1, 1, QStringLiteral("=B1*2"));
    sheet::EditCopy(other.sheet(1), sheet::Range::cell(1, 1));
    sheet::ClipData clip = sheet::ClipboardData();
    // Puts a workbook prefix in front of the copied reference by hand, giving the clipboard the
    // form a formula from another workbook takes.
    clip.cells.front().formula = QStringLiteral("[F1Book1]B1*2");
    sheet::ReplaceClipboard(clip);
    // The selection decides where the paste tool writes.
    w->Composition->Rows().setSelection(sheet::Range::cell(2, QuantityCol));
    ASSERT_TRUE(Click(*w, "ID_Coller"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The prefix is dropped and the relative reference follows the move from row 1 to row 2, so B1
    // becomes B2.
    EXPECT_EQ(w->Composition->Rows().formula(2, QuantityCol), "B2*2");
    // Unlike a drop, a paste leaves the composition marked as changed, to be saved later.
    EXPECT_TRUE(w->Composition->BooklWasChanged);
}

} // namespace
