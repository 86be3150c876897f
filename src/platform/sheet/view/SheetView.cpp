/*
 * Shows the current sheet of a workbook in a scroll area and turns keys, mouse and drops into
 * selections, edits and signals. Changes in the workbook arrive through connectWorkbook and mostly
 * end in sync(), which marks the cached layout stale and brings scroll bars, editor and edit bar
 * in line with it. An edit runs from startEdit to finishEdit or abandonEdit, with editing_ telling
 * the other methods that the cell's text is in the line edits. Selections made by the user pass
 * through userSelect, which emits SelChange. Many signals hand their handlers variables that are
 * read again afterwards, so state is checked anew after emitting.
 */
#include "platform/sheet/view/SheetView.h"

#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetViewPainter.h"
#include "platform/sheet/view/SystemClipboard.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace sheet {

namespace {

// The edit bar's height, in twips.
constexpr int EditBarTwips = 430;
// How near a heading's edge the pointer resizes its row or column, in pixels.
constexpr int SizingSlack = 3;
// A paste on a protected sheet is checked cell by cell up to this many cells.
constexpr qint64 MaxCheckedCells = 200000;

// Relies on the key codes running without a gap from PageUp (33) to Down (40), so PageDown, End
// and Home count as arrow keys too.
bool IsArrowKey(int code)
{
    return code >= ui::vbKeyPageUp && code <= ui::vbKeyDown;
}

// The Qt key of a key code the editor moves its caret with; 0 for others.
int EditorKey(int code)
{
    switch (code) {
    case ui::vbKeyLeft: return Qt::Key_Left;
    case ui::vbKeyRight: return Qt::Key_Right;
    case ui::vbKeyUp: return Qt::Key_Up;
    case ui::vbKeyDown: return Qt::Key_Down;
    case ui::vbKeyHome: return Qt::Key_Home;
    case ui::vbKeyEnd: return Qt::Key_End;
    case ui::vbKeyBack: return Qt::Key_Backspace;
    case ui::vbKeyDelete: return Qt::Key_Delete;
    default: return 0;
    }
}

// Codes without a case of their own, 0 and 1 among them, give the plain arrow.
Qt::CursorShape PointerShape(int code)
{
    switch (code) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

// Just two formats can be written; another code throws before the workbook is asked to write, so
// no file is begun.
void WriteWorkbookFile(Workbook& workbook, const QString& path, int formatCode)
{
    switch (formatCode) {
    case int(FileFormat::Xlsx): workbook.write(path, FileFormat::Xlsx); break;
    case int(FileFormat::Vts): workbook.write(path, FileFormat::Vts); break;
    default: throw Error(ErrBadArgument, QStringLiteral("Workbook file format %1 cannot be written").arg(formatCode));
    }
}

// Construction and the workbook shown

SheetView::SheetView(QWidget* parent) : SheetView(nullptr, parent) {}

// Without a workbook the view makes one and owns it through own_; a workbook passed in stays the
// caller's. workbook_ has to be set before init(), which connects to it and lays out its sheet.
SheetView::SheetView(Workbook* workbook, QWidget* parent) : QAbstractScrollArea(parent)
{
    if (!workbook) {
        own_ = std::make_unique<Workbook>();
        workbook = own_.get();
    }
    workbook_ = workbook;
    init();
}

// Cut off before the members are destroyed: own_ goes with them, and its last signals would
// otherwise reach lambdas that use a half-destroyed view.
SheetView::~SheetView()
{
    disconnect(workbook_, nullptr, this, nullptr);
}

void SheetView::init()
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Bars that are always shown keep the viewport's size from changing with the scroll range,
    // which would call for another layout.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    headingFont_ = QFont(QStringLiteral("Arial"));
    headingFont_.setPointSizeF(8);

    editBarPanel_ = new QWidget(this);
    auto* bar = new QHBoxLayout(editBarPanel_);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(4);
    nameBox_ = new QLabel(editBarPanel_);
    nameBox_->setFixedWidth(70);
    nameBox_->setFrameShape(QFrame::StyledPanel);
    editBar_ = new QLineEdit(editBarPanel_);
    bar->addWidget(nameBox_);
    bar->addWidget(editBar_);
    editBarPanel_->hide();
    // The panel and its two children cover a part of the control outside the viewport. Tracking
    // and the event filter let eventFilter report mouse moves over them, and handle the edit bar's
    // keys and focus.
    for (QWidget* w :
         {static_cast<QWidget*>(editBarPanel_), static_cast<QWidget*>(nameBox_), static_cast<QWidget*>(editBar_)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    // A child of the viewport, so that the cell rectangles of the layout serve as its geometry
    // without conversion.
    editor_ = new QLineEdit(viewport());
    editor_->setFrame(false);
    editor_->hide();
    editor_->installEventFilter(this);

    // The two line edits mirror each other during an edit. finishEdit reads the text from editor_,
    // so what is typed in the bar must be copied there; syncingText_ keeps one copy from setting
    // off the other.
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (syncingText_)
            return;
        syncingText_ = true;
        editBar_->setText(text);
        syncingText_ = false;
        placeEditor();
    });
    connect(editBar_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (syncingText_ || !editing_)
            return;
        syncingText_ = true;
        editor_->setText(text);
        syncingText_ = false;
        placeEditor();
    });
    connectWorkbook();
    sync();
}

void SheetView::connectWorkbook()
{
    Workbook* wb = workbook_;
    // Answers whether a signal concerns the sheet on view. Comparing wb with workbook_ also drops
    // signals from a workbook that is no longer the one shown.
    const auto current = [this, wb](int number) { return wb == workbook_ && number == wb->currentSheet(); };
    connect(wb, &Workbook::cellsChanged, this, [this, current](int number, const Range& range) {
        if (!current(number))
            return;
        viewport()->update();
        const CellRef active = sheet().activeCell();
        if (range.contains(active.row, active.col))
            syncEditBar();
        // During store() the check is left to finishEdit, which schedules it after Modified has
        // been emitted.
        if (!storing_)
            scheduleRecalcCheck();
    });
    connect(wb, &Workbook::layoutChanged, this, [this, current](int number) {
        if (current(number))
            sync();
    });
    connect(wb, &Workbook::viewChanged, this, [this, current](int number) {
        if (current(number))
            sync();
    });
    connect(wb, &Workbook::selectionChanged, this, [this, current](int number) {
        if (!current(number))
            return;
        viewport()->update();
        syncEditBar();
    });
    connect(wb, &Workbook::sheetsChanged, this, [this, wb] {
        if (wb == workbook_)
            sync();
    });
    connect(wb, &Workbook::currentSheetChanged, this, [this, wb] {
        if (wb != workbook_)
            return;
        // An edit belongs to the sheet it began on, so it is given up rather than carried over to
        // the new one.
        abandonEdit();
        sync();
    });
    connect(wb, &Workbook::refreshNeeded, this, [this, wb] {
        if (wb != workbook_)
            return;
        sync();
        scheduleRecalcCheck();
    });
    // a workbook that goes away leaves the view on its own one
    connect(wb, &QObject::destroyed, this, [this, wb] {
        // The view's own workbook is destroyed with the view itself, when there is nothing to fall
        // back to.
        if (wb != workbook_ || wb == own_.get())
            return;
        // The edit is dropped by hand instead of through closeEditor, because that refreshes the
        // edit bar from workbook_, which is being destroyed here. CancelEdit is not emitted.
        editing_ = false;
        editor_->hide();
        if (!own_)
            own_ = std::make_unique<Workbook>();
        workbook_ = own_.get();
        connectWorkbook();
        sync();
    });
    // The present count is the starting point, so formulas evaluated before the connection do not
    // count as a recalculation.
    lastEvaluations_ = wb->evaluationCount();
}

