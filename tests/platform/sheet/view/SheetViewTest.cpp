/*
 * Drives a SheetView through synthetic keys, mouse presses, drags and input method events, and
 * checks three things: the signals it raises and their order, what ends up in the sheet, and the
 * pixels it paints. The fixture shows the view and writes its signals into a text log, which tests
 * empty with take() before the step they look at. Painting tests grab the view into an image and
 * compare it with lines or texts drawn by a plain QPainter, or count pixels of a known colour.
 * Positions come from the view's layout in viewport pixels, whereas the signals and the geometry
 * calls speak twips, 15 to a pixel.
 */
#include "../SheetTestSupport.h"
#include "TestSupport.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/view/SheetViewPainter.h"
#include "platform/ui/KeyCodes.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <functional>

using namespace sheet;

// Lets a failed comparison show the text itself, in quotes so that leading or trailing spaces and
// empty texts can be seen.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The corners are cell positions with fractions, not pixels: 1.1 to 2.9 starts and ends inside a
// cell. The object belongs to no sheet until it is passed to addObject.
DrawingObject Object(DrawingObject::Kind kind, const QString& text, double x1, double y1, double x2, double y2)
{
    DrawingObject o;
    o.kind = kind;
    o.text = text;
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
    return o;
}

// A view of 800 x 500 pixels, shown offscreen, with every event written down as text.
class SheetViewTest : public ::testing::Test {
protected:
    // Recording starts last, so that signals raised directly by resizing, showing or focusing the
    // view stay out of the log.
    void SetUp() override
    {
        view.resize(800, 500);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        record();
    }

