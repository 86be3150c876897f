// The Qt widget over a workbook: draws its current sheet (visible cells only),
// lets the user select, type, edit in the cell or in an edit bar, navigate with
// the keyboard, resize rows and columns, and raises the spreadsheet control's
// events. Events are Qt signals; arguments passed by reference (key codes,
// edit texts, cancel flags) may be changed by a handler connected directly, and
// the view acts on what the handlers leave.
//
// Geometry that the program reads is in twips of the control (1440 per inch at
// the screen's logical dots per inch), measured from the control's top-left
// corner, edit bar included.
#pragma once

#include "platform/sheet/view/SheetViewLayout.h"
#include "platform/sheet/Workbook.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMimeData;

namespace sheet {

// Writes a workbook in the format of a file format code: 11 an Excel workbook, 12 our own
// workbook file. Any other code: Error(ErrBadArgument) and nothing written.
void WriteWorkbookFile(Workbook& workbook, const QString& path, int formatCode);

class SheetView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Mouse buttons of the mouse events; shift states are ui::vbShiftMask ...
    enum MouseButton { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
    // States of DragOver.
    enum DragState { DragEnter = 0, DragLeave = 1, DragOverState = 2 };
    // MousePointer codes: 0 the view's own pointers, 99 MouseIcon; the others are the usual
    // arrow (1), cross (2), I-beam (3), sizing (5 to 9, 15), up arrow (10), hourglass (11),
    // no-drop (12), arrow and hourglass (13), arrow and question mark (14).
    static constexpr int CustomPointer = 99;

    // A view over its own workbook, or over `workbook` (which must outlive the view).
    explicit SheetView(QWidget* parent = nullptr);
    explicit SheetView(Workbook* workbook, QWidget* parent = nullptr);
    ~SheetView() override;

    Workbook& workbook() const { return *workbook_; }
    // Shows another workbook; nullptr goes back to the view's own. An edit in progress is abandoned.
    void setWorkbook(Workbook* workbook);
    // The sheet shown: the workbook's current sheet.
    Sheet& sheet() const { return workbook_->current(); }

    // Place in a control array (-1: in none).
    int Index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // The active cell.
    int Row() const;
    int Col() const;
    void setRow(int row);
    void setCol(int col);
    // The selection as reference text ("A1:B3,D4"); empty while drawing objects are selected.
    QString Selection() const;
    void setSelection(const QString& text); // Error(ErrBadReference)
    // Scrolls the active cell into view.
    void ShowActiveCell();
    // A press of another button than the left one at (row, col), 0 for a heading: the cell, or
    // the heading's row or column, becomes the selection as under a left press (SelChange),
    // unless the selection holds it already. A cell being edited is ended first; false when
    // its edit goes on.
    bool selectPressed(int row, int col);