// Null means the view's own workbook, made at the first need and kept afterwards, so returning to
// it finds its former contents.
void SheetView::setWorkbook(Workbook* workbook)
{
    if (!workbook) {
        if (!own_)
            own_ = std::make_unique<Workbook>();
        workbook = own_.get();
    }
    if (workbook == workbook_)
        return;
    // The edit ends while workbook_ still names the old workbook: closeEditor and the handlers of
    // CancelEdit read the sheet it belongs to.
    abandonEdit();
    disconnect(workbook_, nullptr, this, nullptr);
    workbook_ = workbook;
    connectWorkbook();
    sync();
}

// Properties

int SheetView::Row() const
{
    return sheet().activeCell().row;
}

int SheetView::Col() const
{
    return sheet().activeCell().col;
}

// Setting the row or column from code goes straight to the sheet; the view repaints through
// selectionChanged, and SelChange, which belongs to userSelect, is not emitted.
void SheetView::setRow(int row)
{
    sheet().setActiveCell(row, Col());
}

void SheetView::setCol(int col)
{
    sheet().setActiveCell(Row(), col);
}

// While drawing objects are selected the cells do not count as the selection, and the text is
// empty.
QString SheetView::Selection() const
{
    if (!sheet().selectedObjects().empty())
        return {};
    return sheet().selectionText();
}

void SheetView::setSelection(const QString& text)
{
    sheet().setSelectionText(text);
}

void SheetView::ShowActiveCell()
{
    ensureVisible(Row(), Col());
}

// Selects what lies under a press unless it is selected already, so that pressing inside a block
// keeps the block. Row 0 stands for a column heading and column 0 for a row heading; the corner
// and places outside the cells change nothing. False is answered just when an open edit refuses to
// finish.
bool SheetView::selectPressed(int row, int col)
{
    if (row < 0 || col < 0 || (row == 0 && col == 0))
        return true;
    if (editing_ && !finishEdit())
        return false;
    const ViewLayout& l = layout();
    const Range area = row == 0 ? Range::cols(col, col) : col == 0 ? Range::rows(row, row) : Range::cell(row, col);
    const auto& areas = sheet().selection().areas;
    if (std::any_of(areas.begin(), areas.end(), [&](const Range& selected) { return selected.contains(area); }))
        return true;
    userSelect([&] {
        ::sheet::Selection selection;
        selection.areas = {area};
        // A whole row or column has no pressed cell, so the active cell becomes the one at the
        // scrolled edge, where the user can see it.
        selection.active = {row == 0 ? l.topRow() : row, col == 0 ? l.leftCol() : col};
        sheet().setSelection(selection);
    });
    return true;
}

void SheetView::setShowEditBar(bool on)
{
    if (on == showEditBar_)
        return;
    showEditBar_ = on;
    // The bar takes its room from the viewport first, so that the layout made by sync() already
    // has the new height.
    placeEditBar();
    syncEditBar();
    sync();
}

int SheetView::Width() const
{
    return ui::PixelsToTwipsX(width());
}

int SheetView::Height() const
{
    return ui::PixelsToTwipsY(height());
}

// -1 in hdrHeight_ stands for automatic: the default row height. Hidden column headings give 0
// whatever was set.
int SheetView::HdrHeight() const
{
    if (!sheet().showColHeaders())
        return 0;
    return hdrHeight_ >= 0 ? hdrHeight_ : sheet().defaultRowHeight();
}

int SheetView::HdrWidth() const
{
    if (!sheet().showRowHeaders())
        return 0;
    if (hdrWidth_ >= 0)
        return hdrWidth_;
    // The automatic width fits the digits of the largest row number that may soon show, with at
    // least three. With top row 9850 the largest is 10050, so five digits are allowed for before
    // row 10000 comes into view, and the heading does not change width at each scroll.
    const int widest = std::max({999, sheet().lastRow(), sheet().topRow() + 200, Row()});
    const int digits = int(QString::number(widest).size());
    const int pixels = QFontMetrics(headingFont_).horizontalAdvance(QLatin1Char('0')) * digits + 10;
    return ui::PixelsToTwipsX(pixels);
}

void SheetView::setHdrHeight(int twips)
{
    // Negative heights collapse to -1, the mark for automatic; setHdrWidth does the same.
    hdrHeight_ = twips < 0 ? -1 : twips;
    sync();
}

void SheetView::setHdrWidth(int twips)
{
    hdrWidth_ = twips < 0 ? -1 : twips;
    sync();
}

int SheetView::ViewScale() const
{
    return sheet().zoom();
}

void SheetView::setViewScale(int percent)
{
    sheet().setZoom(percent);
    sync();
}

bool SheetView::EnableProtection() const
{
    return sheet().isProtected();
}

void SheetView::setEnableProtection(bool on)
{
    if (sheet().isProtected() != on)
        sheet().setProtected(on);
}

void SheetView::setMousePointer(int code)
{
    mousePointer_ = code;
    applyCursor();
}

void SheetView::setMouseIcon(const QCursor& icon)
{
    mouseIcon_ = icon;
    applyCursor();
}

void SheetView::setShowSelections(int mode)
{
    // 0 hides the selection, 1 shows it at all times and 2 shows it while the view or one of its
    // editors has the focus; see paintEvent.
    showSelections_ = std::clamp(mode, 0, 2);
    viewport()->update();
}

void SheetView::WriteEx(const QString& path, int formatCode)
{
    WriteWorkbookFile(*workbook_, path, formatCode);
}

// Geometry

double SheetView::pixelsPerTwip() const
{
    // At 15 twips per pixel and a zoom of 150 this is 1.5 / 15 = 0.1, so a row of 300 twips is 30
    // pixels high.
    return ViewScale() / 100.0 / ui::TwipsPerPixelX();
}

int SheetView::headerWidthPixels() const
{
    const int twips = HdrWidth();
    // A heading that is shown keeps at least one pixel however small the zoom; 0 is left for a
    // hidden one.
    return twips > 0 ? std::max(1, int(std::lround(twips * pixelsPerTwip()))) : 0;
}

int SheetView::headerHeightPixels() const
{
    const int twips = HdrHeight();
    return twips > 0 ? std::max(1, int(std::lround(twips * pixelsPerTwip()))) : 0;
}

int SheetView::editBarHeight() const
{
    return showEditBar_ ? ui::TwipsToPixelsY(EditBarTwips) : 0;
}

// The layout is computed on demand, after relayout() has marked it stale. The reference answered
// is to the one cached object, updated in place: a caller that holds it across sync() reads the
// new layout through it, not the old one.
const ViewLayout& SheetView::layout() const
{
    if (layoutDirty_) {
        layout_.update(sheet(), viewport()->size(), headerWidthPixels(), headerHeightPixels(), pixelsPerTwip());
        layoutDirty_ = false;
    }
    return layout_;
}

// Signals give positions from the control's own corner, edit bar included, and not from the
// viewport's.
QPoint SheetView::toTwips(const QPoint& viewportPos) const
{
    const QPoint p = viewport()->mapTo(this, viewportPos);
    return QPoint(ui::PixelsToTwipsX(p.x()), ui::PixelsToTwipsY(p.y()));
}

void SheetView::RangeToTwips(int row1, int col1, int row2, int col2, int& x, int& y, int& width, int& height) const
{
    const Range r = Range{row1, col1, row2, col2}.normalized();
    const QRect rect =
        layout().cellRect(std::max(1, r.row1), std::max(1, r.col1), std::max(1, r.row2), std::max(1, r.col2));
    const QPoint topLeft = viewport()->mapTo(this, rect.topLeft());
    x = ui::PixelsToTwipsX(topLeft.x());
    y = ui::PixelsToTwipsY(topLeft.y());
    width = ui::PixelsToTwipsX(rect.width());
    height = ui::PixelsToTwipsY(rect.height());
}

// The inverse of the positions that signals give. Points outside the viewport, such as those over
// the edit bar, answer -1 for both; over the headings the row or column is 0.
void SheetView::TwipsToRC(int x, int y, int& row, int& col) const
{
    const QPoint p = viewport()->mapFrom(this, QPoint(ui::TwipsToPixelsX(x), ui::TwipsToPixelsY(y)));
    if (!viewport()->rect().contains(p)) {
        row = col = -1;
        return;
    }
    row = layout().rowAt(p.y());
    col = layout().colAt(p.x());
}