    // Signals that pass their arguments by reference are logged without changing them. Because
    // these handlers are connected first, they run before those a test adds, and the log holds the
    // key or text as it was before such a handler altered it.
    void record()
    {
        connect(&SheetView::SelChange, [this] { log << QStringLiteral("SelChange"); });
        connect(&SheetView::StartEdit, [this](QString& text, int&) { log << QStringLiteral("StartEdit ") + text; });
        connect(&SheetView::EndEdit, [this](QString& text, int&) { log << QStringLiteral("EndEdit ") + text; });
        connect(&SheetView::CancelEdit, [this] { log << QStringLiteral("CancelEdit"); });
        connect(&SheetView::KeyDown,
                [this](int& key, int& shift) { log << QStringLiteral("KeyDown %1 %2").arg(key).arg(shift); });
        connect(&SheetView::KeyPress, [this](int& ch) { log << QStringLiteral("KeyPress %1").arg(ch); });
        connect(&SheetView::KeyUp,
                [this](int& key, int& shift) { log << QStringLiteral("KeyUp %1 %2").arg(key).arg(shift); });
        connect(&SheetView::Click, [this](int r, int c) { log << QStringLiteral("Click %1 %2").arg(r).arg(c); });
        connect(&SheetView::DblClick, [this](int r, int c) { log << QStringLiteral("DblClick %1 %2").arg(r).arg(c); });
        connect(&SheetView::MouseDown, [this](int b, int s, int x, int y) {
            log << QStringLiteral("MouseDown %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
        });
        connect(&SheetView::MouseUp, [this](int b, int s, int x, int y) {
            log << QStringLiteral("MouseUp %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
        });
        connect(&SheetView::TopLeftChanged, [this] { log << QStringLiteral("TopLeftChanged"); });
        connect(&SheetView::DragOver, [this](QObject*, int x, int y, int state) {
            log << QStringLiteral("DragOver %1 %2 %3").arg(x).arg(y).arg(state);
        });
        connect(&SheetView::DragDrop,
                [this](QObject*, int x, int y) { log << QStringLiteral("DragDrop %1 %2").arg(x).arg(y); });
        connect(&SheetView::RecalcDone, [this] { log << QStringLiteral("RecalcDone"); });
        connect(&SheetView::Modified, [this] { log << QStringLiteral("Modified"); });
        connect(&SheetView::ObjClick,
                [this](const QString& name, int id) { log << QStringLiteral("ObjClick %1 %2").arg(name).arg(id); });
        connect(&SheetView::ObjLostFocus,
                [this](const QString& name, int id) { log << QStringLiteral("ObjLostFocus %1 %2").arg(name).arg(id); });
    }

    template <class Signal, class Handler> void connect(Signal signal, Handler handler)
    {
        // The view is also the context object, so the connection ends with it. Sender and receiver
        // share a thread, so the handler runs at once inside the signal, which is what lets it
        // change a key, text or cancel argument that the view reads back afterwards.
        QObject::connect(&view, signal, &view, handler);
    }

    Sheet& s() { return view.sheet(); }
    // Centre of a cell in the viewport's pixels.
    QPoint centre(int row, int col) { return view.layout().cellRect(row, col, row, col).center(); }
    void click(const QPoint& pos, Qt::KeyboardModifiers modifiers = {})
    {
        // Mouse events go to the viewport, whose pixels centre() uses; key events in the tests go
        // to the view itself.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, pos);
    }
    // Returns the events since the last call and empties the log. Tests also call it just to drop
    // what their preparation raised, so that a comparison of the whole list covers the step under
    // test.
    QStringList take()
    {
        QStringList events = log;
        log.clear();
        return events;
    }

    SheetView view;
    QStringList log;
};

TEST_F(SheetViewTest, TypedEntryRaisesTheEventsInOrderAndIsStored)
{
    s().setFormula(1, 2, QStringLiteral("A1*2"));
    // Recalculation is reported from the event loop, not from inside setFormula. Running the loop
    // here brings out the RecalcDone of the preparation, so that take() can drop it.
    QCoreApplication::processEvents();
    take();

    QTest::keyClicks(&view, QStringLiteral("12"));
    EXPECT_TRUE(view.isEditing());
    EXPECT_EQ(view.editText(), QStringLiteral("12"));
    QTest::keyClick(&view, Qt::Key_Return);
    QCoreApplication::processEvents();

    // The first character starts the edit between its KeyPress and KeyUp; the second joins the
    // edit without another StartEdit. Enter, code 13, gives EndEdit before the value is stored and
    // the selection moves, and RecalcDone follows from the event loop after KeyUp. B1 then holds
    // 12 * 2 = 24.
    EXPECT_EQ(take(), QStringList({"KeyDown 49 0", "KeyPress 49", "StartEdit 1", "KeyUp 49 0", "KeyDown 50 0",
                                   "KeyPress 50", "KeyUp 50 0", "KeyDown 13 0", "EndEdit 12", "Modified", "SelChange",
                                   "KeyUp 13 0", "RecalcDone"}));
    EXPECT_TRUE(SameValue(s().value(1, 1), N(12)));
    EXPECT_TRUE(SameValue(s().value(1, 2), N(24)));
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(view.Row(), 2);

    // Shift+Tab and arrows navigate; F2 edits the content with the arrows inside the text
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(view.editText(), QStringLiteral("12"));
    // Left moves the caret from the end of "12" to between the digits, so typing 5 makes 152. Had
    // the arrow ended the edit, as it may for a typed entry, the cell would have kept 12.
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClicks(&view, QStringLiteral("5"));
    EXPECT_TRUE(view.isEditing());
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_TRUE(SameValue(s().value(1, 1), N(152)));
    EXPECT_EQ(view.Col(), 2);
    QTest::keyClick(&view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view.Col(), 1);
    // a key the editor has no use for stays with the edit; Escape abandons it
    QTest::keyClicks(&view, QStringLiteral("9"));
    take();
    QTest::keyClick(&view, Qt::Key_F4);
    // 115 is the code of F4. The key is reported, yet neither EndEdit nor CancelEdit appears.
    EXPECT_EQ(take(), QStringList({"KeyDown 115 0", "KeyUp 115 0"}));
    EXPECT_TRUE(view.isEditing());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(take().contains(QStringLiteral("CancelEdit")));
    EXPECT_TRUE(SameValue(s().value(1, 1), N(152)));
    // a character composed by an input method starts an edit like a key
    QInputMethodEvent composed;
    // A committed text arrives without key events, so the log has KeyPress 233, the code of é, and
    // StartEdit but no KeyDown or KeyUp.
    composed.setCommitString(QStringLiteral("é"));
    QCoreApplication::sendEvent(&view, &composed);
    EXPECT_EQ(view.editText(), QStringLiteral("é"));
    EXPECT_EQ(take(), QStringList({QStringLiteral("KeyPress %1").arg(QChar(u'é').unicode()), "StartEdit é"}));
}

TEST_F(SheetViewTest, MultiLineEntryTypesLineBreaksWithAltEnterOnlyWhileOn)
{
    // Off, Alt+Enter ends the edit like Enter.
    QTest::keyClicks(&view, QStringLiteral("ab"));
    QTest::keyClick(&view, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(s().text(1, 1), QStringLiteral("ab"));

    view.setMultiLineEntry(true);
    // Ending the first edit moved the selection down, so the row is set back to 1 for the new
    // entry to replace "ab".
    view.setRow(1);
    QTest::keyClicks(&view, QStringLiteral("long"));
    QTest::keyClick(&view, Qt::Key_Return, Qt::AltModifier);
    // These keys land in the same edit, after the line break; had Alt+Enter ended the edit, they
    // would have started one in the next row.
    QTest::keyClicks(&view, QStringLiteral("text"));
    EXPECT_TRUE(view.isEditing());
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(s().text(1, 1), QStringLiteral("long\ntext"));
    EXPECT_EQ(view.Row(), 2);
    // a cell's line breaks survive an edit of its content
    view.setRow(1);
    QTest::keyClick(&view, Qt::Key_F2);
    // F2 leaves the caret at the end of the whole text, so the s joins the second line.
    QTest::keyClicks(&view, QStringLiteral("s"));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(s().text(1, 1), QStringLiteral("long\ntexts"));
}

TEST_F(SheetViewTest, HandlersChangeKeysCharactersAndEditTexts)
{
    // Enter becomes Right; the X key is consumed; "a" types "b"
    connect(&SheetView::KeyDown, [](int& key, int&) {
        // The changed code decides what happens to the edit as well: Enter stores the 7, then
        // moves right to B1 instead of down to A2. Setting the key to 0 drops it before a
        // character comes of it.
        if (key == ui::vbKeyReturn)
            key = ui::vbKeyRight;
        else if (key == 'X')
            key = 0;
    });
    connect(&SheetView::KeyPress, [](int& ch) {
        if (ch == 'a')
            ch = 'b';
    });
    // row 3 refuses edits; row 4 starts with "Z"; "no" is refused; "up" is stored upper-case
    connect(&SheetView::StartEdit, [this](QString& text, int& cancel) {
        // A nonzero cancel refuses the edit. The row is read when the signal comes, so the test
        // picks a rule simply by moving the selection before it types.
        if (view.Row() == 3)
            cancel = -1;
        if (view.Row() == 4)
            text = QStringLiteral("Z");
    });
    connect(&SheetView::EndEdit, [](QString& text, int& cancel) {
        // Refusing here keeps the edit open with its text, unlike refusing in StartEdit, where no
        // edit comes about. Changing the text replaces what is stored.
        if (text == QLatin1String("no"))
            cancel = -1;
        else if (text == QLatin1String("up"))
            text = QStringLiteral("UP");
    });

    QTest::keyClicks(&view, QStringLiteral("7"));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(SameValue(s().value(1, 1), N(7)));
    EXPECT_EQ(view.Row(), 1);
    EXPECT_EQ(view.Col(), 2);

    take();
    QTest::keyClick(&view, Qt::Key_X);
    // 88 is the code of the X key whether or not Shift is held. The log still shows it because the
    // recording handler ran before the one that set it to 0.
    EXPECT_EQ(take(), QStringList({"KeyDown 88 0", "KeyUp 88 0"})); // no KeyPress, no edit
    EXPECT_FALSE(view.isEditing());

    QTest::keyClicks(&view, QStringLiteral("a"));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(s().text(1, 2), QStringLiteral("b"));

    view.setRow(3);
    QTest::keyClicks(&view, QStringLiteral("q"));
    EXPECT_FALSE(view.isEditing());
    EXPECT_TRUE(s().value(3, 2).isEmpty());

    view.setRow(4);
    QTest::keyClicks(&view, QStringLiteral("q"));
    // The handler's text takes the place of the typed q; it is not put in front of it.
    EXPECT_EQ(view.editText(), QStringLiteral("Z"));
    view.abandonEdit();

    view.setRow(5);
    QTest::keyClicks(&view, QStringLiteral("no"));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_TRUE(view.isEditing());
    EXPECT_TRUE(s().value(5, 2).isEmpty());
    take();
    // Abandoning does not ask EndEdit, so the handler that refuses "no" cannot hold the edit open.
    // CancelEdit alone is raised and the cell stays empty.
    view.abandonEdit();
    EXPECT_EQ(take(), QStringList({"CancelEdit"}));
    EXPECT_TRUE(s().value(5, 2).isEmpty());

    QTest::keyClicks(&view, QStringLiteral("up"));
    // Ends the edit from code instead of by a key; EndEdit still runs, which is why "up" is stored
    // as "UP".
    EXPECT_TRUE(view.finishEdit());
    EXPECT_EQ(s().text(5, 2), QStringLiteral("UP"));
}

TEST_F(SheetViewTest, LockedCellsRefuseEditsWhileProtectionIsOn)
{
    s().setText(1, 1, QStringLiteral("kept"));
    // Cells are locked unless their format says otherwise, so A1 needs no setup while B1 is
    // unlocked by hand. The lock has no effect until protection is turned on.
    s().modifyFormat(Range::cell(1, 2), [](CellFormat& f) { f.locked = false; });
    view.setEnableProtection(true);
    take();

    QTest::keyClicks(&view, QStringLiteral("x"));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(s().text(1, 1), QStringLiteral("kept"));
    EXPECT_FALSE(take().contains(QStringLiteral("StartEdit x")));
    // One beep for the x and one for Delete. This is a total and not a difference, so it holds as
    // long as nothing has beeped earlier on the same Ui().
    EXPECT_EQ(testsupport::Ui().beeps(), 2);

    view.setCol(2);
    QTest::keyClicks(&view, QStringLiteral("x"));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(s().text(1, 2), QStringLiteral("x"));

    // without protection the locked cell takes entries, and Delete clears it
    view.setEnableProtection(false);
    view.setSelection(QStringLiteral("A1"));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_TRUE(s().value(1, 1).isEmpty());
}

TEST_F(SheetViewTest, NumberCellsTakeNumbersInTheWorkbooksFormAndRefuseText)
{
    struct Case {
        char decimal;
        const char* typed;
        // NaN serves as the mark because no entry in the table stores it. It must be tested with
        // std::isnan, since NaN compares unequal even to itself.
        double stored; // NaN: refused
        const char* shown;
    };
    const double refused = std::nan("");
    // With a comma as the decimal sign, 1508.34 is typed with a space between the groups and shown
    // with a no-break one. With a point, the comma groups thousands: "1,508.34" is taken, but
    // "2,5" is no proper grouping and is refused instead of becoming 25. A leading apostrophe does
    // not get text into a number cell either.
    const Case cases[] = {
        {',', "2,5", 2.5, "2,50"},
        {',', "1 508,34", 1508.34, "1\u00A0508,34"},
        {',', "-3", -3, "-3,00"},
        {',', "12abc", refused, ""},
        {',', "'12", refused, ""},
        {'.', "2.5", 2.5, "2.50"},
        {'.', "1,508.34", 1508.34, "1,508.34"},
        {'.', "2,5", refused, ""},
        {'.', "12abc", refused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set before the typing, since the same characters read differently under each separator:
        // "2,5" is 2.5 in the first row of the table and refused in the eighth.
        view.workbook().setDecimalSeparator(QLatin1Char(c.decimal));
        s().setNumberFormat(Range::cols(1, 1), QStringLiteral("#,##0.00"));
        // Puts back a known value on each pass, so that a refused entry can be told from a stored
        // one: A1 must still be 7 and B1 must still be 14.
        s().setNumber(1, 1, 7);
        s().setFormula(1, 2, QStringLiteral("A1*2"));
        view.setSelection(QStringLiteral("A1"));
        // The counter runs on through the loop, so a refusal is measured as one more than at this
        // point.
        const int beeps = testsupport::Ui().beeps();

        QTest::keyClicks(&view, QString::fromUtf8(c.typed));
        QTest::keyClick(&view, Qt::Key_Return);
        if (std::isnan(c.stored)) {
            // The edit goes on with the text; the cell and what it feeds are unchanged.
            EXPECT_TRUE(view.isEditing());
            EXPECT_EQ(view.editText(), QString::fromUtf8(c.typed));
            EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
            // A refused entry leaves the edit open, and the next pass would type into it if it
            // were not closed here.
            view.abandonEdit();
            EXPECT_TRUE(SameValue(s().value(1, 1), N(7)));
            EXPECT_TRUE(SameValue(s().value(1, 2), N(14)));
        } else {
            EXPECT_FALSE(view.isEditing());
            EXPECT_TRUE(SameValue(s().value(1, 1), N(c.stored)));
            EXPECT_TRUE(SameValue(s().value(1, 2), N(c.stored * 2)));
            EXPECT_EQ(s().text(1, 1), QString::fromUtf8(c.shown));
        }
    }
    // The keypad's decimal key types the workbook's separator, at the start of an edit or within it.
    for (const char decimal : {',', '.'}) {
        view.workbook().setDecimalSeparator(QLatin1Char(decimal));
        // With nothing typed before it, the decimal key has to start the edit itself, and ",5"
        // gives 0.5; after a 2 it joins the edit, and "2,5" gives 2.5. The key sent is a period
        // both times, so the comma can come from the workbook alone.
        for (const char* before : {"", "2"}) {
            view.setSelection(QStringLiteral("A1"));
            QTest::keyClicks(&view, QString::fromLatin1(before));
            QTest::keyClick(&view, Qt::Key_Period, Qt::KeypadModifier);
            QTest::keyClicks(&view, QStringLiteral("5"));
            EXPECT_EQ(view.editText(), QString::fromLatin1(before) + QLatin1Char(decimal) + QLatin1Char('5'));
            QTest::keyClick(&view, Qt::Key_Return);
            EXPECT_TRUE(SameValue(s().value(1, 1), N(before[0] ? 2.5 : 0.5)));
        }
    }
    // A cell without a number format, or with a text section, still takes text.
    s().setNumberFormat(Range::cell(2, 1), QStringLiteral("0;-0;;@"));
    // C1 lies outside the formatted first column. A2 lies inside it, but its own format has a
    // fourth section, @, which is the one for text.
    for (const QString& cell : {QStringLiteral("C1"), QStringLiteral("A2")}) {
        view.setSelection(cell);
        QTest::keyClicks(&view, QStringLiteral("12abc"));
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_FALSE(view.isEditing());
    }
    EXPECT_TRUE(SameValue(s().value(1, 3), T("12abc")));
    EXPECT_TRUE(SameValue(s().value(2, 1), T("12abc")));
}

TEST_F(SheetViewTest, MouseSelectsCellsRowsAndColumnsAndReportsTwips)
{
    view.setShowEditBar(true);
    // The edit bar pushes the viewport down inside the view. Its height must be above 0 for the
    // added offset to be put to the test.
    const int bar = view.viewport()->geometry().top();
    ASSERT_GT(bar, 0);
    take();

    const QPoint c3 = centre(3, 3);
    click(c3);
    // Twips are counted from the top of the view, bar included, while centre() counts from the
    // viewport; hence the bar is added to y and not to x. A pixel is 15 twips, as 1440 to the inch
    // over 96 pixels gives.
    const int x = c3.x() * 15, y = (c3.y() + bar) * 15;
    EXPECT_EQ(take(), QStringList({QStringLiteral("MouseDown 1 0 %1 %2").arg(x).arg(y), "SelChange",
                                   QStringLiteral("MouseUp 1 0 %1 %2").arg(x).arg(y), "Click 3 3"}));
    int left, top, width, height;
    view.RangeToTwips(3, 3, 3, 3, left, top, width, height);
    EXPECT_TRUE(x > left && x < left + width && y > top && y < top + height);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 255);
    int row, col;
    view.TwipsToRC(x, y, row, col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 3);
    // Two pixels below the bar is still inside the column headings, which count as row 0.
    view.TwipsToRC(x, (bar + 2) * 15, row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(view.editBar()->text(), QString());

    // moves report twips too; pointer 99 shows the mouse icon
    QPoint moved;
    connect(&SheetView::MouseMove, [&](int, int, int mx, int my) { moved = QPoint(mx, my); });
    // Built by hand with no button held, so that it is a plain move and cannot be taken for a drag
    // that extends the selection.
    QMouseEvent move(QEvent::MouseMove, QPointF(c3), QPointF(view.viewport()->mapToGlobal(c3)), Qt::NoButton,
                     Qt::NoButton, {});
    QCoreApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(moved, QPoint(x, y));
    view.setMouseIcon(QCursor(Qt::PointingHandCursor));
    view.setMousePointer(SheetView::CustomPointer);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);

    // The anchor is C3 from the click at the start, so Shift extends the block from there to D5. A
    // click on a heading then starts afresh, and Ctrl adds a second range to B2.
    click(centre(5, 4), Qt::ShiftModifier);
    EXPECT_EQ(view.Selection(), QStringLiteral("C3:D5"));
    click(QPoint(centre(1, 4).x(), 5)); // column heading
    EXPECT_EQ(view.Selection(), QStringLiteral("D:D"));
    click(QPoint(5, centre(6, 1).y())); // row heading
    EXPECT_EQ(view.Selection(), QStringLiteral("6:6"));
    click(centre(2, 2));
    click(centre(4, 3), Qt::ControlModifier);
    EXPECT_EQ(view.Selection(), QStringLiteral("B2,C4"));
    // a drag selects a block
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre(2, 1));
    QTest::mouseMove(view.viewport(), centre(4, 2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre(4, 2));
    EXPECT_EQ(view.Selection(), QStringLiteral("A2:B4"));
}

TEST_F(SheetViewTest, HeadingEdgesResizeColumnsAndRowsWhenAllowed)
{
    const ViewLayout& l = view.layout();
    // The last pixel of column B, where the heading can be grabbed. The default width is 64
    // pixels, so a drag of 30 makes 94, or 1410 twips.
    const int edge = l.colLeft(2) + l.colSize(2) - 1;
    const auto dragEdge = [&](QPoint from, QPoint to) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view.viewport(), to);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    };
    take();
    dragEdge(QPoint(edge, 5), QPoint(edge + 30, 5));
    EXPECT_EQ(s().colWidth(2), (64 + 30) * 15);
    EXPECT_TRUE(take().contains(QStringLiteral("Modified")));

    // Rows work the same way: 17 pixels and a drag of 10 make 27, or 405 twips.
    const int rowEdge = l.rowTop(3) + l.rowSize(3) - 1;
    dragEdge(QPoint(5, rowEdge), QPoint(5, rowEdge + 10));
    EXPECT_EQ(s().rowHeight(3), (17 + 10) * 15);

    view.setAllowResize(false);
    // Measured again because column B is now 94 pixels wide. At the old place the drag would miss
    // the edge, and the width would stay the same whatever the setting.
    const int edge2 = view.layout().colLeft(2) + view.layout().colSize(2) - 1;
    dragEdge(QPoint(edge2, 5), QPoint(edge2 + 30, 5));
    EXPECT_EQ(s().colWidth(2), (64 + 30) * 15);
}

TEST_F(SheetViewTest, GeometryFollowsFrozenPanesHiddenColumnsAndZoom)
{
    EXPECT_EQ(view.Width(), 800 * 15);
    EXPECT_EQ(view.Height(), 500 * 15);
    EXPECT_EQ(view.HdrHeight(), 255);
    EXPECT_GT(view.HdrWidth(), 0);

    // Row 1 and column A stay in place while the rest scrolls. With column C hidden and the
    // scrolled part starting at E50, a point just past the headings and one just past the first
    // cell fall on cells far apart.
    s().setFrozen(1, 1);
    s().setColHidden(3, 3, true);
    s().setTopLeft(50, 5);
    const int hw = view.layout().headerWidth(), hh = view.layout().headerHeight();
    // Takes pixels, asks in twips and returns the pair of row and column, so that a place can be
    // compared in one expectation. Row or column 0 stands for a heading.
    const auto rcAt = [&](int px, int py) {
        int row, col;
        view.TwipsToRC(px * 15, py * 15, row, col);
        return std::pair(row, col);
    };
    EXPECT_EQ(rcAt(hw + 10, hh + 5), std::pair(1, 1));
    EXPECT_EQ(rcAt(hw + 64 + 10, hh + 17 + 5), std::pair(50, 5));
    EXPECT_EQ(rcAt(5, hh + 5), std::pair(1, 0));
    // column 3 hidden: scrolled back to the left, column 4 follows column 2
    s().setTopLeft(2, 2);
    // Columns A and B take 64 pixels each and C takes none, so 128 pixels past the row headings
    // begins column D.
    EXPECT_EQ(rcAt(hw + 64 * 2 + 10, hh + 5).second, 4);
    int x, y, w, h;
    view.RangeToTwips(2, 4, 2, 4, x, y, w, h);
    EXPECT_EQ(x, (hw + 128) * 15);

    take();
    view.setViewScale(200);
    view.RangeToTwips(2, 4, 2, 4, x, y, w, h);
    // Cells double at 200 percent, to 1920 by 510 twips, whereas the column headings keep their
    // height of 255.
    EXPECT_EQ(w, 960 * 2);
    EXPECT_EQ(h, 255 * 2);
    EXPECT_EQ(view.HdrHeight(), 255);
    EXPECT_EQ(view.ViewScale(), 200);
    EXPECT_TRUE(take().isEmpty()); // the zoom leaves the top-left cell where it was
}

TEST_F(SheetViewTest, SixtyFiveThousandRowsNavigateAndScroll)
{
    for (int r = 1; r <= 65536; ++r)
        s().setNumber(r, 1, r);
    take();
    // Ctrl+Down runs to the end of the filled block, here the last of the 65536 rows. Ctrl is a
    // key of its own, so code 17 is reported around code 40.
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view.Row(), 65536);
    EXPECT_EQ(take(),
              QStringList({"KeyDown 17 2", "KeyDown 40 2", "SelChange", "TopLeftChanged", "KeyUp 40 2", "KeyUp 17 0"}));
    int x, y, w, h;
    view.RangeToTwips(65536, 1, 65536, 1, x, y, w, h);
    EXPECT_GT(y, 0);
    // The target row must be visible in full at the bottom; a row cut off by the edge would end
    // below the view's height.
    EXPECT_LE(y + h, view.Height());
    EXPECT_GE(view.verticalScrollBar()->maximum(), 65536);

