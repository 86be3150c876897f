// The article window's input: the sheet's keys and mouse, the search box, the
// filter combo, the sort-key button and the scroll bar.
#include "articles/ListArtMatrix.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>

namespace articles {

using startup::Text;

namespace {

constexpr int ShiftCtrlOnly = 2;
constexpr int KeyCodeBackspace = 8, KeyCodeEnter = 13, KeyCodeEscape = 27, KeyCodeSpace = 32, KeyCodePageUp = 33,
              KeyCodePageDown = 34, KeyCodeEnd = 35, KeyCodeHome = 36, KeyCodeLeft = 37, KeyCodeUp = 38,
              KeyCodeRight = 39, KeyCodeDown = 40, KeyCodeDelete = 46, KeyCodeComma = 44;

} // namespace

// Counts the rows from the top one to the lowest that fits the viewport below the header, cut at
// the last article. With top row 3, room down to row 30 and 12 articles, this gives 12 - 3 + 1 =
// 10. The result stays between 1 and 20, so that a page move always advances; 5 is used when the
// top row lies beyond the last article.
int ListArtMatrix::PageSize() const
{
    const sheet::Sheet& sheet = F1BookART->sheet();
    const int top = F1BookART->TopRow();
    const int bottom =
        sheet.rowAtOffset(top, ui::PixelsToTwipsY(F1BookART->viewport()->height()) - F1BookART->HdrHeight());
    const int lastUsable = std::min(bottom, int(list_.rows().size()));
    if (lastUsable < top)
        return 5;
    return std::clamp(lastUsable - top + 1, 1, 20);
}

// A move whose target lies inside the view only changes the current row, held at the last filled
// one when going down. Otherwise the list is asked to bring in articles beyond the edge. Any code
// other than Up, Down and PageDown is treated as PageUp, so callers must pass only these four.
void ListArtMatrix::RowMove(int keyCode)
{
    const int row = F1BookART->Row();
    const int last = std::max(1, int(list_.rows().size()));
    const int g = PageSize();
    EdgeMove move = EdgeMove::Down;
    switch (keyCode) {
    case KeyCodeUp:
        if (row >= 2)
            return MoveCurrentRow(row - 1);
        move = EdgeMove::Up;
        break;
    case KeyCodeDown:
        if (row < ArticleList::ViewRows)
            return MoveCurrentRow(std::min(row + 1, last));
        break;
    case KeyCodePageDown:
        if (row + g <= ArticleList::ViewRows)
            return MoveCurrentRow(std::min(row + g, last));
        move = EdgeMove::PageDown;
        break;
    default:
        if (row - g >= 1)
            return MoveCurrentRow(row - g);
        move = EdgeMove::PageUp;
        break;
    }
    // 0 means that there is no article beyond the edge: a beep, and a page move still goes to the
    // last or the first row. Any other result is the row to make current after the view has been
    // refilled, hence the repaint first.
    const int next = list_.MovePastEdge(move, row, g);
    if (next == 0) {
        ui::Beep();
        if (move == EdgeMove::PageDown)
            MoveCurrentRow(last);
        else if (move == EdgeMove::PageUp)
            MoveCurrentRow(1);
        return;
    }
    PaintRows();
    MoveCurrentRow(next);
}

// Setting keyCode to 0 marks the key as used; leaving it unchanged leaves the key to the caller.
// The wheel, the scroll bar and the search box also come through here with key codes of their own,
// so a change to the arrow keys or Enter affects them as well.
void ListArtMatrix::F1BookART_KeyDown(int& keyCode, int& shift)
{
    ReinitTimer10();
    int code = keyCode;
    startup::TranslateKeypadKeyCode(code, true);
    const bool edit = SharedModeEdit == EditMode;
    const bool ctrl = shift == ShiftCtrlOnly;
    const int row = F1BookART->Row();
    const QChar decimal =
        startup::G().DecimalSeparator.isEmpty() ? QLatin1Char(',') : startup::G().DecimalSeparator.at(0);
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    const bool digit = code >= '0' && code <= '9';
    const bool separator = code == KeyCodeComma || code == decimal.unicode();
    // Must come before the next test, which would leave Delete to the sheet in edit mode.
    if (edit && code == KeyCodeDelete) {
        keyCode = 0;
        DeleteKeyInEditMode();
        return;
    }
    if (edit && code != KeyCodeUp && code != KeyCodeDown && code != KeyCodePageUp && code != KeyCodePageDown)
        return; // the sheet handles the key
    // Outside edit mode a typed character starts a new search: it replaces the text of the box,
    // and the cursor is set behind it so that the next character is appended. Digits and
    // separators pass only without Ctrl, because with Ctrl they enter a quantity further down.
    if (letter || ((digit || separator) && !ctrl)) {
        searchBoxTyping_ = true;
        Text1->setText(QString(QChar(code)));
        Text1->setCursorPosition(1);
        Text1->setFocus();
        searchBoxTyping_ = false;
        keyCode = 0;
        return;
    }
    switch (code) {
    case KeyCodeEnter:
    case KeyCodeSpace: ToggleRowSelection(row); break;
    case KeyCodeEscape:
        keyCode = 0;
        CloseArticleWindow();
        return;
    case KeyCodeLeft:
    case KeyCodeRight: {
        // Left and Right stop with a beep at the first and the last sort key, unlike
        // Command2_Click, which goes round. The pattern is dropped because it belongs to the key
        // it was entered for.
        const int next = ActiveIndexArticles + (code == KeyCodeLeft ? -1 : 1);
        if (next < 0 || next >= SortKeyCount) {
            ui::Beep();
            break;
        }
        ActiveIndexArticles = next;
        ThePattern.clear();
        SizeColumns();
        break;
    }
    case KeyCodeDelete:
        // remove reports whether the row was selected; if it was not, there is nothing to repaint.
        if (row >= 1 && row <= int(list_.rows().size()) &&
            selection_.remove(list_.rows()[std::size_t(row - 1)].bookmark)) {
            PaintRows();
            EnableInsertArticleTools();
        }
        break;
    case KeyCodeBackspace: {
        QString quantity = F1BookART->sheet().text(row, QuantityColumn);
        if (quantity.isEmpty() || row > int(list_.rows().size()))
            break;
        // Takes off the last character: "12" becomes "1", and the next Backspace leaves nothing,
        // which removes the row from the selection.
        quantity.chop(1);
        const QByteArray& bookmark = list_.rows()[std::size_t(row - 1)].bookmark;
        if (quantity.isEmpty())
            selection_.remove(bookmark);
        else
            selection_.setQuantity(bookmark, quantity);
        PaintRows();
        EnableInsertArticleTools();
        break;
    }
    case KeyCodeUp:
    case KeyCodeDown:
    case KeyCodePageUp:
    case KeyCodePageDown: RowMove(code); break;
    case KeyCodeHome:
    // Returns with keyCode unchanged, so Home and End stay with the sheet.
    case KeyCodeEnd: return;
    default:
        if (ctrl && (digit || separator)) {
            // A comma and the user's own separator are both entered as the user's separator.
            TypeQuantityKey(row, digit ? QChar(code) : decimal);
            break;
        }
        keyCode = 0;
        return;
    }
    keyCode = 0;
    F1BookART_SelChange();
    GiveFocusToSSSheet();
}

void ListArtMatrix::ToggleRowSelection(int row)
{
    if (row < 1 || row > int(list_.rows().size()))
        return;
    const QByteArray& bookmark = list_.rows()[std::size_t(row - 1)].bookmark;
    // Removing is tried first; only a row that was not selected goes on to be added, with quantity
    // 1. The message appears when the selection does not accept the row.
    if (!selection_.remove(bookmark) && !selection_.add(bookmark, QStringLiteral("1")))
        ui::MsgBox(Text(3951), ui::vbExclamation, Text(6232));
    PaintRows();
    EnableInsertArticleTools();
}

void ListArtMatrix::TypeQuantityKey(int row, QChar key)
{
    if (row < 1 || row > int(list_.rows().size()))
        return;
    const QString current = F1BookART->sheet().text(row, QuantityColumn);
    // TypeQuantity learns whether the last quantity was typed on this same row, and so whether the
    // key continues an entry or begins one. An unchanged result ends the method before
    // QuantityEntryRow is touched.
    const QString quantity = TypeQuantity(current, key, QuantityEntryRow == row, startup::G().DecimalSeparator);
    if (quantity == current)
        return;
    QuantityEntryRow = row;
    const QByteArray& bookmark = list_.rows()[std::size_t(row - 1)].bookmark;
    // setQuantity fails for a row that is not selected yet; typing a quantity then selects it.
    if (!selection_.setQuantity(bookmark, quantity) && !selection_.add(bookmark, quantity))
        ui::MsgBox(Text(3951), ui::vbExclamation, Text(6232));
    PaintRows();
    F1BookART->setCol(QuantityColumn);
    EnableInsertArticleTools();
}

void ListArtMatrix::DeselectAllBmks()
{
    ReinitTimer10();
    selection_.clear();
    PaintRows();
    EnableInsertArticleTools();
}

// Text set by the program itself is ignored, as is typing while no base is open. The flag's former
// value is put back at the end and not simply cleared, because F1BookART_KeyDown may already have
// raised it around its own setText. The focus returns to the box so that typing can go on.
void ListArtMatrix::Text1_Change()
{
    if (searchBoxSetByCode_ || !base_.isOpen())
        return;
    ReinitTimer10();
    const bool typing = std::exchange(searchBoxTyping_, true);
    const int row = list_.Search(Text1->text());
    PaintRows();
    if (row > 0)
        MoveCurrentRow(row);
    F1BookART_SelChange();
    Text1->setFocus();
    searchBoxTyping_ = typing;
}

void ListArtMatrix::Text1_KeyDown(int& keyCode, int& shift)
{
    ReinitTimer10();
    int code = keyCode;
    startup::TranslateKeypadKeyCode(code, true);
    const QChar decimal =
        startup::G().DecimalSeparator.isEmpty() ? QLatin1Char(',') : startup::G().DecimalSeparator.at(0);
    if (shift == ShiftCtrlOnly && SharedModeEdit != EditMode &&
        ((code >= '0' && code <= '9') || code == KeyCodeComma || code == decimal.unicode())) {
        TypeQuantityKey(F1BookART->Row(), code >= '0' && code <= '9' ? QChar(code) : decimal);
        keyCode = 0;
        GiveFocusToSSSheet();
        return;
    }
    // 0 leaves the key to the box. PageUp and PageDown are passed on as Up and Down, so from the
    // box they move by one row only.
    int sheetKey = 0;
    if (code == KeyCodeEnter)
        sheetKey = KeyCodeEnter;
    else if (code == KeyCodeUp || code == KeyCodePageUp)
        sheetKey = KeyCodeUp;
    else if (code == KeyCodeDown || code == KeyCodePageDown)
        sheetKey = KeyCodeDown;
    if (sheetKey == 0)
        return;
    keyCode = 0;
    GiveFocusToSSSheet();
    int noShift = 0;
    F1BookART_KeyDown(sheetKey, noShift);
}

bool ListArtMatrix::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel moves the cursor by three rows, past the view's edges too.
    if (watched == F1BookART->viewport() && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) {
            for (int i = 0; i < 3; ++i) {
                // Set anew for each step, because F1BookART_KeyDown resets the code to 0 once it
                // has used it.
                int key = delta > 0 ? KeyCodeUp : KeyCodeDown;
                int noShift = 0;
                F1BookART_KeyDown(key, noShift);
            }
        }
        // The wheel event is consumed even without a vertical movement, so the sheet does not
        // scroll by itself.
        return true;
    }
    if (watched == F1BookART->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop))
        return F1BookART_DropEvent(event);
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress)
        return TreeView1_MouseDown(*static_cast<QMouseEvent*>(event));
    // Escape in the filter combo shows the pattern in force again.
    if (watched == Combo1->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        ShowPatternInCombo();
        return true;
    }
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = ui::VirtualKeyCode(*key);
        int shift = ui::ShiftState(key->modifiers());
        Text1_KeyDown(code, shift);
        // A code of 0 says that Text1_KeyDown used the key; otherwise the event goes on to the
        // box.
        if (code == 0)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void ListArtMatrix::Combo1_Apply()
{
    QString requested = Combo1->currentText().trimmed();
    // Both texts stand for no filter. The comparison below ignores case, so asking for "abc" while
    // "ABC" is in force only returns the focus.
    if (requested.toUpper() == Text(6343).trimmed().toUpper() || requested == Text(6342))
        requested.clear();
    if (requested.toUpper() == ThePattern.trimmed().toUpper())
        return GiveFocusToSSSheet();
    // A new filter drops the selection, so the user is asked first if there is one. On any answer
    // but Yes, the pattern in force is shown in the combo again and nothing else changes.
    if (!selection_.empty() && ui::MsgBox(Text(3953) + QStringLiteral("\r\r") + Text(6083),
                                          ui::vbYesNo | ui::vbQuestion, Text(3112)) != ui::vbYes) {
        if (ThePattern.isEmpty() && (Combo1->count() == 0 || Combo1->itemText(0) != Text(6342)))
            Combo1->insertItem(0, Text(6342));
        Combo1->setEditText(ThePattern);
        return GiveFocusToSSSheet();
    }
    selection_.clear();
    ThePattern = requested;
    // Notes which sort key the pattern was entered for; it must be set before SizeColumns.
    PatternField = ActiveIndexArticles;
    SizeColumns();
}