int SheetView::TopRow() const
{
    return layout().topRow();
}

int SheetView::LeftCol() const
{
    return layout().leftCol();
}

// Keeping up with the workbook

void SheetView::relayout()
{
    layoutDirty_ = true;
}

// Brings everything that depends on the layout up to date; call it after a change of scroll
// position, sizes, zoom or sheet. The order matters: the layout is made stale first, because the
// scroll bars and the editor are placed from the new one.
void SheetView::sync()
{
    relayout();
    const ViewLayout& l = layout();
    syncScrollBars();
    if (editing_)
        placeEditor();
    syncEditBar();
    viewport()->update();
    // lastTop_ is 0 until the first layout, and rows begin at 1, so the first run records the
    // position without telling of a change.
    if (l.topRow() != lastTop_ || l.leftCol() != lastLeft_) {
        const bool first = lastTop_ == 0;
        lastTop_ = l.topRow();
        lastLeft_ = l.leftCol();
        if (!first)
            Q_EMIT TopLeftChanged();
    }
}

void SheetView::syncScrollBars()
{
    const ViewLayout& l = layout();
    // Setting ranges and values makes Qt call scrollContentsBy; the flag keeps it from taking that
    // for the user's scrolling.
    syncingScrollBars_ = true;
    QScrollBar* v = verticalScrollBar();
    // The bars count rows and columns, not pixels. Frozen lines do not scroll, so the range begins
    // with the first line after them.
    const int rowMin = l.frozenRows() + 1;
    const int page = std::max(1, l.fullRowsShown());
    // the used rows, and always a page more below the top row
    v->setRange(rowMin, std::min(sheet().rowCount(), std::max({rowMin, sheet().lastRow(), Row(), l.topRow() + page})));
    v->setPageStep(page);
    v->setSingleStep(1);
    v->setValue(l.topRow());
    QScrollBar* h = horizontalScrollBar();
    const int colMin = l.frozenCols() + 1;
    h->setRange(colMin, std::max(colMin, sheet().colCount()));
    h->setPageStep(std::max(1, l.fullColsShown()));
    h->setSingleStep(1);
    h->setValue(l.leftCol());
    syncingScrollBars_ = false;
}

void SheetView::scrollContentsBy(int, int)
{
    if (syncingScrollBars_)
        return;
    Sheet& s = sheet();
    int top = verticalScrollBar()->value();
    int left = horizontalScrollBar()->value();
    // A hidden line cannot stand at the top or left edge, so the next shown one is taken.
    while (top < s.rowCount() && s.rowHidden(top))
        ++top;
    while (left < s.colCount() && s.colHidden(left))
        ++left;
    if (top != layout().topRow() || left != layout().leftCol()) {
        s.setTopLeft(top, left);
        sync();
    }
}

void SheetView::placeEditBar()
{
    const int h = editBarHeight();
    // Setting the margins resizes the viewport, and resizeEvent calls this method again; the
    // comparison ends that round.
    if (viewportMargins() != QMargins(0, h, 0, 0))
        setViewportMargins(0, h, 0, 0);
    editBarPanel_->setVisible(showEditBar_);
    if (showEditBar_)
        editBarPanel_->setGeometry(0, 0, width(), h);
}

void SheetView::syncEditBar()
{
    // During an edit the bar holds the text being typed, which must not be overwritten with the
    // stored one.
    if (!showEditBar_ || editing_)
        return;
    const int row = Row(), col = Col();
    nameBox_->setText(CellName(row, col));
    const Sheet& s = sheet();
    // On a protected sheet a cell whose format is marked hidden shows an empty bar instead of its
    // formula or entry.
    const bool hidden = s.isProtected() && s.format(row, col).hidden;
    syncingText_ = true;
    editBar_->setText(hidden ? QString() : s.entryText(row, col));
    // With the caret at the start, a long entry shows its beginning and not its end.
    editBar_->setCursorPosition(0);
    syncingText_ = false;
}

void SheetView::placeEditor()
{
    // An edit whose sheet is not the current one has no cell on view to be placed over.
    if (!editing_ || editSheet_ != workbook_->currentSheet())
        return;
    const ViewLayout& l = layout();
    QRect rect = l.cellRect(editRow_, editCol_, editRow_, editCol_);
    const CellFormat& format = sheet().format(editRow_, editCol_);
    QFont font(format.font.name);
    // Sizes are twentieths of a point: 200 at a zoom of 150 gives 15 points. The lower bound is
    // there because Qt refuses a point size of 0.
    font.setPointSizeF(std::max(1.0, format.font.size / 20.0 * ViewScale() / 100.0));
    font.setBold(format.font.bold);
    font.setItalic(format.font.italic);
    editor_->setFont(font);
    const int needed = QFontMetrics(font).horizontalAdvance(editor_->text()) + 10;
    // The editor widens with its text up to the viewport's right edge, but is not narrower than
    // its cell: a cell of 64 pixels, text needing 120 and 100 pixels left give 100.
    rect.setWidth(std::max(rect.width(), std::min(needed, viewport()->width() - rect.left())));
    rect.setHeight(std::max(rect.height(), QFontMetrics(font).height() + 2));
    editor_->setGeometry(rect);
}

// Several changes in a row lead to one check, made when control returns to the event loop; the
// pending flag drops the requests in between. The timer is bound to the view, so it does not fire
// once the view is gone.
void SheetView::scheduleRecalcCheck()
{
    if (recalcCheckPending_)
        return;
    recalcCheckPending_ = true;
    QTimer::singleShot(0, this, [this] {
        recalcCheckPending_ = false;
        checkRecalc();
    });
}

void SheetView::checkRecalc()
{
    // The count of evaluations tells whether formulas were really computed; a change that no
    // formula depended on emits nothing.
    const quint64 count = workbook_->evaluationCount();
    if (count == lastEvaluations_)
        return;
    lastEvaluations_ = count;
    Q_EMIT RecalcDone();
}

// With pointer 0 the arrow set here is a starting value: mouseMoveEvent then picks the shape from
// what lies below the mouse.
void SheetView::applyCursor()
{
    if (mousePointer_ == CustomPointer)
        viewport()->setCursor(mouseIcon_);
    else if (mousePointer_ != 0)
        viewport()->setCursor(PointerShape(mousePointer_));
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

// Painting

void SheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    PaintOptions options;
    options.zoom = ViewScale() / 100.0;
    options.headingFont = headingFont_;
    // The focus moves to a line edit during an edit, which must not make the selection vanish in
    // mode 2.
    const bool focused = hasFocus() || editor_->hasFocus() || editBar_->hasFocus();
    options.showSelection = showSelections_ == 1 || (showSelections_ == 2 && focused);
    PaintSheet(painter, sheet(), layout(), options);
}

void SheetView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeEditBar();
    sync();
}

void SheetView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (showSelections_ == 2)
        viewport()->update();
}

void SheetView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (showSelections_ == 2)
        viewport()->update();
}

// Tab and Shift+Tab move between cells, not out of the sheet.
bool SheetView::focusNextPrevChild(bool)
{
    return false;
}

// Keys

void SheetView::keyPressEvent(QKeyEvent* event)
{
    // The event is sent through the line edit's event filter, so a key that reaches the view
    // during an edit takes the same path as one typed in the editor.
    if (editing_) {
        QLineEdit* target = editInBar_ ? editBar_ : editor_;
        QCoreApplication::sendEvent(target, event);
        return;
    }
    if (!keyDownAndAct(event, false))
        QAbstractScrollArea::keyPressEvent(event);
}

void SheetView::keyReleaseEvent(QKeyEvent* event)
{
    // A key held down repeats its releases as well; KeyUp is wanted once, when the key is let go.
    if (event->isAutoRepeat())
        return;
    int code = ui::VirtualKeyCode(*event);
    if (code == 0)
        return;
    int shift = ui::ShiftState(event->modifiers());
    Q_EMIT KeyUp(code, shift);
}