    QTest::keyClick(&view, Qt::Key_PageUp);
    // The view is 500 pixels high and a row takes 17, so a page up moves by more than twenty rows.
    EXPECT_LT(view.TopRow(), 65536 - 20);
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(view.Row(), 1);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
    // The cells to the right of A1 are empty, so the jump finds nothing to stop at and goes to the
    // last column.
    EXPECT_EQ(view.Col(), MaxCols);
    // The bar's value is the number of the top row. The view and the sheet must both report it,
    // since the sheet holds the scroll position too.
    view.verticalScrollBar()->setValue(30000);
    EXPECT_EQ(view.TopRow(), 30000);
    EXPECT_EQ(s().topRow(), 30000);
    // Grabbing makes the view paint in the middle of the sheet, far from the first row.
    EXPECT_FALSE(view.grab().isNull());
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.TopRow(), 1);
}

TEST_F(SheetViewTest, DoubleClickEditsTheCellAndDropsReportTheirPlace)
{
    s().setText(2, 2, QStringLiteral("hello"));
    take();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(2, 2));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre(2, 2));
    // The release that follows a double click must not count as a second Click on the cell, which
    // the event count below verifies.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre(2, 2));
    EXPECT_TRUE(view.isEditing());
    EXPECT_EQ(view.editText(), QStringLiteral("hello"));
    const QStringList events = take();
    const auto dbl = events.indexOf(QStringLiteral("DblClick 2 2"));
    ASSERT_GE(dbl, 0);
    // The edit starts straight from the double click, with no signal between the two. The
    // assertion before this keeps an index of -1 from being taken for a place in the list.
    EXPECT_EQ(events.indexOf(QStringLiteral("StartEdit hello")), dbl + 1);
    EXPECT_EQ(events.count(QStringLiteral("Click 2 2")), 1); // the first click only
    view.abandonEdit();

    take();
    QMimeData data;
    data.setText(QStringLiteral("article"));
    const QPoint at = centre(4, 3);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    // A drop needs the events that come before it: entering is reported as DragOver with state 0,
    // moving as DragOver with state 2, and the drop itself carries no state. The places are in
    // twips, and no bar height is added because this test shows no edit bar.
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent over(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &over);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &drop);
    const QString twips = QStringLiteral("%1 %2").arg(at.x() * 15).arg(at.y() * 15);
    EXPECT_EQ(take(), QStringList({"DragOver " + twips + " 0", "DragOver " + twips + " 2", "DragDrop " + twips}));
    EXPECT_TRUE(drop.isAccepted());
}