void ListArtMatrix::Command2_Click()
{
    Timer10->stop();
    ActiveIndexArticles = (ActiveIndexArticles + 1) % SortKeyCount;
    ThePattern.clear();
    SizeColumns();
    ReinitTimer10();
}

// A change of exactly one is taken as a click on an arrow and handled like the Up or Down key.
// Anything else is a jump: with 20 for recordsPerPercent_, a value of 500 goes to 25 percent.
void ListArtMatrix::VScroll1_Change(int value)
{
    const int previous = std::exchange(lastScrollValue_, value);
    if (std::abs(value - previous) == 1) {
        int key = value < previous ? KeyCodeUp : KeyCodeDown;
        int noShift = 0;
        F1BookART_KeyDown(key, noShift);
        return;
    }
    const double percent = recordsPerPercent_ > 0 ? value / recordsPerPercent_ : 0;
    int row = list_.ScrollToPercent(percent);
    PaintRows();
    // After a drag, the row of the record the tip showed.
    if (!IsBlankKeys(thumbArticleKeys_))
        if (const int found = list_.FindRow(thumbArticleKeys_))
            row = found;
    // Only after the lookup above, because this also clears thumbArticleKeys_.
    HideThumbTip();
    MoveCurrentRow(row);
    GiveFocusToSSSheet();
    Timer6->start();
}