// Characters composed by an input method (accents typed with dead keys...) type like keys.
void SheetView::inputMethodEvent(QInputMethodEvent* event)
{
    const QString text = event->commitString();
    if (editing_) {
        QCoreApplication::sendEvent(editInBar_ ? editBar_ : editor_, event);
        return;
    }
    // The first character goes through typeCharacter, which can open the editor, and the rest is
    // inserted there: for "ab", "a" starts the edit and "b" follows. editing_ is checked again
    // because a handler can end the edit at once.
    if (!text.isEmpty() && typeCharacter(text.at(0).unicode()) && editing_ && text.size() > 1)
        (editInBar_ ? editBar_ : editor_)->insert(text.mid(1));
    event->accept();
}

// A key went down on the view (or its editor): KeyDown, then what the key does. True when the
// key was dealt with; false lets the editor have it.
bool SheetView::keyDownAndAct(QKeyEvent* event, bool inEditor)
{
    int code = ui::VirtualKeyCode(*event);
    if (code == 0)
        return false;
    // The handlers of KeyDown can change code and shift, so the key really pressed is kept to tell
    // whether it was replaced. A code set to 0 swallows the key.
    const int typed = code;
    int shift = ui::ShiftState(event->modifiers());
    Q_EMIT KeyDown(code, shift);
    if (code == 0)
        return true;
    if (!inEditor) {
        if (editing_) // the handler started an edit itself
            return true;
        // The typed text belongs to the key pressed; when a handler made it another key, the text
        // is left out so that the old character is not entered.
        actOnKey(code, shift, code == typed ? typedText(*event) : QString());
        return true;
    }
    // The handler closed the edit, so there is no editor left for the key.
    if (!editing_)
        return true;
    if (code == ui::vbKeyReturn && multiLineEntry_ && (shift & ui::vbAltMask)) {
        (editInBar_ ? editBar_ : editor_)->insert(QStringLiteral("\n"));
        return true;
    }
    switch (code) {
    case ui::vbKeyReturn:
    case ui::vbKeyTab:
        // The active cell moves on just when the edit has ended. A refused entry stays open, and
        // the key is used up all the same.
        if (finishEdit())
            moveAfterEntry(code, shift);
        return true;
    case ui::vbKeyEscape: abandonEdit(); return true;
    default: break;
    }
    // PageUp and PageDown leave any edit. The other arrow keys, Home and End leave it when
    // arrowsExit_ is set, as for an entry begun by typing; after F2 they move the caret.
    if (IsArrowKey(code) && (arrowsExit_ || code == ui::vbKeyPageUp || code == ui::vbKeyPageDown)) {
        if (finishEdit())
            actOnKey(code, shift, {});
        return true;
    }
    if (code != typed) {
        // the handler made it another key: the editor gets that one
        if (const int key = EditorKey(code)) {
            // event() is called directly because sendEvent would pass the event filter, come back
            // here and emit KeyDown a second time.
            QKeyEvent other(QEvent::KeyPress, key, event->modifiers());
            static_cast<QObject*>(editInBar_ ? editBar_ : editor_)->event(&other);
        }
        return true;
    }
    const QString text = typedText(*event);
    // Control keys and shortcuts type no character, so they go to the line edit without a
    // KeyPress.
    if (text.isEmpty() || !text.at(0).isPrint() || (shift & (ui::vbCtrlMask | ui::vbAltMask)))
        return false;
    int ch = text.at(0).unicode();
    Q_EMIT KeyPress(ch);
    if (ch == 0 || !editing_)
        return true;
    // A character changed by the handler, or text that differs from the event's own (the keypad's
    // decimal key), is inserted here. Otherwise the line edit inserts it itself, and inserting
    // here too would double it.
    if (ch != text.at(0).unicode() || text != event->text()) {
        (editInBar_ ? editBar_ : editor_)->insert(QString(QChar(ch)));
        return true;
    }
    return false;
}

QString SheetView::typedText(const QKeyEvent& event) const
{
    // The keypad's decimal key types the separator of the workbook's settings: with a decimal
    // comma, its period key enters ",".
    if ((event.modifiers() & Qt::KeypadModifier) && (event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma))
        return QString(workbook_->formatSettings().decimalSeparator);
    return event.text();
}

void SheetView::actOnKey(int code, int shift, const QString& text)
{
    const bool extend = shift & ui::vbShiftMask;
    const bool ctrl = shift & ui::vbCtrlMask;
    const bool alt = shift & ui::vbAltMask;
    const ViewLayout& l = layout();
    switch (code) {
    case ui::vbKeyUp: moveActive(-1, 0, extend, ctrl); return;
    case ui::vbKeyDown: moveActive(1, 0, extend, ctrl); return;
    case ui::vbKeyLeft: moveActive(0, -1, extend, ctrl); return;
    case ui::vbKeyRight: moveActive(0, 1, extend, ctrl); return;
    case ui::vbKeyPageUp: pageMove(-1, extend); return;
    case ui::vbKeyPageDown: pageMove(1, extend); return;
    case ui::vbKeyHome:
        // Home goes to the first shown column after the frozen ones, and with Ctrl to the first
        // shown row after them too: with 2 frozen rows and row 3 hidden, that is row 4.
        setActiveAndSelect(ctrl ? nextRow(l.frozenRows(), 1) : Row(), nextCol(l.frozenCols(), 1), extend);
        return;
    case ui::vbKeyEnd:
        if (ctrl)
            setActiveAndSelect(std::max(1, sheet().lastRow()), std::max(1, sheet().lastCol()), extend);
        else
            setActiveAndSelect(Row(), jumpCol(Row(), Col(), 1), extend);
        return;
    case ui::vbKeyReturn:
    case ui::vbKeyTab: moveAfterEntry(code, shift); return;
    // F2 opens the present entry and leaves the arrow keys to the caret, while Backspace below
    // opens an empty one that the arrow keys finish.
    case ui::vbKeyF2: startEdit(sheet().entryText(Row(), Col()), true, false); return;
    case ui::vbKeyDelete: clearSelectionContents(); return;
    case ui::vbKeyBack: startEdit(QString(), true, true); return;
    default: break;
    }
    // Ctrl combinations end here whether or not they are known, so that they do not start an
    // entry.
    if (ctrl && !alt) {
        switch (code) {
        case 'C': copySelection(false); return;
        case 'X': copySelection(true); return;
        case 'V': pasteAtActive(); return;
        default: return;
        }
    }
    if (!alt && !text.isEmpty() && text.at(0).isPrint())
        typeCharacter(text.at(0).unicode());
}

// Answers whether the character went into an edit. It is false when the handler of KeyPress set it
// to 0 or when the edit could not start.
bool SheetView::typeCharacter(int code)
{
    Q_EMIT KeyPress(code);
    if (code == 0)
        return false;
    // The handler of KeyPress can open an edit itself; the character then joins that text instead
    // of replacing it.
    if (editing_) {
        (editInBar_ ? editBar_ : editor_)->insert(QString(QChar(code)));
        return true;
    }
    return startEdit(QString(QChar(code)), true, true);
}

// Edits

bool SheetView::beginEdit(bool clear, bool inCellFocus, bool arrowsExitEdit)
{
    if (editing_)
        return true;
    return startEdit(clear ? QString() : sheet().entryText(Row(), Col()), inCellFocus, arrowsExitEdit);
}