    bool ShowEditBar() const { return showEditBar_; }
    void setShowEditBar(bool on);
    bool AllowResize() const { return allowResize_; }
    void setAllowResize(bool on) { allowResize_ = on; }
    // The control's size in twips.
    int Width() const;
    int Height() const;
    // Heading sizes in twips at 100 % (0 when the sheet hides those headings). By default the
    // column headings are as high as a default row and the row headings fit their numbers.
    int HdrHeight() const;
    int HdrWidth() const;
    void setHdrHeight(int twips); // -1: back to the default
    void setHdrWidth(int twips);
    // Zoom of the sheet shown, in percent.
    int ViewScale() const;
    void setViewScale(int percent);
    // Protection of the sheet shown: locked cells refuse edits while it is on.
    bool EnableProtection() const;
    void setEnableProtection(bool on);
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int code);
    QCursor MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QCursor& icon);
    // Repainting of the workbook's views; switched back on, they redraw everything.
    bool Repaint() const { return workbook_->repaint(); }
    void setRepaint(bool on) { workbook_->setRepaint(on); }
    // Character set given to the control (134 the Chinese GB2312 set); texts are Unicode here.
    int CharSet() const { return charSet_; }
    void setCharSet(int charSet) { charSet_ = charSet; }
    // Selection display: 0 hidden, 1 shown, 2 shown while the view has the focus.
    int ShowSelections() const { return showSelections_; }
    void setShowSelections(int mode);
    // Entry of long, multi-line texts: while on, Alt+Enter in an in-cell edit types a line
    // break instead of ending the edit. Off by default.
    bool MultiLineEntry() const { return multiLineEntry_; }
    void setMultiLineEntry(bool on) { multiLineEntry_ = on; }

    // Writes the workbook (WriteWorkbookFile); a control may write its own way.
    virtual void WriteEx(const QString& path, int formatCode);

    // Rectangle of a range in twips of the control (x, y of its top-left corner); a part
    // scrolled away lies outside the control.
    void RangeToTwips(int row1, int col1, int row2, int col2, int& x, int& y, int& width, int& height) const;
    // Row and column at a point in twips: 0 on a heading band, -1 off the cells and headings.
    void TwipsToRC(int x, int y, int& row, int& col) const;
    // Top row and left column of the scrolled panes.
    int TopRow() const;
    int LeftCol() const;

    // Cell edits. begin: starts an in-cell edit of the active cell, empty (`clear`) or with its
    // content; `inCellFocus` puts the focus into the cell; without `arrowsExitEdit` the arrow keys
    // move inside the text. Raises StartEdit; false when refused. finish: ends the edit in
    // progress as Enter does (EndEdit, then the text is stored); false while it goes on.
    // abandon: ends it without storing (CancelEdit).
    bool beginEdit(bool clear = false, bool inCellFocus = true, bool arrowsExitEdit = false);
    bool finishEdit();
    void abandonEdit();
    // From a DblClick handler: the double click starts no in-cell edit of its own.
    void cancelDoubleClickEdit() { doubleClickEditCancelled_ = true; }
    bool isEditing() const { return editing_; }
    // True when the arrow keys end the edit in progress rather than move inside its text.
    bool arrowsExitEdit() const { return arrowsExit_; }
    QString editText() const;

    // The edit bar and the in-cell editor (for the program's focus handling and tests).
    QLineEdit* editBar() const { return editBar_; }
    QLineEdit* cellEditor() const { return editor_; }
    // Where cells and headings are laid out in the cell area.
    const ViewLayout& layout() const;

    // During DragOver and DragDrop: the dragged data (null outside them). A DragOver handler
    // refuses the place with setDropAccepted(false): the pointer then shows the refusal.
    const QMimeData* dragData() const { return dragData_; }
    void setDropAccepted(bool accepted) { dropAccepted_ = accepted; }