// The thumb is dragged: the tip shows the sort key of the record there; the
// rows are refilled only when the thumb is let go.
void ListArtMatrix::VScroll1_Scroll(int value)
{
    const double percent = std::clamp(recordsPerPercent_ > 0 ? value / recordsPerPercent_ : 0.0, 0.0, 100.0);
    const int width = SharedModeEdit != ReducedMode ? 5000 : ActiveIndexArticles == KeyDescription ? 4500 : 2500;
    // The tip follows the thumb: the height of the bar is divided into 115 parts, one for each
    // percent. With a bar of 5750 twips a part is 50, so 40 percent puts the tip 2000 + 200 twips
    // below the top of the bar.
    const int top = ui::PixelsToTwipsY(VScroll1->y()) +
                    int(ui::PixelsToTwipsY(VScroll1->height()) / 115.0 * std::round(percent)) + 200;
    const int left = ui::PixelsToTwipsX(VScroll1->x()) - width - 50;
    Text4->setGeometry(ui::TwipsToPixelsX(left), ui::TwipsToPixelsY(top), ui::TwipsToPixelsX(width),
                       ui::TwipsToPixelsY(155) + Text4->fontMetrics().height() / 2);
    thumbArticleKeys_ = list_.KeysAtPercent(percent);
    Text4->setText(thumbArticleKeys_[std::size_t(ActiveIndexArticles)]);
    Text4->show();
    Text4->raise();
    // Keeps the last dragged position, so a VScroll1_Change with the same value sees a difference
    // of 0 and takes the jump, not the single step.
    lastScrollValue_ = value;
}