bool SheetView::startEdit(const QString& proposed, bool inCellFocus, bool arrowsExit, bool inBar)
{
    if (editing_)
        return true;
    leaveObjects();
    const int row = Row(), col = Col();
    // The cell is checked before StartEdit is emitted, so handlers do not hear of an edit that
    // cannot take place.
    if (!sheet().canEdit(row, col)) {
        ui::Beep();
        return false;
    }
    QString text = proposed;
    int cancel = 0;
    // The handler can replace the proposed text or refuse the edit by setting cancel.
    Q_EMIT StartEdit(text, cancel);
    if (cancel != 0)
        return false;
    if (editing_) // the handler started it
        return true;
    editing_ = true;
    // The bar gets the focus when the edit comes from it, or when the caller does not want it in
    // the cell and the bar is shown. editor_ appears over the cell in both cases.
    editInBar_ = inBar || (!inCellFocus && showEditBar_);
    arrowsExit_ = arrowsExit;
    // The cell is remembered so that store() writes to it even if the active cell or the current
    // sheet has changed by then.
    editSheet_ = workbook_->currentSheet();
    editRow_ = row;
    editCol_ = col;
    syncingText_ = true;
    editor_->setText(text);
    editBar_->setText(text);
    nameBox_->setText(CellName(row, col));
    syncingText_ = false;
    // Scrolling comes before placing, because the editor's rectangle is taken from the layout
    // after the scroll.
    ensureVisible(row, col);
    placeEditor();
    editor_->show();
    editor_->setCursorPosition(int(text.size()));
    // editing_ is already true when the focus moves, which keeps the FocusIn case of eventFilter
    // from starting a second edit.
    if (editInBar_) {
        editBar_->setFocus();
        editBar_->setCursorPosition(int(text.size()));
    } else {
        editor_->setFocus();
    }
    return true;
}

QString SheetView::editText() const
{
    return editing_ ? editor_->text() : QString();
}

// True means that no edit is open any more, so callers may go on. On false the text stays in the
// editor with the focus on it, and callers give up what they were about to do.
bool SheetView::finishEdit()
{
    if (!editing_)
        return true;
    QString text = editor_->text();
    int cancel = 0;
    // The handler can change the text before it is stored, or set cancel to keep the edit open.
    Q_EMIT EndEdit(text, cancel);
    if (!editing_) // the handler abandoned it
        return true;
    if (cancel != 0 || !store(text)) {
        // The beep is for an entry the sheet refused; a handler that cancelled gets none.
        if (cancel == 0)
            ui::Beep();
        (editInBar_ ? editBar_ : editor_)->setFocus();
        return false;
    }
    // The editor closes before Modified is emitted, so a handler finds the view out of the edit
    // and can start another.
    closeEditor();
    Q_EMIT Modified();
    scheduleRecalcCheck();
    return true;
}

bool SheetView::store(const QString& text)
{
    // While this is set, cellsChanged does not schedule the recalculation check. An Error from the
    // sheet, such as for an entry it cannot accept, is turned into false.
    storing_ = true;
    bool stored = true;
    try {
        workbook_->sheet(editSheet_).setEntry(editRow_, editCol_, text);
    } catch (const Error&) {
        stored = false;
    }
    storing_ = false;
    return stored;
}

void SheetView::abandonEdit()
{
    if (!editing_)
        return;
    closeEditor();
    Q_EMIT CancelEdit();
}

void SheetView::closeEditor()
{
    // Read before hiding, because a hidden widget loses the focus. The view takes it back just
    // when an editor had it, so closing an edit does not draw the focus from another control.
    const bool hadFocus = editor_->hasFocus() || editBar_->hasFocus();
    // Must be cleared before syncEditBar, which does nothing during an edit.
    editing_ = false;
    editInBar_ = false;
    editor_->hide();
    if (hadFocus)
        setFocus();
    syncEditBar();
    viewport()->update();
}

void SheetView::moveAfterEntry(int keyCode, int shift)
{
    const bool back = shift & ui::vbShiftMask;
    const bool down = keyCode == ui::vbKeyReturn;
    const ::sheet::Selection& sel = sheet().selection();
    if (sel.areas.size() == 1 && (sel.areas.front().rowCount() > 1 || sel.areas.front().colCount() > 1)) {
        // within a block the active cell walks the block
        const Range& a = sel.areas.front();
        // In B2:C3, Return goes B2, B3, C2, C3 and back to B2, and Tab goes B2, C2, B3, C3; with
        // Shift the way is reversed. The block stays selected.
        int row = Row(), col = Col();
        const int step = back ? -1 : 1;
        if (down) {
            row += step;
            if (row > a.row2 || row < a.row1) {
                row = back ? a.row2 : a.row1;
                col += step;
                if (col > a.col2 || col < a.col1)
                    col = back ? a.col2 : a.col1;
            }
        } else {
            col += step;
            if (col > a.col2 || col < a.col1) {
                col = back ? a.col2 : a.col1;
                row += step;
                if (row > a.row2 || row < a.row1)
                    row = back ? a.row2 : a.row1;
            }
        }
        userSelect([&] { sheet().setActiveCell(row, col); });
        ensureVisible(row, col);
        return;
    }
    // With a single cell or several areas selected, the move selects just the neighbouring cell.
    if (down)
        moveActive(back ? -1 : 1, 0, false, false);
    else
        moveActive(0, back ? -1 : 1, false, false);
}

// Selection and navigation

void SheetView::userSelect(const std::function<void()>& change)
{
    leaveObjects();
    // A copy and not a reference, since change() alters the sheet's own selection and the
    // comparison below needs the former one. Setting the same selection again emits nothing.
    const ::sheet::Selection before = sheet().selection();
    change();
    if (sheet().selection() != before) {
        viewport()->update();
        syncEditBar();
        Q_EMIT SelChange();
    }
}

int SheetView::nextRow(int row, int step) const
{
    const Sheet& s = sheet();
    // Steps over hidden rows: with rows 4 and 5 hidden, going down from 3 gives 6. When no shown
    // row is left in that direction the start is answered, brought within the sheet; a start of 0
    // is allowed and gives the first shown row.
    int r = row + step;
    while (r >= 1 && r <= s.rowCount() && s.rowHidden(r))
        r += step;
    return r >= 1 && r <= s.rowCount() ? r : std::clamp(row, 1, s.rowCount());
}

int SheetView::nextCol(int col, int step) const
{
    const Sheet& s = sheet();
    // The same walk as nextRow, along the columns.
    int c = col + step;
    while (c >= 1 && c <= s.colCount() && s.colHidden(c))
        c += step;
    return c >= 1 && c <= s.colCount() ? c : std::clamp(col, 1, s.colCount());
}

namespace {

// Ctrl with an arrow: to the end of the run of filled lines, or to the next filled one, or to the
// edge. The search for a filled line stops at `end`.
int Jump(int from, int step, int end, int max, const std::function<bool(int)>& filled)
{
    // The bound given by `end` spares testing the empty rows below the used ones, while max is the
    // sheet's edge.
    const auto inside = [&](int i) { return i >= 1 && i <= max && (step > 0 ? i <= end : i >= end); };
    int i = from + step;
    if (i < 1 || i > max)
        return from;
    // With rows 2, 3, 4 and 9 filled, going down from 2 gives 4 (the end of the run), from 4 gives
    // 9 (the next filled one), and from 9 the last row of the sheet.
    if (filled(from) && filled(i)) {
        while (inside(i + step) && filled(i + step))
            i += step;
        return i;
    }
    for (; inside(i); i += step)
        if (filled(i))
            return i;
    return step > 0 ? max : 1;
}

} // namespace

int SheetView::jumpRow(int row, int col, int step) const
{
    const Sheet& s = sheet();
    // No row below the last used one can be filled, so the downward search stops there. A formula
    // with an empty result still counts as filled.
    return Jump(row, step, step > 0 ? std::min(std::max(s.lastRow(), row), s.rowCount()) : 1, s.rowCount(),
                [&](int r) { return !s.value(r, col).isEmpty() || s.hasFormula(r, col); });
}

int SheetView::jumpCol(int row, int col, int step) const
{
    const Sheet& s = sheet();
    return Jump(col, step, step > 0 ? s.colCount() : 1, s.colCount(),
                [&](int c) { return !s.value(row, c).isEmpty() || s.hasFormula(row, c); });
}