TEST_F(SheetViewTest, DrawingObjectsAreClickedAndLeft)
{
    // The box spans parts of several cells and covers the centre of B2, where the click goes. The
    // id returned is also the number in its name, so a single arg() fills both places in the
    // expected texts.
    const int id = s().addObject(Object(DrawingObject::Kind::CheckBox, QStringLiteral("Option"), 1.1, 1.1, 2.9, 2.9));
    take();
    click(centre(2, 2));
    // The object takes the press: ObjClick and the change of its tick come before MouseUp, and
    // there is no SelChange. Click still names the cell beneath the object.
    EXPECT_EQ(take(),
              QStringList({QStringLiteral("MouseDown 1 0 %1 %2").arg(centre(2, 2).x() * 15).arg(centre(2, 2).y() * 15),
                           QStringLiteral("ObjClick Check Box %1 %1").arg(id), "Modified",
                           QStringLiteral("MouseUp 1 0 %1 %2").arg(centre(2, 2).x() * 15).arg(centre(2, 2).y() * 15),
                           "Click 2 2"}));
    EXPECT_EQ(s().object(id)->checked, 1);
    // While the object has the focus, no cell range is selected; clicking F6 takes the focus away
    // and selects that cell.
    EXPECT_TRUE(view.Selection().isEmpty());
    click(centre(6, 6));
    EXPECT_TRUE(take().contains(QStringLiteral("ObjLostFocus Check Box %1 %1").arg(id)));
    EXPECT_EQ(view.Selection(), QStringLiteral("F6"));
}