Q_SIGNALS:
    // The user changed the selection or moved the active cell.
    void SelChange();
    // An edit starts: `editString` is what it proposes (the typed character, or the cell's
    // content); the handler may replace it. A non-zero `cancel` refuses the edit.
    void StartEdit(QString& editString, int& cancel);
    // An edit ends: `editString` is the typed text, the handler may replace what is stored.
    // A non-zero `cancel` refuses the entry: the edit goes on (until abandonEdit).
    void EndEdit(QString& editString, int& cancel);
    void CancelEdit();
    // Windows virtual-key codes (ui::KeyCode) and shift state bits; a key code set to 0 is
    // consumed, another code is acted on instead.
    void KeyDown(int& keyCode, int& shift);
    // The character typed (set to 0 to consume it, or to another character).
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int& shift);
    // Cell (row, column) clicked or double-clicked; 0 for a heading.
    void Click(int row, int col);
    void DblClick(int row, int col);
    // Mouse events: button(s) (MouseButton bits), shift state, position in twips.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    // The top row or left column of the scrolled panes changed.
    void TopLeftChanged();
    // A drag from `source` (the widget that started it; may be null) is over the view or drops.
    void DragOver(QObject* source, int x, int y, int state);
    void DragDrop(QObject* source, int x, int y);
    // The workbook's formulas were recalculated.
    void RecalcDone();
    // The user changed the sheet: an entry stored, cells cleared or pasted, a size changed,
    // a check box or list box set.
    void Modified();
    // A drawing object was clicked (name, id), and later left for the cells.
    void ObjClick(const QString& name, int id);
    void ObjLostFocus(const QString& name, int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Drag { None, Cells, Rows, Cols, RowSize, ColSize };

    void init();
    void connectWorkbook();
    void relayout();
    void sync();
    void syncScrollBars();
    void syncEditBar();
    void placeEditBar();
    void placeEditor();
    void scheduleRecalcCheck();
    void checkRecalc();
    void applyCursor();
    int headerWidthPixels() const;
    int headerHeightPixels() const;
    int editBarHeight() const;
    double pixelsPerTwip() const;
    QPoint toTwips(const QPoint& viewportPos) const;

    // Keys and edits.
    bool keyDownAndAct(QKeyEvent* event, bool inEditor);
    void actOnKey(int keyCode, int shift, const QString& text);
    // What a key types: the keypad's decimal key types the workbook's decimal separator.
    QString typedText(const QKeyEvent& event) const;
    bool typeCharacter(int code);
    bool startEdit(const QString& proposed, bool inCellFocus, bool arrowsExit, bool inBar = false);
    bool store(const QString& text);
    void closeEditor();
    void moveAfterEntry(int keyCode, int shift);

    // Selection and navigation.
    void userSelect(const std::function<void()>& change);
    void moveActive(int dRow, int dCol, bool extend, bool jump);
    void pageMove(int direction, bool extend);
    void setActiveAndSelect(int row, int col, bool extend);
    void ensureVisible(int row, int col);
    int nextRow(int row, int step) const;
    int nextCol(int col, int step) const;
    int jumpRow(int row, int col, int step) const;
    int jumpCol(int row, int col, int step) const;
    void clearSelectionContents();
    void copySelection(bool cut);
    void pasteAtActive();
    bool selectionEditable(const Range& range) const;

    // Mouse.
    int objectAt(const QPoint& pos) const;
    void pressObject(int id, const QPoint& pos);
    void leaveObjects();
    void dragTo(const QPoint& pos);
    static int ButtonCode(Qt::MouseButtons buttons);

    Workbook* workbook_ = nullptr;
    std::unique_ptr<Workbook> own_;
    mutable ViewLayout layout_;
    mutable bool layoutDirty_ = true;
    QWidget* editBarPanel_ = nullptr;
    QLabel* nameBox_ = nullptr;
    QLineEdit* editBar_ = nullptr;
    QLineEdit* editor_ = nullptr;
    QFont headingFont_;

    int index_ = -1;
    bool showEditBar_ = false;
    bool allowResize_ = true;
    int hdrHeight_ = -1;
    int hdrWidth_ = -1;
    int mousePointer_ = 0;
    QCursor mouseIcon_;
    int charSet_ = 0;
    int showSelections_ = 1;
    bool multiLineEntry_ = false;

    // edit in progress
    bool editing_ = false;
    bool doubleClickEditCancelled_ = false;
    bool editInBar_ = false;
    bool arrowsExit_ = true;
    int editSheet_ = 0;
    int editRow_ = 0;
    int editCol_ = 0;
    bool storing_ = false;
    bool syncingText_ = false;

    // mouse gesture in progress
    Drag drag_ = Drag::None;
    CellRef anchor_;
    int sizing_ = 0;
    int sizingOffset_ = 0; // from the pointer to the edge being dragged
    int pressRow_ = -1;
    int pressCol_ = -1;
    QPointer<QObject> dragSource_;
    const QMimeData* dragData_ = nullptr;
    bool dropAccepted_ = true;

    // what the last notifications saw
    int lastTop_ = 0;
    int lastLeft_ = 0;
    quint64 lastEvaluations_ = 0;
    bool recalcCheckPending_ = false;
    bool syncingScrollBars_ = false;
};

} // namespace sheet