void SheetView::moveActive(int dRow, int dCol, bool extend, bool jump)
{
    const ::sheet::Selection& sel = sheet().selection();
    const CellRef active = sel.active;
    CellRef from = active;
    if (extend) {
        // the moving corner is the one facing the active cell
        const Range& a = sel.areas.back();
        // With B2 active in B2:D5 the moving corner is D5, and Shift+Down makes the block B2:D6.
        // With B5 active in B2:B5 it is B2, so the block shrinks or grows at its upper end.
        from.row = a.row1 == active.row ? a.row2 : a.row1;
        from.col = a.col1 == active.col ? a.col2 : a.col1;
    }
    CellRef to = from;
    if (dRow)
        to.row = jump ? jumpRow(from.row, from.col, dRow) : nextRow(from.row, dRow);
    if (dCol)
        to.col = jump ? jumpCol(from.row, from.col, dCol) : nextCol(from.col, dCol);
    setActiveAndSelect(to.row, to.col, extend);
}

void SheetView::setActiveAndSelect(int row, int col, bool extend)
{
    row = std::clamp(row, 1, sheet().rowCount());
    col = std::clamp(col, 1, sheet().colCount());
    userSelect([&] {
        Sheet& s = sheet();
        if (extend) {
            ::sheet::Selection sel = s.selection();
            // Extending leaves the active cell where it is and spans the last area anew from it to
            // the given cell.
            const CellRef active = sel.active;
            sel.areas.back() = Range{active.row, active.col, row, col}.normalized();
            s.setSelection(sel);
        } else {
            s.setSelection(Range::cell(row, col));
        }
    });
    // The cell that moved is brought into view, which for an extended block is its moving corner
    // and not the active cell.
    ensureVisible(row, col);
}

void SheetView::pageMove(int direction, bool extend)
{
    const ViewLayout& l = layout();
    const int rows = std::max(1, l.fullRowsShown());
    // Both the active row and the top row move by as many shown rows as fit: with 20 rows on view,
    // active row 5 and top row 1 become 25 and 21. Hidden rows do not count.
    int target = Row();
    for (int i = 0; i < rows; ++i)
        target = nextRow(target, direction);
    int top = l.topRow();
    for (int i = 0; i < rows; ++i) {
        const int next = nextRow(top, direction);
        // Going up, the scrolled part must not begin inside the frozen rows.
        if (next <= l.frozenRows())
            break;
        top = next;
    }
    if (top != l.topRow()) {
        sheet().setTopLeft(top, l.leftCol());
        sync();
    }
    setActiveAndSelect(target, Col(), extend);
}

void SheetView::ensureVisible(int row, int col)
{
    // A hidden view has no area yet: a scroll fitted to its stand-in size would stay once it shows.
    if (!isVisible())
        return;
    const ViewLayout& l = layout();
    // the first line of the scrolled pane that shows `line` whole, along one axis
    const auto firstShown = [](int line, int frozen, int first, int start, int end, auto sizeOf, auto posOf) {
        if (line <= frozen)
            return first;
        if (line < first)
            return line;
        if (posOf(line) + sizeOf(line) <= end)
            return first;
        int used = sizeOf(line);
        int shown = line;
        for (int i = line - 1; i > frozen && used + sizeOf(i) <= end - start; --i) {
            used += sizeOf(i);
            shown = i;
        }
        return shown;
    };
    const int top = firstShown(
        row, l.frozenRows(), l.topRow(), l.scrollY(), l.area().height(), [&](int r) { return l.rowSize(r); },
        [&](int r) { return l.rowTop(r); });
    const int left = firstShown(
        col, l.frozenCols(), l.leftCol(), l.scrollX(), l.area().width(), [&](int c) { return l.colSize(c); },
        [&](int c) { return l.colLeft(c); });
    if (top != l.topRow() || left != l.leftCol()) {
        sheet().setTopLeft(top, left);
        sync();
    }
}

// Cells of a range the user may change: on a protected sheet no locked cell holding something.
bool SheetView::selectionEditable(const Range& range) const
{
    const Sheet& s = sheet();
    if (!s.isProtected())
        return true;
    bool editable = true;
    // The visit runs to its end; once a locked cell is found the flag spares the remaining checks.
    s.visitCells(range, [&](int row, const Cell& cell) {
        if (editable && !s.canEdit(row, cell.col))
            editable = false;
    });
    return editable;
}

void SheetView::clearSelectionContents()
{
    Sheet& s = sheet();
    // A copy, because clearing emits signals whose handlers may change the selection during the
    // loops.
    const std::vector<Range> areas = s.selection().areas;
    // The areas are checked together before one is cleared, so a locked cell in the last area does
    // not leave the first ones emptied.
    for (const Range& a : areas)
        if (!selectionEditable(a)) {
            ui::Beep();
            return;
        }
    // With nothing to clear, no change is reported.
    bool any = false;
    for (const Range& a : areas)
        s.visitCells(a, [&](int, const Cell& cell) { any = any || !cell.value.isEmpty() || cell.formula; });
    if (!any)
        return;
    for (const Range& a : areas)
        s.clear(a, ClearKind::Contents);
    Q_EMIT Modified();
    scheduleRecalcCheck();
}

void SheetView::copySelection(bool cut)
{
    const Sheet& s = sheet();
    // Of several selected areas just the first is copied.
    const Range area = s.selection().areas.front();
    if (cut) {
        // A cut empties its cells when pasted, so they must be open to change now; a plain copy
        // needs no such check.
        if (!selectionEditable(area)) {
            ui::Beep();
            return;
        }
        EditCut(s, area);
    } else {
        EditCopy(s, area);
    }
}

void SheetView::pasteAtActive()
{
    // Taken before measuring, so that the target below has the size of what EditPaste will paste.
    TakeSystemClipboard(sheet().workbook());
    const ClipData& data = ClipboardData();
    if (data.isEmpty())
        return;
    Sheet& s = sheet();
    const int row = Row(), col = Col();
    // Computed before EditPaste, because pasting a cut empties the clipboard that data refers to.
    // The sums are held to the sheet's limits for the check and the selection; a block that does
    // not fit is left for the paste to refuse.
    const Range target{row, col, std::min(MaxRows, row + data.source.rowCount() - 1),
                       std::min(MaxCols, col + data.source.colCount() - 1)};
    if (s.isProtected()) {
        // Counted in 64 bits, as the product of rows and columns can pass the range of int. Blocks
        // above the limit are refused unchecked on a protected sheet.
        const qint64 cells = qint64(target.rowCount()) * target.colCount();
        bool editable = cells <= MaxCheckedCells;
        for (int r = target.row1; editable && r <= target.row2; ++r)
            for (int c = target.col1; editable && c <= target.col2; ++c)
                editable = s.canEdit(r, c);
        if (!editable) {
            ui::Beep();
            return;
        }
    }
    try {
        EditPaste(s, row, col);
    } catch (const Error&) {
        ui::Beep();
        return;
    }
    userSelect([&] { s.setSelection(target); });
    Q_EMIT Modified();
    scheduleRecalcCheck();
}

// Mouse

int SheetView::ButtonCode(Qt::MouseButtons buttons)
{
    // Adds up the codes of the buttons given, so it serves both a single pressed button and the
    // set held during a move.
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= LeftButton;
    if (buttons & Qt::RightButton)
        code |= RightButton;
    if (buttons & Qt::MiddleButton)
        code |= MiddleButton;
    return code;
}

int SheetView::objectAt(const QPoint& pos) const
{
    const ViewLayout& l = layout();
    if (pos.x() < l.headerWidth() || pos.y() < l.headerHeight())
        return 0;
    const auto& objects = sheet().objects();
    // Searched from the end of the list, so where objects overlap the later one is hit. 0 means
    // that no object is there.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (!it->visible)
            continue;
        const QRectF r = ObjectRect(*it, l);
        if (it->kind == DrawingObject::Kind::Line) {
            const QLineF line(r.topLeft(), r.bottomRight());
            const QPointF d = line.p2() - line.p1();
            const double length2 = d.x() * d.x() + d.y() * d.y();
            // Finds the nearest point of the line: t is 0 at its start and 1 at its end. For a
            // line from (0,0) to (100,0) and a press at (50,3), t is 0.5 and the distance 3, a hit
            // within 4 pixels. A line without length is treated as a point.
            double t = length2 > 0 ? QPointF::dotProduct(QPointF(pos) - line.p1(), d) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const QPointF nearest = line.p1() + t * d;
            if (QLineF(nearest, QPointF(pos)).length() <= 4)
                return it->id;
        } else if (r.normalized().adjusted(-2, -2, 2, 2).contains(pos)) {
            return it->id;
        }
    }
    return 0;
}