TEST_F(SheetViewTest, AWorkbookThatGoesAwayLeavesTheViewOnItsOwn)
{
    auto other = std::make_unique<Workbook>();
    other->sheet(1).setText(1, 1, QStringLiteral("other"));
    // The view gets a plain pointer and the test keeps ownership. Destroying the workbook must
    // make the view fall back to its own, in which A1 is empty, or the next paint would reach into
    // freed memory.
    view.setWorkbook(other.get());
    EXPECT_EQ(view.sheet().text(1, 1), QStringLiteral("other"));
    other.reset();
    EXPECT_TRUE(view.sheet().value(1, 1).isEmpty());
    EXPECT_FALSE(view.grab().isNull());
}

// A formatted sheet: a bold title over a filled, bordered table, a hidden column,
// frozen headings and number formats. With ZERADERU_SHEETVIEW_PNG set, the picture is saved there.
// A text centred across the selection is centred over the blank cells after it
// that are centred across too, not over its own cell.
TEST_F(SheetViewTest, CentreAcrossSpansTheFollowingBlankCells)
{
    // Row 3 has the format on A to E with B to E blank, so its text is centred over five columns,
    // 160 pixels from the left of A. Row 4 has it on A alone, so the centre is at 32 pixels.
    s().setText(3, 1, QStringLiteral("OPTIONS"));
    s().modifyFormat(Range{3, 1, 3, 5}, [](CellFormat& f) { f.alignment.horizontal = HAlign::CenterAcross; });
    s().setText(4, 1, QStringLiteral("OPTIONS")); // centred on its own cell only
    s().modifyFormat(Range::cell(4, 1), [](CellFormat& f) { f.alignment.horizontal = HAlign::CenterAcross; });
    const QImage image = view.grab().toImage();
    // The grab covers the whole view, while layout rectangles count from the viewport's corner;
    // the offset turns one into the other.
    const QPoint offset = view.viewport()->geometry().topLeft();
    // Horizontal centre of the dark pixels in the middle line of a row.
    auto inkCentre = [&](int row) {
        const QRect band = view.layout().cellRect(row, 1, row, 5).translated(offset);
        int first = -1, last = -1;
        for (int x = band.left(); x <= band.right(); ++x)
            for (int y = band.top() + 2; y < band.bottom() - 1; ++y)
                if (image.pixelColor(x, y).lightness() < 100) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return (first + last) / 2;
    };
    const int across = view.layout().cellRect(3, 1, 3, 5).translated(offset).center().x();
    const int own = view.layout().cellRect(4, 1, 4, 1).translated(offset).center().x();
    EXPECT_NEAR(inkCentre(3), across, 4);
    EXPECT_NEAR(inkCentre(4), own, 4);
}