void ListArtMatrix::HideThumbTip()
{
    thumbArticleKeys_ = {};
    Text4->clear();
    Text4->hide();
}

// Column 0 of an article row toggles its selection. In the header, column FirstKeyColumn + 2 makes
// sort key 2 active; a click on the key already active leaves the order and the filter alone.
void ListArtMatrix::F1BookART_Click(int row, int col)
{
    ReinitTimer10();
    if (row > 0 && col == 0) {
        ToggleRowSelection(row);
    } else if (row == 0 && col >= FirstKeyColumn && col < FirstKeyColumn + SortKeyCount &&
               col != ActiveIndexArticles + FirstKeyColumn) {
        ActiveIndexArticles = col - FirstKeyColumn;
        ThePattern.clear();
        SizeColumns();
    }
    GiveFocusToSSSheet();
}

void ListArtMatrix::F1BookART_MouseDown(int button, int /*shift*/, int x, int y)
{
    ReinitTimer10();
    int row = 0, col = 0;
    F1BookART->TwipsToRC(x, y, row, col);
    if (row < 1 || col < 1 || row > int(list_.rows().size()))
        return;
    // A left press outside edit mode only starts the wait for a long press; the pointer straying
    // or the button being released stops Timer7. The right button selects at once, in edit mode
    // too.
    if (button == sheet::SheetView::LeftButton && SharedModeEdit != EditMode) {
        pressedRow_ = row;
        pressedAt_ = QPoint(x, y);
        Timer7->start();
    } else if (button == sheet::SheetView::RightButton) {
        F1BookART->setRow(row);
        ToggleRowSelection(row);
    }
}

void ListArtMatrix::F1BookART_MouseUp()
{
    Timer7->stop();
}

// Press and hold: the row joins the selection (a selected row stays as it is).
void ListArtMatrix::Timer7_Timer()
{
    // The row is checked again because the list may have changed since the press, and
    // F1BookART_MouseMove sets it to 0 when the pointer strays.
    if (pressedRow_ < 1 || pressedRow_ > int(list_.rows().size()))
        return;
    F1BookART->setRow(pressedRow_);
    if (selection_.find(list_.rows()[std::size_t(pressedRow_ - 1)].bookmark) < 0)
        ToggleRowSelection(pressedRow_);
}

} // namespace articles