void SheetView::pressObject(int id, const QPoint& pos)
{
    Sheet& s = sheet();
    // Loops over a copy, since a handler of ObjLostFocus may change the selected objects.
    for (const int other : std::vector<int>(s.selectedObjects()))
        if (other != id)
            if (const DrawingObject* o = s.object(other))
                Q_EMIT ObjLostFocus(o->name, other);
    s.selectObjects({id});
    // Looked up after those signals, because a handler may have removed the object.
    DrawingObject* o = s.object(id);
    if (!o)
        return;
    bool changed = false;
    if (o->kind == DrawingObject::Kind::CheckBox) {
        o->checked = o->checked == 1 ? 0 : 1;
        changed = true;
    } else if (o->kind == DrawingObject::Kind::ListBox && !o->items.isEmpty()) {
        const QRectF r = ObjectRect(*o, layout()).normalized();
        QFont font(o->font.name);
        font.setPointSizeF(std::max(1.0, o->font.size / 20.0 * ViewScale() / 100.0));
        const int line = std::max(1, QFontMetrics(font).height());
        // Items count from 1: with the top at 100, lines of 16 pixels and a press at 134, (134 -
        // 100 - 1) / 16 is 2 whole lines, so item 3.
        const int item = int((pos.y() - r.top() - 1) / line) + 1;
        if (item >= 1 && item <= o->items.size() && item != o->selectedItem) {
            o->selectedItem = item;
            changed = true;
        }
    }
    // The name is copied because the handler of ObjClick may delete the object it belongs to.
    const QString name = o->name;
    viewport()->update();
    Q_EMIT ObjClick(name, id);
    if (changed)
        Q_EMIT Modified();
}

void SheetView::leaveObjects()
{
    Sheet& s = sheet();
    const std::vector<int> ids = s.selectedObjects();
    if (ids.empty())
        return;
    // The names are gathered and the selection emptied before the first signal, so handlers see
    // the objects already left and can delete them.
    std::vector<QString> names;
    for (const int id : ids) {
        const DrawingObject* o = s.object(id);
        names.push_back(o ? o->name : QString());
    }
    s.selectObjects({});
    viewport()->update();
    for (size_t i = 0; i < ids.size(); ++i)
        Q_EMIT ObjLostFocus(names[i], ids[i]);
}

void SheetView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint twips = toTwips(pos);
    const int shift = ui::ShiftState(event->modifiers());
    // Emitted before anything is done, while a former edit is still open. If that edit then
    // refuses to finish, the press has no further effect.
    Q_EMIT MouseDown(ButtonCode(event->button()), shift, twips.x(), twips.y());
    if (editing_ && !finishEdit())
        return;
    setFocus();
    const ViewLayout& l = layout();
    const int row = l.rowAt(pos.y());
    const int col = l.colAt(pos.x());
    // Kept so that mouseReleaseEvent can tell whether a Click began and ended in the same cell.
    pressRow_ = row;
    pressCol_ = col;
    drag_ = Drag::None;
    if (event->button() != Qt::LeftButton)
        return;
    // Objects lie over the cells and get the press first.
    if (const int id = objectAt(pos)) {
        pressObject(id, pos);
        return;
    }
    leaveObjects();
    if (allowResize_ && row == 0 && col > 0)
        if (const int edge = l.colEdgeAt(pos.x(), SizingSlack); edge > 0 && pos.x() >= l.headerWidth() + SizingSlack) {
            drag_ = Drag::ColSize;
            sizing_ = edge;
            // The distance from the pointer to the edge, kept so that the edge does not jump to
            // the pointer: with the edge at 200 and a press at 198 it is 2.
            sizingOffset_ = l.colLeft(edge) + l.colSize(edge) - pos.x();
            return;
        }
    if (allowResize_ && col == 0 && row > 0)
        if (const int edge = l.rowEdgeAt(pos.y(), SizingSlack); edge > 0 && pos.y() >= l.headerHeight() + SizingSlack) {
            drag_ = Drag::RowSize;
            sizing_ = edge;
            sizingOffset_ = l.rowTop(edge) + l.rowSize(edge) - pos.y();
            return;
        }
    if (row < 0 || col < 0)
        return;
    const bool extend = shift & ui::vbShiftMask;
    // Shift wins when both keys are held: the last area is extended and none is added.
    const bool add = (shift & ui::vbCtrlMask) && !extend;
    userSelect([&] {
        Sheet& s = sheet();
        ::sheet::Selection sel = s.selection();
        const CellRef active = sel.active;
        Range area;
        CellRef newActive;
        if (row == 0 && col == 0) {
            area = Range::wholeSheet();
            newActive = {l.topRow(), l.leftCol()};
            // anchor_ is the corner that stays fixed while dragTo moves the other. The corner
            // heading selects the whole sheet and starts no drag.
            anchor_ = {1, 1};
        } else if (row == 0) {
            anchor_ = {1, extend ? active.col : col};
            area = Range::cols(std::min(anchor_.col, col), std::max(anchor_.col, col));
            // When extending, the active cell keeps its row; otherwise it takes the top row on
            // view, so selecting a column does not call for scrolling.
            newActive = {extend ? active.row : l.topRow(), anchor_.col};
            drag_ = Drag::Cols;
        } else if (col == 0) {
            anchor_ = {extend ? active.row : row, 1};
            area = Range::rows(std::min(anchor_.row, row), std::max(anchor_.row, row));
            newActive = {anchor_.row, extend ? active.col : l.leftCol()};
            drag_ = Drag::Rows;
        } else {
            anchor_ = extend ? active : CellRef{row, col};
            area = Range{anchor_.row, anchor_.col, row, col}.normalized();
            newActive = anchor_;
            drag_ = Drag::Cells;
        }
        if (add) {
            sel.areas.push_back(area);
        } else if (extend) {
            sel.areas.back() = area;
        } else {
            sel.areas = {area};
        }
        sel.active = newActive;
        s.setSelection(sel);
    });
}

void SheetView::dragTo(const QPoint& pos)
{
    const ViewLayout& l = layout();
    // past the edges the sheet scrolls one line at a time
    int top = l.topRow(), left = l.leftCol();
    // A column drag does not scroll down and a row drag does not scroll to the right, as their
    // selection has no end that way. Scrolling back over the frozen lines is left out when the
    // drag began within them.
    if (pos.y() >= l.area().height() && drag_ != Drag::Cols)
        top = nextRow(top, 1);
    else if (pos.y() < l.scrollY() && pos.y() >= l.headerHeight() && top > l.frozenRows() + 1 &&
             anchor_.row > l.frozenRows())
        top = nextRow(top, -1);
    if (pos.x() >= l.area().width() && drag_ != Drag::Rows)
        left = nextCol(left, 1);
    else if (pos.x() < l.scrollX() && pos.x() >= l.headerWidth() && left > l.frozenCols() + 1 &&
             anchor_.col > l.frozenCols())
        left = nextCol(left, -1);
    if (top != l.topRow() || left != l.leftCol()) {
        sheet().setTopLeft(top, left);
        sync();
    }
    const ViewLayout& now = layout();
    // A pointer outside the cells counts as being at their nearest edge, so the selection goes on
    // to the last line on view.
    const int y = std::clamp(pos.y(), now.headerHeight(), now.area().height() - 1);
    const int x = std::clamp(pos.x(), now.headerWidth(), now.area().width() - 1);
    int row = now.rowAt(y);
    int col = now.colAt(x);
    // The sheet may end before the pane does; the last line shown stands in for the empty space.
    if (row <= 0)
        row = now.lastRowShown();
    if (col <= 0)
        col = now.lastColShown();
    if (row <= 0 || col <= 0)
        return;
    userSelect([&] {
        Sheet& s = sheet();
        ::sheet::Selection sel = s.selection();
        // The last area is the one begun by the press; areas added before it with Ctrl stay as
        // they are.
        switch (drag_) {
        case Drag::Cols: sel.areas.back() = Range::cols(std::min(anchor_.col, col), std::max(anchor_.col, col)); break;
        case Drag::Rows: sel.areas.back() = Range::rows(std::min(anchor_.row, row), std::max(anchor_.row, row)); break;
        default: sel.areas.back() = Range{anchor_.row, anchor_.col, row, col}.normalized(); break;
        }
        s.setSelection(sel);
    });
}