// A one-line text is drawn where QPainter::drawText puts it in the room the cell has
// (its own cell, or the blank cells it runs over), a wrapped text as a word-wrapped
// drawText in its cell: the view with the text is the view without it plus that drawText.
// The grid and thin and double borders cover the pixels QPainter::drawLine covers with
// their pens: the view with them is the view without them plus those lines.
TEST_F(SheetViewTest, GridAndBorderLinesAreTheLinesDrawLineDraws)
{
    // The selection frame would be in both pictures but could cover grid pixels that the painter
    // then draws over, so it is hidden.
    view.setShowSelections(0);
    const QColor blue(0, 0, 255);
    // Turns the lines of B3:C4 on for the picture under test and off for the bare one. Other parts
    // of the format stay as they are, so the two pictures differ in their lines alone.
    const auto setBorders = [&](bool on) {
        s().modifyFormat(Range{3, 2, 4, 3}, [&](CellFormat& f) {
            f.borders.bottom = {on ? LineStyle::Thin : LineStyle::None, AutoColor};
            f.borders.right = {on ? LineStyle::Double : LineStyle::None, FromQColor(blue)};
        });
    };
    setBorders(true);
    const QImage image = view.grab().toImage();
    s().setShowGrid(false);
    setBorders(false);
    QImage expected = view.grab().toImage();

    QPainter painter(&expected);
    painter.translate(view.viewport()->geometry().topLeft());
    const ViewLayout& l = view.layout();
    // Lines are cut at the pane's edge, so that a last row or column shown in part does not run
    // past it.
    painter.setClipRect(l.paneRectFor(l.rows().front().index, l.cols().front().index));
    const Band& first = l.cols().front();
    const Band& last = l.cols().back();
    painter.setPen(QColor(208, 208, 208));
    for (const Band& r : l.rows())
        painter.drawLine(first.pos, r.pos + r.size - 1, last.pos + last.size - 1, r.pos + r.size - 1);
    for (const Band& c : l.cols())
        painter.drawLine(c.pos + c.size - 1, l.rows().front().pos, c.pos + c.size - 1,
                         l.rows().back().pos + l.rows().back().size - 1);
    // The order counts where lines cross: a cell's black bottom line goes first and its blue pair
    // over it, and the next cell's bottom line begins on the pixel column where this cell ends.
    // Drawing the cells in another order would change those crossing pixels.
    for (int row = 3; row <= 4; ++row)
        for (int col = 2; col <= 3; ++col) {
            const QRect rect = l.cellRect(row, col, row, col);
            // QRect::right() and bottom() are the last pixels inside the cell, where the grid
            // runs. Lines start one pixel before the cell, on its neighbour's edge. The double
            // border goes either side of that edge, at right - 1 and right + 1, with the pixel
            // between left alone.
            const int left = rect.left() - 1, top = rect.top() - 1, right = rect.right(), bottom = rect.bottom();
            painter.setPen(Qt::black);
            painter.drawLine(left, bottom, right, bottom);
            painter.setPen(blue);
            painter.drawLine(right - 1, top, right - 1, bottom);
            painter.drawLine(right + 1, top, right + 1, bottom);
        }
    // The painter has to be finished with the image before it is compared.
    painter.end();
    EXPECT_EQ(image, expected);
}

