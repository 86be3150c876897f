/*
 * Turns mouse activity on the estimate, environment and minute sheets into pop-up menus,
 * selections, stored column widths and drops. The constructor wires the signals of the sheet views
 * and an event filter on the splitter bars. A left press on the minute sheet records a row and
 * task key, which the release then compares with the row under the pointer. During a drag, each
 * drag-over recomputes the target row and places the bar; the drop acts on the row left by the
 * last drag-over, so it depends on that order. A one-second timer hides a bar left behind.
 */
#include "estimatewindow/MousePart.h"

#include "estimate/bordereau/TypedValues.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteCommands.h"
#include "estimate/minute/MinuteToolServices.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/MinuteSelection.h"
#include "startup/ViewState.h"
#include "startup/WindowDrag.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCursor>
#include <QFrame>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>

namespace estimatewindow {

using namespace detail;
using startup::G;
using startup::Text;

const QString MousePart::TaskPopUp = QStringLiteral("ID_PopUpEditArborescence");
const QString MousePart::BordereauPopUp = QStringLiteral("ID_PopUpEditBordereau");
const QString MousePart::MinutePopUp = QStringLiteral("ID_PopUpEditMinutes");
const QString MousePart::EnvironmentPopUp = QStringLiteral("ID_PopUpEditEnvironnement");

namespace {

constexpr int SubTotalText = 6130;           // the label that begins a sub-total row
constexpr int TaskKeySheetColumn = 10;       // column J of the task sheet and the bordereau
constexpr int TaskRowOfBordereauColumn = 12; // column L of the bordereau: the task's task-sheet row
constexpr int SpecialHeadingsDepth = 660;    // twips: the special columns' heading area
constexpr int LastBordereauColumn = 26;
// Bounds the column of a right press on the bordereau and also gives the right end of the range
// measured for the drop bar.
constexpr int MaxSheetColumn = 256;
constexpr int MaxMinuteColumnWidth = 25000; // twips
// Indexed by kind, 0 for supply and 1 for labour. Sub-columns past these counts keep their width
// on the sheet, but StoreMinuteColumnWidths does not record it.
constexpr int KindSubColumns[2] = {4, 3};   // supply, labour
constexpr int MinuteInsertLineCommand = 70; // the minute Edit item: one empty line after the current one
constexpr int DropBarHeight = 30;           // twips
// The base added to a window slot to form DragSourceCode: article slot 3 gives 1003 and group slot
// 3 gives 10003. Timer10_Timer tells the two apart by comparing with GroupSourceBase, so article
// slots must stay below 9000.
constexpr int ArticleSourceBase = 1000;
constexpr int GroupSourceBase = 10000;
constexpr int MaxLabelLength = 255;
constexpr int MaxCodeLength = 15;
constexpr int SplitterMargin = 500; // twips kept right of a splitter
constexpr int TaskTreeMinimum = 500;
constexpr int TreeFoldedBelow = 10;

// Only the length is tested, on the untrimmed text, so surrounding blanks count towards it. An
// empty cell is not a key as long as the key length is above zero.
bool IsTaskKey(const QString& text)
{
    return text.size() == minute::TaskKeyLength;
}

// A label that begins with the sub-total text (case and blanks aside).
bool IsSubTotalLabel(const QString& label)
{
    // The check for an empty label text matters because every string starts with the empty string;
    // without it each row would count as a sub-total and refuse drops.
    const QString subTotal = Text(SubTotalText).trimmed();
    return !subTotal.isEmpty() && label.trimmed().startsWith(subTotal, Qt::CaseInsensitive);
}

} // namespace

// Builds the drop bar as a child of the frame rather than of a sheet, so one bar serves all views.
// A view or splitter that is null is skipped. Each lambda captures its sheet index by value, which
// is how the shared handlers know the sheet they are called for.
MousePart::MousePart(EstimateSession& session, QWidget* frame, const MouseControls& controls)
    : session_(session), frame_(frame), controls_(controls)
{
    frame7_ = new QFrame(frame_);
    frame7_->setAutoFillBackground(true);
    QPalette bar = frame7_->palette();
    bar.setColor(QPalette::Window, Qt::darkBlue);
    frame7_->setPalette(bar);
    // The bar lies over the sheet: drags and clicks go through to it.
    frame7_->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame7_->hide();
    for (int index = 0; index < 3; ++index) {
        sheet::SheetView* view = View(index);
        if (!view)
            continue;
        view->setAcceptDrops(true);
        connect(view, &sheet::SheetView::MouseDown, this,
                [this, index](int button, int, int x, int y) { F1Book1_MouseDown(index, button, x, y); });
        connect(view, &sheet::SheetView::MouseUp, this,
                [this, index](int button, int, int x, int y) { F1Book1_MouseUp(index, button, x, y); });
        connect(view, &sheet::SheetView::MouseMove, this,
                [this, index](int, int, int x, int y) { F1Book1_MouseMove(index, x, y); });
        connect(view, &sheet::SheetView::DragOver, this,
                [this, index](QObject*, int x, int y, int) { F1Book1_DragOver(index, x, y); });
        connect(view, &sheet::SheetView::DragDrop, this,
                [this, index](QObject*, int x, int y) { F1Book1_DragDrop(index, x, y); });
    }
    for (QFrame* splitter : controls_.splitters)
        if (splitter)
            splitter->installEventFilter(this);
    constexpr int Timer10Interval = 1000;
    Timer10.setInterval(Timer10Interval);
    connect(&Timer10, &QTimer::timeout, this, [this] { Timer10_Timer(); });
    Timer10.start();
}

QString MousePart::ViewLetter() const
{
    // The letter of the view on show. This class tests it for "M" and "N" to choose between the
    // minute and nomenclature rules.
    return session_.Window->TheWhereAmIString;
}

// ---------------------------------------------------------------- pop-up menus

void MousePart::ShowPopUp(const QString& id, sheet::SheetView* view)
{
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    if (!bar)
        return;
    // The missing toolbar is dealt with before this point, so that early return cannot leave the
    // sheet or the tree disabled. Events are pumped before both are enabled again, so input still
    // queued from the menu meets disabled widgets.
    view->setEnabled(false);
    controls_.catalog->setEnabled(false);
    bar->popUpMenu(id, QCursor::pos());
    Pump();
    controls_.catalog->setEnabled(true);
    view->setEnabled(true);
}

void MousePart::F1Book1_MouseDown(int index, int button, int x, int y)
{
    // These two resets apply to a press of any button on any sheet, before the cases below can
    // return. A pending append row from an earlier drag is thereby dropped.
    session_.Keys.EstimateKeyDown = false;
    DropAppendRow = 0;
    switch (index) {
    case EstimateSession::EstimateSheetIndex: {
        // Left presses on the estimate sheet need nothing more here, and an active highlighter
        // suppresses the pop-ups and the end of linking as well.
        if (G().HighlighterActive > 0 || button != RightMouseButton)
            return;
        startup::EstimateWindowBase& window = *session_.Window;
        if (window.CurrentlyLinking) {
            // A right click only ends the linking mode.
            window.LastLinkValue = 0;
            window.CurrentlyLinking = false;
            if (G().DefaultSheetIcon)
                View(0)->setMouseIcon(G().DefaultSheetIcon());
            return;
        }
        EstimateSheet_RightDown(x, y);
        return;
    }
    case EstimateSession::EnvironSheetIndex:
        // With nothing selected, the pop-up has no cells to act on and is not shown.
        if (button == RightMouseButton && !View(1)->Selection().isEmpty())
            ShowPopUp(EnvironmentPopUp, View(1));
        return;
    case EstimateSession::MinuteSheetIndex:
        // Any button other than the right one takes the left-press path, the middle button
        // included.
        if (button == RightMouseButton)
            MinuteSheet_RightDown(x, y);
        else
            MinuteSheet_LeftDown(x, y);
        return;
    default: return;
    }
}

// The row under a right press becomes the selection before its pop-up shows, as under a
// left press, unless the press falls inside the selection; false when a cell's edit goes on.
bool MousePart::SelectPressed(int index, int x, int y)
{
    int r = 0;
    int c = 0;
    View(index)->TwipsToRC(x, y, r, c);
    const bool selected = View(index)->selectPressed(r, c);
    // Events run after the press is applied, so the selection change is worked through before the
    // caller opens a menu on it.
    Pump();
    return selected;
}

void MousePart::EstimateSheet_RightDown(int x, int y)
{
    sheet::Workbook& book = *session_.Workbooks[0];
    // Any sheet of the first workbook other than the bordereau gets the task pop-up, without the
    // column and row checks made below.
    if (book.currentSheet() != EstimateBordereauSheet) {
        if (SelectPressed(EstimateSession::EstimateSheetIndex, x, y))
            ShowPopUp(TaskPopUp, View(0));
        return;
    }
    int r = 0;
    int c = 0;
    View(0)->TwipsToRC(x, y, r, c);
    if (y < SpecialHeadingsDepth && c > LastBordereauColumn)
        return; // the special columns' own pop-up (SheetLayoutPart::PickSpecialColumn)
    const sheet::Sheet& sheet = book.sheet(EstimateBordereauSheet);
    // The last row is refused too: with a lastRow of 40, rows 1 to 39 are accepted. Column 0, the
    // row heading, is allowed.
    if (r < 1 || r >= sheet.lastRow() || c < 0 || c > MaxSheetColumn) {
        ui::Beep();
        return;
    }
    // A press right of the bordereau's own columns, 27 to 256, leaves the selection as it is and
    // goes straight to the pop-up.
    if (c <= LastBordereauColumn) {
        if (!SelectPressed(EstimateSession::EstimateSheetIndex, x, y))
            return;
        if (c >= 1 && !sheet.text(r, TaskKeySheetColumn).trimmed().isEmpty() && !IsSubTotalLabel(sheet.text(r, 2)))
            View(0)->setShowSelections(1);
    }
    ShowPopUp(BordereauPopUp, View(0));
}

// ---------------------------------------------------------------- minute sheet presses

void MousePart::MinuteSheet_RightDown(int x, int y)
{
    if (!SelectPressed(EstimateSession::MinuteSheetIndex, x, y))
        return;
    // The lines the menu's commands act on are those selected now.
    if (ViewLetter() == QLatin1String("M"))
        minute::MinuteViewOf(*session_.Window).AssignSelLines();
    ShowPopUp(MinutePopUp, View(2));
}

void MousePart::MinuteSheet_LeftDown(int x, int y)
{
    int r = 0;
    int c = 0;
    View(2)->TwipsToRC(x, y, r, c);
    const sheet::Sheet& sheet = View(2)->sheet();
    // A press outside the rows changes neither the header key nor MouseDownRow and MouseDownCol,
    // so those still describe an earlier press when the button comes up.
    if (r >= 1 && r <= sheet.lastRow()) {
        const QString key = sheet.text(r, minute::TaskKeyColumn);
        if (IsTaskKey(key)) {
            session_.Keys.MouseDownHeaderRow = r;
            session_.Keys.MouseDownHeaderKey = key;
            MouseDownRow = r;
            MouseDownCol = c;
        } else {
            // With the key cleared, the release cannot match any task, so a drag begun on a row
            // without a key ends as a single cell.
            session_.Keys.MouseDownHeaderRow = 0;
            session_.Keys.MouseDownHeaderKey.clear();
        }
    }
    // Row 0 is the column-heading band: a column resize or selection.
    MinuteHeadingPressed = r == 0 && c > 0;
}

void MousePart::F1Book1_MouseUp(int index, int button, int x, int y)
{
    if (index == EstimateSession::EnvironSheetIndex) {
        EnvironSheet_Released(button, x, y);
        return;
    }
    // The release of a right press belongs to its pop-up.
    if (index != EstimateSession::MinuteSheetIndex || button == RightMouseButton)
        return;
    // The place of the press decides, not that of the release: a column resize that ends with the
    // pointer over the rows is still stored as a resize.
    if (MinuteHeadingPressed)
        StoreMinuteColumnWidths();
    else
        MinuteSheet_Released(x, y);
}

// A press on the environment sheet ends with the sheet protected again, on the cell under the
// pointer after a button other than the left one. A drawn object being handled keeps the
// protection off until the next selection change.
void MousePart::EnvironSheet_Released(int button, int x, int y)
{
    sheet::SheetView* view = View(EstimateSession::EnvironSheetIndex);
    view->setEnableProtection(false);
    // An empty selection is how a drawn object being handled shows itself here. The method leaves
    // before protection is turned on again and sets a flag in the session for the selection to be
    // restored.
    if (view->Selection().isEmpty()) {
        view->setMousePointer(0);
        session_.EnvironSelectionToRestore = true;
        return;
    }
    if (button != LeftMouseButton) {
        int r = 0;
        int c = 0;
        view->TwipsToRC(x, y, r, c);
        if (r < 1 || c < 1)
            return;
        view->sheet().setActiveCell(r, c);
        if (view->isVisible())
            session_.Window->EGiveFocusToGrid();
    }
    view->setEnableProtection(true);
    if (view->isVisible())
        session_.Window->EGiveFocusToGrid();
}

// A mouse selection on the minute never spans two tasks' minutes: ended on another task's
// line it is the cell under the pointer; ended outside the rows, the cell of the last press.
void MousePart::MinuteSheet_Released(int x, int y)
{
    // Pending events run first, so the selection examined and perhaps replaced below is the one
    // the drag ended with.
    Pump();
    int r = 0;
    int c = 0;
    View(2)->TwipsToRC(x, y, r, c);
    sheet::Sheet& sheet = View(2)->sheet();
    auto& keys = session_.Keys;
    // Ends the recorded press and selects one cell. The record is cleared before the row test, so
    // a row of 0, meaning no keyed row was ever pressed, forgets the press but leaves the
    // selection alone. The column is raised to the first field column because those before it are
    // kept hidden.
    const auto collapseTo = [&](int row, int col) {
        keys.MouseDownHeaderRow = 0;
        keys.MouseDownHeaderKey.clear();
        if (row < 1)
            return;
        Quietly([&] { sheet.setSelection(sheet::Range::cell(row, std::max(col, minute::FirstFieldColumn))); });
        View(2)->ShowActiveCell();
    };
    // For example, a press on row 5 of one task released on row 8 of another selects only the cell
    // on row 8. Released on row 8 of the same task, the selection stays as dragged. Released below
    // the last row, it falls back to the cell of the last keyed press.
    if (r < 1 || r > sheet.lastRow())
        collapseTo(MouseDownRow, MouseDownCol);
    else if (const QString key = sheet.text(r, minute::TaskKeyColumn);
             !IsTaskKey(key) || key != keys.MouseDownHeaderKey)
        collapseTo(r, c);
    session_.Timer1.start();
    // Comes after any collapse, so the lines assigned match the final selection and not the wider
    // one that was dragged.
    minute::MinuteViewOf(*session_.Window).AssignSelLines();
}

// The widths of the minute's columns after a resize go into the view's column definitions,
// and those of the kind columns into their sub-column widths.
void MousePart::StoreMinuteColumnWidths()
{
    // Cleared at once so that a later release is not taken for the end of another resize.
    MinuteHeadingPressed = false;
    Pump();
    const auto slot = std::size_t(session_.Window->QuotationID);
    auto& e = G().Estimates;
    sheet::Sheet& sheet = View(2)->sheet();
    const bool nomenclature = ViewLetter() == QLatin1String("N");
    const auto& codes = session_.Minute.Map.ColumnContentCodes;
    bool changed = false;
    int counters[2] = {0, 0}; // supply and labour sub-columns met in a row
    // Columns before the first field hold data such as the task key and are hidden again whatever
    // the resize did to them.
    sheet.setColHidden(1, minute::FirstFieldColumn - 1, true);
    for (int col = minute::FirstFieldColumn; col < minute::MapColumnCount; ++col) {
        const int k = codes[std::size_t(col)];
        // Kind columns carry a code above KindContentBase: the first block of HourKindCodeBase
        // codes is supply, the next one labour. The comparisons are strict, so a code equal to a
        // block's start belongs to neither.
        const bool supply = k > minute::KindContentBase && k < minute::KindContentBase + minute::HourKindCodeBase;
        const bool labour = k > minute::KindContentBase + minute::HourKindCodeBase &&
                            k < minute::KindContentBase + 2 * minute::HourKindCodeBase;
        if (supply || labour) {
            const int kind = labour ? 1 : 0;
            // The sub-column number is the position within an unbroken run of one kind. Two supply
            // columns, two labour columns and one more supply column are numbered 0, 1, then 0, 1,
            // then 0, because each kind resets the other's counter and an ordinary field resets
            // both.
            int& sub = counters[kind];
            const int width = sheet.colWidth(col);
            if (width < 1) {
                sheet.setColWidth(col, col, 0);
            } else if (sub < KindSubColumns[kind]) {
                auto& widths = e.KindColumnWidths[slot][std::size_t(sub)];
                const auto& kinds = e.KindColumnSettings[slot][0];
                // Finds the place j of this kind among the quotation's configured kinds, since
                // widths are stored by sub-column and then by that place. A code that matches none
                // stores nothing.
                for (std::size_t j = 0; j < kinds.size(); ++j) {
                    if (kinds[j] + minute::KindContentBase != k)
                        continue;
                    // A stored width of 0 marks a closed column, and dragging it open sets it back
                    // to 0. Otherwise the width is capped: 30000 twips becomes 25000, which also
                    // keeps it within the qint16 it is stored in.
                    const int kept = widths[j] == 0 ? 0 : std::min(width, MaxMinuteColumnWidth);
                    if (kept != width)
                        sheet.setColWidth(col, col, kept);
                    widths[j] = qint16(kept);
                    break;
                }
            }
            ++sub;
            counters[1 - kind] = 0;
            continue;
        }
        // This test must precede the lookup below, where the code serves directly as an index into
        // the column definitions.
        if (k < 0 || k >= startup::MinuteFieldCount) {
            sheet.setColHidden(col, col, true);
            continue;
        }
        counters[0] = counters[1] = 0;
        startup::ColumnDefinition& def = e.ViewColumnDefs[slot][std::size_t(k)];
        // A hidden column counts as width 0. It then leaves through the next test with its stored
        // width untouched, so hiding a column does not erase its width.
        int width = sheet.colHidden(col) ? 0 : sheet.colWidth(col);
        if (def.PositionOfField == 0 || width < 1) {
            sheet.setColHidden(col, col, true);
            continue;
        }
        if (def.Width == width)
            continue;
        width = def.Width == 0 ? 0 : std::min(width, MaxMinuteColumnWidth);
        if (width != sheet.colWidth(col))
            sheet.setColWidth(col, col, width);
        // Only the description column affects row heights here, so other columns skip the costly
        // refit of every row.
        if (k == minute::SlotDescription && sheet.lastRow() > 0) {
            // The rows follow the new width of the descriptions; hidden rows stay hidden.
            std::vector<int> hidden;
            for (int row = 1; row <= sheet.lastRow(); ++row)
                if (sheet.rowHidden(row))
                    hidden.push_back(row);
            sheet.autoFitRows(1, sheet.lastRow());
            for (int row : hidden)
                sheet.setRowHidden(row, row, true);
        }
        def.Width = qint16(width);
        // The width is kept twice: in the definitions of the view on show and in the quotation's
        // full set, where the nomenclature's fields lie NomenclatureColumnOffset places after the
        // minute's. Updating only one would let the two disagree.
        e.ColumnDefs[slot][std::size_t(nomenclature ? k + startup::NomenclatureColumnOffset : k)].Width = qint16(width);
        changed = true;
    }
    if (changed)
        session_.Window->SetNeedToSave();
}

// ---------------------------------------------------------------- drags from the database windows

int MousePart::EstimateTarget(int row) const
{
    const sheet::Workbook& book = *session_.Workbooks[0];
    const int shown = book.currentSheet();
    // The first three rows never take a drop, and neither does any sheet other than the task sheet
    // and the bordereau.
    if (row <= 3 || (shown != EstimateTaskSheet && shown != EstimateBordereauSheet))
        return 0;
    const sheet::Sheet& sheet = book.sheet(shown);
    if (!IsTaskKey(sheet.text(row, TaskKeySheetColumn)) || IsSubTotalLabel(sheet.text(row, 2)))
        return 0;
    // On the bordereau the row is translated through column L, because the tree items are indexed
    // by task-sheet row. If row 9 of the bordereau holds 14 there, item 14 minus TaskSheetFirstRow
    // is looked up.
    const int taskRow = shown == EstimateTaskSheet ? row : int(sheet.number(row, TaskRowOfBordereauColumn));
    const int position = taskRow - tasks::TaskSheetFirstRow;
    const auto& items = session_.items_;
    // A task with children is refused, so drops land only on the lowest tasks. A position outside
    // the list, or one with no item, does not count as a parent and the row is accepted. The value
    // returned is the row of the sheet shown, not the task-sheet row.
    const bool parent = position >= 0 && position < int(items.size()) && items[std::size_t(position)] &&
                        items[std::size_t(position)]->childCount() > 0;
    return parent ? 0 : row;
}

bool MousePart::MinuteRowTakesDrops(int row) const
{
    const sheet::Sheet& sheet = View(2)->sheet();
    const int flagsColumn = session_.Minute.Map.GetTheColFromField(minute::SlotFreeField);
    // The mark is the fourth character of the flags, in either case: "abcs" gives S and is
    // refused. A missing flags column or a shorter text gives an empty mark, which accepts the
    // drop. U is refused only while group changes are locked.
    const QString mark = flagsColumn > 0 ? sheet.text(row, flagsColumn).mid(3, 1).toUpper() : QString();
    if (mark == QLatin1String("S") || mark == QLatin1String("R"))
        return false;
    return !(mark == QLatin1String("U") && session_.Options.GroupChangeIsLocked);
}

int MousePart::MinuteTarget(int row, bool articles)
{
    if (row < 1)
        return 0;
    const sheet::Sheet& sheet = View(2)->sheet();
    const bool keyedAbove =
        row > 1 && IsTaskKey(sheet.text(row - 1, minute::TaskKeyColumn)) && MinuteRowTakesDrops(row - 1);
    // With nomenclature rows grouped, an article's target is the row directly under a keyed row
    // that takes drops. The content of the target row itself is not examined.
    if (articles && ViewLetter() == QLatin1String("N") && session_.Options.NomGroupTheRows == 1)
        return keyedAbove ? row : 0;
    const QString key = sheet.text(row, minute::TaskKeyColumn);
    if (IsTaskKey(key))
        return MinuteRowTakesDrops(row) ? row : 0;
    if (!key.isEmpty() || !keyedAbove)
        return 0;
    // Reached only for a row with an empty key under a line that takes drops. If row 6 is such a
    // line and row 7 is blank, both the target and the append row become 7, and PrepareAppend
    // later opens the line there.
    DropAppendRow = row;
    return row;
}

void MousePart::PlaceDropBar(int index, int row, bool narrow)
{
    sheet::SheetView* view = View(index);
    int x = 0, y = 0, width = 0, height = 0;
    view->RangeToTwips(row, 1, row, MaxSheetColumn, x, y, width, height);
    const QPoint origin = view->mapTo(frame_, QPoint(0, 0));
    const int headings = int(view->HdrWidth() / 2.2);
    // The narrow bar crosses the middle of the row, starting within the row headings; the wide one
    // lies on the row's top edge. For a row at 600 twips with a height of 300, the tops are 750
    // and 600.
    const int top = narrow ? y + height / 2 : y;
    const int left = narrow ? headings : 0;
    const int barWidth = narrow ? view->Width() - 250 - headings : view->Width();
    // The origin is already in pixels while the offsets are in twips, hence the separate
    // conversions. The floor of two pixels keeps the bar visible where 30 twips would round to
    // less.
    frame7_->setGeometry(origin.x() + ui::TwipsToPixelsX(left), origin.y() + ui::TwipsToPixelsY(top),
                         ui::TwipsToPixelsX(barWidth), std::max(2, ui::TwipsToPixelsY(DropBarHeight)));
    frame7_->show();
    frame7_->raise();
}

void MousePart::F1Book1_DragOver(int index, int x, int y)
{
    // Both rows start from 0 on each move, so a target found at an earlier pointer position cannot
    // survive into a drop somewhere else.
    DropTargetRow = 0;
    DropAppendRow = 0;
    sheet::SheetView* view = View(index);
    const std::optional<startup::WindowDragSource> source = startup::ReadWindowDragData(view->dragData());
    // The drag data names a window by kind and slot, and the lookup can come back null. The target
    // then stays 0 and the drop is refused at the end.
    startup::DragSourceWindow* window = source ? startup::DragSourceWindowOf(*source) : nullptr;
    if (window) {
        const bool articles = source->kind == startup::DragSourceKind::ArticleSheet;
        DragSourceCode = (articles ? ArticleSourceBase : GroupSourceBase) + source->slot;
        window->ReinitTimer10(); // the source keeps its base open while the drag lasts
        // View N takes only articles, from a window that can replace a nomenclature article.
        if (index == EstimateSession::MinuteSheetIndex && ViewLetter() != QLatin1String("M") &&
            (!articles || !window->ReplacesNomenclatureArticles())) {
            view->setDropAccepted(false);
            return;
        }
        int r = 0;
        int c = 0;
        view->TwipsToRC(x, y, r, c);
        // The environment sheet matches neither case, so its target stays 0 and it refuses drops.
        if (index == EstimateSession::EstimateSheetIndex)
            DropTargetRow = EstimateTarget(r);
        else if (index == EstimateSession::MinuteSheetIndex)
            DropTargetRow = MinuteTarget(r, articles);
        if (DropTargetRow > 0)
            PlaceDropBar(index, DropTargetRow,
                         index == EstimateSession::EstimateSheetIndex ||
                             (articles && ViewLetter() == QLatin1String("N")));
    }
    if (DropTargetRow == 0) {
        frame7_->hide();
        DragSourceCode = 0;
    }
    view->setDropAccepted(DropTargetRow > 0);
}

void MousePart::F1Book1_DragDrop(int index, int /*x*/, int /*y*/)
{
    // The source is looked up afresh because its window may have gone since the last drag-over.
    // The row is not recomputed: the drop position is ignored in favour of DropTargetRow.
    const std::optional<startup::WindowDragSource> source = startup::ReadWindowDragData(View(index)->dragData());
    startup::DragSourceWindow* window = source ? startup::DragSourceWindowOf(*source) : nullptr;
    if (!window || DropTargetRow <= 0) {
        frame7_->hide();
        return;
    }
    if (index == EstimateSession::EstimateSheetIndex)
        DropOnEstimateSheet(*source, *window);
    else if (index == EstimateSession::MinuteSheetIndex)
        DropOnMinuteSheet(*source, *window);
    frame7_->hide();
}

void MousePart::WhileBusy(const std::function<void()>& step)
{
    startup::EnableEstimateWindows(false);
    // The earlier value is restored instead of false, so a step run inside a longer operation does
    // not end that operation's busy state. A standard exception is reported here and goes no
    // further, which lets the restoring lines run.
    const bool running = G().OperationRunning;
    G().OperationRunning = true;
    try {
        step();
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
    G().OperationRunning = running;
    startup::EnableEstimateWindows(true);
}

void MousePart::DropOnEstimateSheet(const startup::WindowDragSource& source, startup::DragSourceWindow& window)
{
    frame7_->hide();
    Quietly([&] { View(0)->abandonEdit(); });
    Pump();
    // A copy, so the label below goes to the row dropped on even if DropTargetRow changes during
    // the insertion.
    const int row = DropTargetRow;
    WhileBusy([&] {
        DropAppendRow = 0;
        const QString key = session_.Workbooks[0]->current().text(row, TaskKeySheetColumn);
        // GiveDroppedLabel reads this global after the insertion. Clearing it first for articles
        // means that an insertion which sets no name leaves the task without a label instead of
        // giving it an old one.
        if (source.kind == startup::DragSourceKind::ArticleSheet)
            G().DialogParam10.clear();
        session_.Window->Find<minute::MinuteToolServices>()->InsertIntoTaskMinute(key, [&] {
            window.InsertFromMinute();
            return true;
        });
        GiveDroppedLabel(row);
    });
    // Cleared after success and failure alike, since WhileBusy absorbs standard exceptions, so the
    // next drop cannot pick up this name or code.
    G().DialogParam10.clear();
    G().DialogParam9.clear();
}

// A task without a text takes the name of what was dropped on it, and its code when it has none.
void MousePart::GiveDroppedLabel(int row)
{
    sheet::Workbook& book = *session_.Workbooks[0];
    const int shown = book.currentSheet();
    sheet::Sheet& sheet = book.sheet(shown);
    const QString dropped = G().DialogParam10;
    // A task that already has a text keeps it, and its code is then not considered either.
    if (dropped.isEmpty() || !sheet.text(row, 2).trimmed().isEmpty())
        return;
    // Storing moves the selection and may switch sheets, so both are saved with the repaint state.
    // They go back below in the order sheet, selection, repaint, which keeps the intermediate
    // steps off the screen.
    const sheet::Selection selection = sheet.selection();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    // Stores a value as typed into a cell of the sheet shown (1 the task sheet, 2 the bordereau).
    const auto store = [&](int sheetNumber, int cellRow, int col, QString text) {
        book.setCurrentSheet(sheetNumber);
        sheet::Sheet& target = book.sheet(sheetNumber);
        target.setSelection(sheet::Range::cell(cellRow, col));
        target.setText(cellRow, col, text);
        int cancel = 0;
        bordereau::StoreTypedTaskValue(*session_.Window, text, cancel, cellRow);
    };
    store(shown, row, 2, dropped.left(MaxLabelLength).trimmed());
    // The code goes through the task sheet: the bordereau's code cell shows the task sheet's.
    const int taskRow = shown == EstimateTaskSheet ? row : int(sheet.number(row, TaskRowOfBordereauColumn));
    const QString code = G().DialogParam9.left(MaxCodeLength).trimmed();
    // The comparison is strict, so the first row of the task sheet never receives a code. A
    // bordereau row whose column L reads 0 fails here as well.
    if (!code.isEmpty() && taskRow > tasks::TaskSheetFirstRow &&
        book.sheet(EstimateTaskSheet).text(taskRow, 1).trimmed().isEmpty())
        store(EstimateTaskSheet, taskRow, 1, code);
    book.setCurrentSheet(shown);
    Quietly([&] { sheet.setSelection(selection); });
    book.setRepaint(repaint);
}

void MousePart::DropOnMinuteSheet(const startup::WindowDragSource& source, startup::DragSourceWindow& window)
{
    const QString view = ViewLetter();
    const bool articles = source.kind == startup::DragSourceKind::ArticleSheet;
    const bool inMinute = view == QLatin1String("M");
    // View M takes articles and groups, view N articles only; any other combination leaves with
    // nothing changed.
    if (!inMinute && !(articles && view == QLatin1String("N")))
        return;
    // Must come before the row is selected below: for a blank target the line has to exist by the
    // time DropTargetRow is made current and the insertion runs.
    if (inMinute)
        PrepareAppend();
    frame7_->hide();
    Quietly([&] { View(2)->abandonEdit(); });
    Quietly([&] { View(2)->setRow(DropTargetRow); });
    Pump();
    WhileBusy([&] {
        if (!inMinute) {
            window.ReplaceArticleInNoms();
            return;
        }
        session_.Minute.InsertingFromBOQ = false;
        auto* selection = session_.Window->Find<startup::MinuteSelection>();
        // Nothing is inserted while the selection stands on line zero. If no MinuteSelection is
        // found, the insertion goes ahead.
        if (!selection || !selection->OnLineZero())
            window.InsertFromMinute();
    });
}

// A drop on the blank row under a minute's last line first opens a new line there.
void MousePart::PrepareAppend()
{
    if (DropAppendRow > 0) {
        sheet::Workbook& book = View(2)->workbook();
        sheet::Sheet& sheet = book.current();
        const sheet::Selection kept = sheet.selection();
        const bool repaint = book.repaint();
        book.setRepaint(false);
        // The insert command adds its line after the current one, so the line above must be
        // current: for append row 7, row 6 is selected and the new line opens at 7.
        sheet.setSelection(sheet::Range::cell(DropAppendRow - 1, minute::FirstFieldColumn));
        session_.Window->Find<minute::MinuteCommands>()->MMnuEditItem_Click(MinuteInsertLineCommand);
        Quietly([&] { sheet.setSelection(kept); });
        // The command ran with a temporary selection, so the selected lines are assigned again
        // once the former selection is back.
        minute::MinuteViewOf(*session_.Window).AssignSelLines();
        book.setRepaint(repaint);
    }
    DropAppendRow = 0;
}

void MousePart::Timer10_Timer()
{
    // The timer runs all the time and does nothing unless the bar shows. During a live drag, the
    // next accepted drag-over shows the bar again.
    if (!frame7_->isVisible())
        return;
    frame7_->hide();
    // Undoes the coding made in F1Book1_DragOver: 10003 is group slot 3 and 1003 article slot 3. A
    // code of 0 means no source and leaves just below, before a slot is used.
    const bool groups = DragSourceCode >= GroupSourceBase;
    const int slot = DragSourceCode - (groups ? GroupSourceBase : ArticleSourceBase);
    if (DragSourceCode < ArticleSourceBase)
        return;
    const auto& windows = groups ? G().GroupWindows : G().ArticleWindows;
    if (slot >= 0 && slot < int(windows.size()) && windows[std::size_t(slot)])
        DragSourceCode = 0;
}

// ---------------------------------------------------------------- splitters

void MousePart::Splitter_Dropped(int splitter, int x)
{
    const int windowWidth = ui::PixelsToTwipsX(frame_->width());
    int p = x;
    if (splitter == 0) {
        // In a window 12000 twips wide, a release at 200 gives 500 and one at 11900 gives 11500.
        // The upper limit is applied last and so wins when the window is too narrow for both.
        p = std::min(std::max(p, TaskTreeMinimum), windowWidth - SplitterMargin);
    } else {
        // These two trees can be folded away: a release at 5 twips, or left of the window, gives
        // 0, while 10 and above is kept up to the right margin.
        if (p < TreeFoldedBelow)
            p = 0;
        p = std::min(p, windowWidth - SplitterMargin);
    }
    *controls_.treeWidths[std::size_t(splitter)] = p;
    sheet::Sheet& bordereau = session_.Workbooks[0]->sheet(EstimateBordereauSheet);
    Quietly([&] {
        // The widths live in cells of the bordereau sheet, the minute's included. Splitter 1
        // writes only its own cell; either of the others writes both the task and bordereau
        // widths.
        if (splitter == 1) {
            bordereau.setNumber(TreeWidthMinuteRow, TreeWidthMinuteCol, *controls_.treeWidths[1]);
        } else {
            bordereau.setNumber(TreeWidthTaskRow, TreeWidthTaskCol, *controls_.treeWidths[0]);
            bordereau.setNumber(TreeWidthBordereauRow, TreeWidthBordereauCol, *controls_.treeWidths[2]);
        }
    });
    // Comes last because the new width has to be in place before the window lays itself out again.
    session_.Window->Form_Resize();
}

bool MousePart::eventFilter(QObject* watched, QEvent* event)
{
    const auto found = std::find(controls_.splitters.begin(), controls_.splitters.end(), watched);
    // Returning false passes an event on to its widget as usual; returning true, as the drag steps
    // below do, consumes it.
    if (found == controls_.splitters.end())
        return false;
    QFrame* splitter = *found;
    // The cast comes before the event's type is known, so the pointer may be used only inside the
    // mouse cases below.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        draggedSplitter_ = int(found - controls_.splitters.begin());
        splitter->raise();
        return true;
    case QEvent::MouseMove:
        if (draggedSplitter_ < 0)
            return false;
        // The bar follows the pointer until it is let go.
        splitter->move(frame_->mapFromGlobal(mouse->globalPosition().toPoint()).x() - splitter->width() / 2,
                       splitter->y());
        return true;
    case QEvent::MouseButtonRelease: {
        if (draggedSplitter_ < 0)
            return false;
        const int which = draggedSplitter_;
        // The drag is ended before the drop is handled, so a move event arriving during the resize
        // no longer shifts the bar.
        draggedSplitter_ = -1;
        // The width comes from the pointer's position relative to the frame, not from the bar's
        // edge, and is converted to twips because Splitter_Dropped works in them.
        Splitter_Dropped(which, ui::PixelsToTwipsX(frame_->mapFromGlobal(mouse->globalPosition().toPoint()).x()));
        return true;
    }
    default: return false;
    }
}

} // namespace estimatewindow