void SheetView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint twips = toTwips(pos);
    Q_EMIT MouseMove(ButtonCode(event->buttons()), ui::ShiftState(event->modifiers()), twips.x(), twips.y());
    const ViewLayout& l = layout();
    switch (drag_) {
    case Drag::ColSize: {
        // With the column's left edge at 100, an offset of 2 and the pointer at 250, the width is
        // 152 pixels, or 2280 twips at 15 twips per pixel and full zoom. Dragging past the left
        // edge stops at 0.
        const int pixels = std::max(0, pos.x() + sizingOffset_ - l.colLeft(sizing_));
        sheet().setColWidth(sizing_, sizing_, int(std::lround(pixels / pixelsPerTwip())));
        sync();
        return;
    }
    case Drag::RowSize: {
        const int pixels = std::max(0, pos.y() + sizingOffset_ - l.rowTop(sizing_));
        sheet().setRowHeight(sizing_, sizing_, int(std::lround(pixels / pixelsPerTwip())));
        sync();
        return;
    }
    case Drag::Cells:
    case Drag::Rows:
    case Drag::Cols:
        if (event->buttons() & Qt::LeftButton)
            dragTo(pos);
        return;
    case Drag::None: break;
    }
    // A pointer set through setMousePointer stays the same over the headings' edges too.
    if (mousePointer_ != 0)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (allowResize_) {
        const int row = l.rowAt(pos.y()), col = l.colAt(pos.x());
        if (row == 0 && col > 0 && l.colEdgeAt(pos.x(), SizingSlack) > 0)
            shape = Qt::SplitHCursor;
        else if (col == 0 && row > 0 && l.rowEdgeAt(pos.y(), SizingSlack) > 0)
            shape = Qt::SplitVCursor;
    }
    viewport()->setCursor(shape);
}

void SheetView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint twips = toTwips(pos);
    Q_EMIT MouseUp(ButtonCode(event->button()), ui::ShiftState(event->modifiers()), twips.x(), twips.y());
    // Cleared before the cases below, so the drag is over whichever of them returns.
    const Drag drag = drag_;
    drag_ = Drag::None;
    // The sizes were already applied during the drag; the change is reported once, at its end.
    if (drag == Drag::ColSize || drag == Drag::RowSize) {
        Q_EMIT Modified();
        return;
    }
    if (event->button() != Qt::LeftButton || pressRow_ < 0 || pressCol_ < 0)
        return;
    const ViewLayout& l = layout();
    const int row = l.rowAt(pos.y()), col = l.colAt(pos.x());
    const int pressRow = pressRow_, pressCol = pressCol_;
    // Forgotten before Click is emitted, so that one press gives at most one Click.
    pressRow_ = pressCol_ = -1;
    if (row == pressRow && col == pressCol)
        Q_EMIT Click(row, col);
}

void SheetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || objectAt(pos))
        return;
    if (editing_ && !finishEdit())
        return;
    const ViewLayout& l = layout();
    const int row = l.rowAt(pos.y()), col = l.colAt(pos.x());
    if (row < 0 || col < 0)
        return;
    // A double click on a column's sizing edge belongs to sizing and gives no DblClick.
    if (row == 0 && col > 0 && allowResize_ && l.colEdgeAt(pos.x(), SizingSlack) > 0)
        return;
    pressRow_ = pressCol_ = -1; // no Click for the second release
    doubleClickEditCancelled_ = false;
    Q_EMIT DblClick(row, col);
    // Editing starts unless the handler of DblClick opened an edit, cancelled this one or moved
    // the active cell.
    if (row > 0 && col > 0 && !editing_ && !doubleClickEditCancelled_ && Row() == row && Col() == col)
        startEdit(sheet().entryText(row, col), true, false);
}

// Drag and drop

void SheetView::dragEnterEvent(QDragEnterEvent* event)
{
    // Kept for dragLeaveEvent, whose event does not tell the source.
    dragSource_ = event->source();
    const QPoint twips = toTwips(event->position().toPoint());
    // The dragged data is at hand while the handlers run, and the former value comes back on
    // return, since the event owns the data.
    const QScopedValueRollback data(dragData_, event->mimeData());
    dropAccepted_ = true;
    Q_EMIT DragOver(event->source(), twips.x(), twips.y(), DragEnter);
    // Entering is always accepted, so that the moves that follow can accept or refuse.
    event->acceptProposedAction();
}

void SheetView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint twips = toTwips(event->position().toPoint());
    const QScopedValueRollback data(dragData_, event->mimeData());
    // Each move counts as accepted unless a handler of DragOver says otherwise.
    dropAccepted_ = true;
    Q_EMIT DragOver(event->source(), twips.x(), twips.y(), DragOverState);
    if (dropAccepted_)
        event->acceptProposedAction();
    else
        event->ignore();
}

void SheetView::dragLeaveEvent(QDragLeaveEvent*)
{
    // A leave event has no position either, so the cursor's present one is used.
    const QPoint twips = toTwips(viewport()->mapFromGlobal(QCursor::pos()));
    Q_EMIT DragOver(dragSource_, twips.x(), twips.y(), DragLeave);
    dragSource_ = nullptr;
}

void SheetView::dropEvent(QDropEvent* event)
{
    const QPoint twips = toTwips(event->position().toPoint());
    dragSource_ = nullptr;
    const QScopedValueRollback data(dragData_, event->mimeData());
    Q_EMIT DragDrop(event->source(), twips.x(), twips.y());
    event->acceptProposedAction();
}

// The editor and the edit bar

bool SheetView::eventFilter(QObject* watched, QEvent* event)
{
    const bool isEditor = watched == editor_ || watched == editBar_;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isEditor) {
            // Without an edit the bar handles its keys as a plain line edit.
            if (!editing_ && watched == editBar_)
                return false;
            // the editor gets what the sheet leaves, and nothing goes on to the sheet
            if (!keyDownAndAct(static_cast<QKeyEvent*>(event), true))
                static_cast<QObject*>(watched)->event(event);
            // Qt passes an unaccepted key event on to the parent widget, where the view would act
            // on it again.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyRelease:
        if (isEditor) {
            keyReleaseEvent(static_cast<QKeyEvent*>(event));
            event->accept();
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (watched == editBar_ && !editing_) {
            // Focus given by the user starts an edit in the bar, while focus set from code does
            // not. If the edit is refused, the view takes the focus back in a later turn of the
            // event loop, when the present focus change is over.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::ShortcutFocusReason)
                if (!startEdit(sheet().entryText(Row(), Col()), false, false, true))
                    QTimer::singleShot(0, this, [this] { setFocus(); });
        }
        break;
    case QEvent::MouseMove:
        if (watched != editor_) {
            // over the edit bar: positions of the control all the same
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Mapped from the child to the view, so the positions run on without a jump between
            // the bar and the cells.
            const QPoint p = static_cast<QWidget*>(watched)->mapTo(this, mouse->position().toPoint());
            Q_EMIT MouseMove(ButtonCode(mouse->buttons()), ui::ShiftState(mouse->modifiers()),
                             ui::PixelsToTwipsX(p.x()), ui::PixelsToTwipsY(p.y()));
        }
        break;
    default: break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace sheet