TEST_F(SheetViewTest, CellTextsLandWhereDrawTextPutsThem)
{
    const QString longText = QStringLiteral("Fourniture et pose d'un tableau électrique complet");
    struct Case {
        const char* name;
        std::function<void(Sheet&)> setup; // fills row 3; the text under test is in (3, col)
        int col;
        // Columns B to D, for instance, when a centred text in C may run over blank neighbours on
        // both sides; equal to col when the text must stay in its cell.
        int roomFirst, roomLast; // the columns the text may use
        Qt::Alignment align;     // horizontal and vertical
        bool wrap = false;
        // For the last two kinds the text painted is not the cell's own, so the test has to build
        // it from the width of the cell.
        enum { AsShown, Hashes, Repeated } drawn = AsShown; // a number too wide, a filling text
    };
    // Makes a format change to hand to modifyFormat. The inner function copies h and v because it
    // outlives this call. Where a case sets other properties too, it is called directly on the
    // format.
    const auto align = [](HAlign h, VAlign v = VAlign::Bottom) {
        return [h, v](CellFormat& f) {
            f.alignment.horizontal = h;
            f.alignment.vertical = v;
        };
    };
    // Cells filled with "x" mark where an overflowing text has to stop: with A3 and E3 taken, a
    // centred text in C3 has B to D. The widened column keeps the price from turning into hashes.
    // Font sizes are in twentieths of a point, so 160 is 8 points and 190 is 9.5.
    const Case cases[] = {
        {"left", [](Sheet& s) { s.setText(3, 2, QStringLiteral("Câble")); }, 2, 2, 2, Qt::AlignLeft | Qt::AlignBottom},
        {"left, in a font whose lines are of a fractional height",
         [&](Sheet& s) {
             s.setText(3, 2, QStringLiteral("Câble"));
             s.modifyFormat(Range::cell(3, 2), [](CellFormat& f) { f.font.size = 160; });
         },
         2, 2, 2, Qt::AlignLeft | Qt::AlignBottom},
        {"number right",
         [](Sheet& s) {
             s.setNumber(3, 2, 1234.5);
             s.setColWidth(2, 2, 2000);
             s.setNumberFormat(Range::cell(3, 2), QStringLiteral("#,##0.00 \"€\""));
         },
         2, 2, 2, Qt::AlignRight | Qt::AlignBottom},
        {"centre top",
         [&](Sheet& s) {
             s.setText(3, 2, QStringLiteral("Qté"));
             s.setRowHeight(3, 3, 600);
             s.modifyFormat(Range::cell(3, 2), align(HAlign::Center, VAlign::Top));
         },
         2, 2, 2, Qt::AlignHCenter | Qt::AlignTop},
        {"right middle, trailing spaces, bold underlined",
         [&](Sheet& s) {
             s.setText(3, 2, QStringLiteral("Total  "));
             s.setRowHeight(3, 3, 515);
             s.modifyFormat(Range::cell(3, 2), align(HAlign::Right, VAlign::Center));
             s.modifyFormat(Range::cell(3, 2), [](CellFormat& f) {
                 f.font.bold = true;
                 f.font.underline = true;
             });
         },
         2, 2, 2, Qt::AlignRight | Qt::AlignVCenter},
        {"overflowing into the blank cell after",
         [&](Sheet& s) {
             s.setText(3, 2, longText);
             s.setText(3, 4, QStringLiteral("x"));
         },
         2, 2, 3, Qt::AlignLeft | Qt::AlignBottom},
        {"clipped by the next cell",
         [&](Sheet& s) {
             s.setText(3, 2, longText);
             s.setText(3, 3, QStringLiteral("x"));
         },
         2, 2, 2, Qt::AlignLeft | Qt::AlignBottom},
        {"right-aligned, overflowing to the left",
         [&](Sheet& s) {
             s.setText(3, 1, QStringLiteral("x"));
             s.setText(3, 3, longText);
             s.modifyFormat(Range::cell(3, 3), align(HAlign::Right));
         },
         3, 2, 3, Qt::AlignRight | Qt::AlignBottom},
        {"centred, overflowing both ways",
         [&](Sheet& s) {
             s.setText(3, 1, QStringLiteral("x"));
             s.setText(3, 3, longText);
             s.setText(3, 5, QStringLiteral("x"));
             s.modifyFormat(Range::cell(3, 3), align(HAlign::Center));
         },
         3, 2, 4, Qt::AlignHCenter | Qt::AlignBottom},
        {"wrapped",
         [&](Sheet& s) {
             s.setText(3, 2, longText);
             s.setRowHeight(3, 3, 900);
             s.modifyFormat(Range::cell(3, 2), [](CellFormat& f) { f.alignment.wrap = true; });
         },
         2, 2, 2, Qt::AlignLeft | Qt::AlignBottom, true},
        {"wrapped at a line break, centred both ways, lines of a fractional height",
         [&](Sheet& s) {
             s.setText(3, 2, QStringLiteral("Gaine ICTA\nØ 20 mm"));
             s.setRowHeight(3, 3, 900);
             s.modifyFormat(Range::cell(3, 2), [&](CellFormat& f) {
                 align(HAlign::Center, VAlign::Center)(f);
                 f.alignment.wrap = true;
                 f.font.size = 190;
             });
         },
         2, 2, 2, Qt::AlignHCenter | Qt::AlignVCenter, true},
        {"wrapped right at the top, bold underlined, taller than its cell",
         [&](Sheet& s) {
             s.setText(3, 2, longText + QLatin1Char(' ') + longText);
             s.setRowHeight(3, 3, 500);
             s.modifyFormat(Range::cell(3, 2), [&](CellFormat& f) {
                 align(HAlign::Right, VAlign::Top)(f);
                 f.alignment.wrap = true;
                 f.font.bold = true;
                 f.font.underline = true;
             });
         },
         2, 2, 2, Qt::AlignRight | Qt::AlignTop, true},
        {"number too wide",
         [](Sheet& s) {
             s.setNumber(3, 2, 123456789012.0);
             s.setNumberFormat(Range::cell(3, 2), QStringLiteral("#,##0.00"));
         },
         2, 2, 2, Qt::AlignRight | Qt::AlignBottom, false, Case::Hashes},
        {"filling",
         [&](Sheet& s) {
             s.setText(3, 2, QStringLiteral("*-"));
             s.modifyFormat(Range::cell(3, 2), align(HAlign::Fill));
         },
         2, 2, 2, Qt::AlignLeft | Qt::AlignBottom, false, Case::Repeated},
    };
    const QPoint offset = view.viewport()->geometry().topLeft();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the case before: values and formats go, and -1 puts the height of row 3 and the
        // width of column B back to their defaults.
        s().clear(Range{1, 1, 10, 10});
        s().setRowHeight(3, 3, -1);
        s().setColWidth(2, 2, -1);
        c.setup(s());
        // Text and format are read while the cell still has its content, since clearing it further
        // down would leave nothing to draw.
        QString text = s().text(3, c.col);
        const CellFormat format = s().format(3, c.col);
        const QImage image = view.grab().toImage();
        // Clears the content but not the format, so fills and sizes are the same in both pictures.
        // A text to the left or right that marks the limit of the room stays as well.
        s().clear(Range::cell(3, c.col), ClearKind::Contents);
        QImage expected = view.grab().toImage();
        // If the view had drawn nothing, both pictures would be equal and a text painted by the
        // test would be the sole difference; stopping here says so plainly.
        ASSERT_NE(image, expected);

        QFont font(format.font.name);
        font.setPointSizeF(format.font.size / 20.0 * view.ViewScale() / 100.0);
        font.setBold(format.font.bold);
        font.setUnderline(format.font.underline);
        QPainter painter(&expected);
        painter.translate(offset);
        painter.setFont(font);
        painter.setPen(ToQColor(format.font.color, Qt::black));
        const QRect own = view.layout().cellRect(3, c.col, 3, c.col);
        // Two pixels stay free on the left and right, and the last row is left to the grid line: a
        // cell of 64 by 17 pixels has 60 by 16 for its text.
        const QRect inner = own.adjusted(2, 0, -2, -1);
        const QFontMetrics metrics(font);
        // Whole signs only: 60 pixels and a # of 7 give 8 of them, and a cell narrower than one
        // sign still shows one. A filling text repeats by the same division, so a text 10 pixels
        // wide comes six times.
        if (c.drawn == Case::Hashes)
            text = QString(std::max(1, inner.width() / metrics.horizontalAdvance(QLatin1Char('#'))), QLatin1Char('#'));
        else if (c.drawn == Case::Repeated)
            text = text.repeated(inner.width() / metrics.horizontalAdvance(text));
        if (c.wrap) {
            painter.setClipRect(own);
            painter.drawText(inner, c.align | Qt::TextWordWrap, text);
        } else {
            const QRect room = view.layout().cellRect(3, c.roomFirst, 3, c.roomLast);
            QRect area = inner;
            const int width = metrics.horizontalAdvance(text);
            // The edge the text is aligned to stays with its own cell, and the opposite edge moves
            // out to the end of the room. A centred text gets a rectangle of its width plus 2
            // around the middle of its own cell, which need not be the middle of the room.
            if (c.align & Qt::AlignRight)
                area.setLeft(room.left() + 2);
            else if (c.align & Qt::AlignHCenter)
                area = QRect(inner.center().x() - width / 2 - 1, inner.top(), width + 2, inner.height());
            else
                area.setRight(room.right() - 2);
            // The room does the cutting. TextDontClip keeps drawText from cutting at the area as
            // well, which matters when a text is longer than its room.
            painter.setClipRect(room);
            painter.drawText(area, c.align | Qt::TextSingleLine | Qt::TextDontClip, text);
        }
        painter.end();
        EXPECT_EQ(image, expected);
    }
}

// A column chart drawn from its source's values of the moment: a bar follows its cell,
// a text counts as nothing, a negative value hangs under the zero line.
TEST_F(SheetViewTest, ChartColumnsFollowTheirSourceCells)
{
    s().setNumber(1, 1, 40);
    s().setNumber(2, 1, 40);
    s().setText(3, 1, QStringLiteral("lot"));
    // Six columns wide and fifteen rows high, it starts to the right of column A, so that it does
    // not hide its source cells.
    DrawingObject chart = Object(DrawingObject::Kind::Chart, QString(), 2, 0, 8, 15);
    chart.source = Range{1, 1, 3, 1};
    s().addObject(chart);
    const QPoint offset = view.viewport()->geometry().topLeft();
    const QRectF box = ObjectRect(chart, view.layout()).translated(offset);
    // the rows of the bar of category `index` (of 3) painted in the series' colour
    const auto barPixels = [&](int index) {
        const QImage image = view.grab().toImage();
        // Walks down the middle of one bar. With 6 pixels off each side, three categories share
        // the rest: a box of 384 pixels gives slots of 124, with middles at 68, 192 and 316.
        const int x = int(box.left() + 6 + (box.width() - 12) / 3 * (index + 0.5));
        int count = 0;
        for (int y = int(box.top()); y < int(box.bottom()); ++y)
            count += image.pixelColor(x, y) == QColor(70, 110, 190);
        return count;
    };
    const int full = barPixels(0);
    EXPECT_GT(full, 100);
    EXPECT_EQ(barPixels(1), full);
    EXPECT_EQ(barPixels(2), 0);
    s().setNumber(2, 1, 20);
    // The first bar still stands for 40, so the scale is unchanged and 20 takes half the height;
    // the 2 allows for rounding.
    EXPECT_NEAR(barPixels(1), full / 2, 2);
    s().setNumber(3, 1, -40);
    // The scale must now reach from -40 to 40. Both bars are equally long, but shorter than the
    // first one was when zero lay at the bottom.
    EXPECT_NEAR(barPixels(2), barPixels(0), 2);
    EXPECT_LT(barPixels(0), full);
}

TEST_F(SheetViewTest, FormattedSheetLooksLikeASpreadsheet)
{
    Workbook& wb = view.workbook();
    wb.setPaletteColor(10, 0x00CCFFFF); // light yellow
    Sheet& sh = s();
    sh.setText(1, 2, QStringLiteral("Devis n° 2024-117 : installation électrique"));
    sh.modifyFormat(Range::cell(1, 2), [](CellFormat& f) {
        f.font.bold = true;
        f.font.size = 280;
        f.font.color = 0x00800000; // dark blue
    });
    sh.setRowHeight(1, 1, 420);
    const char* const headings[] = {"Réf.", "Désignation", "Interne", "Qté", "P.U. HT", "Remise", "Total HT"};
    for (int c = 1; c <= 7; ++c)
        sh.setText(2, c, QString::fromUtf8(headings[c - 1]));
    sh.modifyFormat(Range{2, 1, 2, 7}, [](CellFormat& f) {
        f.font.bold = true;
        f.fill.pattern = 1;
        // Blue is the high byte and red the low one, so this is red FF, green CC, blue 99, the
        // colour looked for in the picture at the end.
        f.fill.foreground = 0x0099CCFF; // orange-ish
        f.alignment.horizontal = HAlign::Center;
    });
    const char* const items[] = {"Câble R2V 3G2,5",      "Disjoncteur 16 A",         "Tableau 2 rangées",
                                 "Prise 2P+T encastrée", "Interrupteur va-et-vient", "Gaine ICTA 20"};
    for (int i = 0; i < 6; ++i) {
        const int r = 3 + i;
        sh.setText(r, 1, QStringLiteral("A%1").arg(100 + i));
        sh.setText(r, 2, QString::fromUtf8(items[i]));
        sh.setText(r, 3, QStringLiteral("hidden"));
        sh.setNumber(r, 4, (i + 1) * 3);
        sh.setNumber(r, 5, 12.5 * (i + 1));
        // Every second item gets a discount of 10 percent, so that the column and the totals show
        // both cases.
        sh.setNumber(r, 6, i % 2 ? 0.1 : 0);
        // One arg() fills all three places: row 3 gets D3*E3*(1-F3).
        sh.setFormula(r, 7, QStringLiteral("D%1*E%1*(1-F%1)").arg(r));
    }
    sh.setNumberFormat(Range{3, 5, 8, 5}, QStringLiteral("#,##0.00"));
    sh.setNumberFormat(Range{3, 6, 8, 6}, QStringLiteral("0%"));
    sh.setNumberFormat(Range{3, 7, 9, 7}, QStringLiteral("#,##0.00 \"€\";[Red]-#,##0.00 \"€\""));
    sh.setText(9, 6, QStringLiteral("Total"));
    sh.setFormula(9, 7, QStringLiteral("SUM(G3:G8)"));
    sh.modifyFormat(Range{9, 6, 9, 7}, [](CellFormat& f) {
        f.font.bold = true;
        f.fill.pattern = 1;
        f.fill.foreground = 0x00CCFFFF;
    });
    sh.modifyFormat(Range{3, 2, 8, 2}, [](CellFormat& f) { f.font.italic = true; });
    BorderSpec grid;
    grid.outline = int(LineStyle::Medium);
    grid.insideHorizontal = int(LineStyle::Thin);
    grid.insideVertical = int(LineStyle::Thin);
    sh.setBorders(Range{2, 1, 8, 7}, grid);
    BorderSpec total;
    total.outline = int(LineStyle::Double);
    sh.setBorders(Range{9, 6, 9, 7}, total);
    sh.setColWidth(2, 2, 3000);
    sh.setColWidth(7, 7, 1500);
    sh.setColHidden(3, 3, true);
    sh.setFrozen(2, 1);
    DrawingObject note =
        Object(DrawingObject::Kind::TextBox, QStringLiteral("Prix valables 30 jours"), 1.2, 10.5, 3.5, 12.5);
    note.fillColor = 0x00E0FFE0;
    sh.addObject(note);
    sh.setSelection(Range{4, 4, 5, 5});
    view.setShowEditBar(true);
    view.resize(760, 330);

    const QImage image = view.grab().toImage();
    const QString path = qEnvironmentVariable("ZERADERU_SHEETVIEW_PNG");
    if (!path.isEmpty())
        image.save(path);
    const QPoint offset = view.viewport()->geometry().topLeft();
    // the heading row's fill, the white cells, the hidden column's neighbours side by side
    const QPoint corner(3, 3);
    EXPECT_EQ(image.pixelColor(view.layout().cellRect(2, 5, 2, 5).topLeft() + corner + offset),
              QColor(0xFF, 0xCC, 0x99));
    EXPECT_EQ(image.pixelColor(view.layout().cellRect(7, 5, 7, 5).topLeft() + corner + offset), QColor(Qt::white));
    // The hidden column takes no pixel at all: D begins exactly where B ends.
    EXPECT_EQ(view.layout().colLeft(4), view.layout().colLeft(2) + view.layout().colSize(2));
    // Quantities 3i and prices 12.5i give 37.5 times i squared. Items 1, 3 and 5 add 1312.50;
    // items 2, 4 and 6 add 2100 less 10 percent, 1890. Together that is 3202.50, grouped and
    // followed by the sign that the format adds.
    EXPECT_EQ(s().text(9, 7), QStringLiteral("3,202.50 €"));
}

} // namespace

TEST_F(SheetViewTest, NavigationAndScrollingStopAtTheSheetsRowAndColumnCounts)
{
    // Values run on past the count of 120 set afterwards, so a jump that followed the data alone
    // would end at row 200.
    for (int r = 1; r <= 200; ++r)
        s().setNumber(r, 1, r);
    s().setRowCount(120);
    s().setColCount(6);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view.Row(), 120);
    QTest::keyClick(&view, Qt::Key_Down);
    // Moving on from the last row must leave the selection there, for a single step and for a
    // whole page alike.
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(view.Row(), 120);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.Row(), 120);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view.Col(), 6);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.Col(), 6);
    // A bar's value is the number of the first line shown, so its maximum is the count itself and
    // the last row can be scrolled to the top.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 120);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 6);
    // no line past the counts is laid out
    view.verticalScrollBar()->setValue(120);
    const QRect last = view.layout().cellRect(120, 6, 120, 6);
    // With row 120 at the top there is empty room below it. QRect::bottom() is the last pixel
    // inside the cell, so 2 more is clearly outside, and -1 means that no row lies there.
    EXPECT_EQ(view.layout().rowAt(last.bottom() + 2), -1);
    EXPECT_EQ(view.layout().colAt(last.right() + 2), -1);
    if (const QString png = qEnvironmentVariable("ZERADERU_ROWCOUNT_PNG"); !png.isEmpty())
        view.grab().save(png);
}
