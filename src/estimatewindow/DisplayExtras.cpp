// The highlighter, the font attributes of minute lines, the group brackets after a
// typed level, the minute's grid and the scenario and sharing columns, as the
// estimate window runs them.
#include "estimatewindow/SheetLayoutPart.h"

#include "estimate/minute/HighlighterMarks.h"
#include "estimate/minute/MinuteGroupBrackets.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/minute/ScenarioColumns.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/TaskTreeService.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace estimatewindow {

using startup::G;
using startup::Text;

namespace {

// The nib's points and the hot spot are laid out for a square of 24 pixels, numbered 0 to 23.
// Another size needs new points in MarkerCursorOf as well.
constexpr int MarkerCursorSize = 24;

// The pointer of a marker: a slanted nib in the mark's colour (white for the eraser).
QCursor MarkerCursorOf(int highlighter)
{
    QPixmap pixmap(MarkerCursorSize, MarkerCursorSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Marks 1 to 6 index the colour table from zero, so mark 1 reads entry 0. A number outside
    // that range, such as the 0 that SetStabilo passes for the eraser, gives white instead of
    // reading past the table.
    const sheet::Color c =
        highlighter >= 1 && highlighter <= 6 ? minute::TaskMarkColours[std::size_t(highlighter - 1)] : 0xFFFFFF;
    painter.setPen(Qt::black);
    // A sheet colour holds red in its lowest byte, then green, then blue: 0x0000FF splits into
    // 255, 0, 0 and paints red. QColor takes the three parts in that order.
    painter.setBrush(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    const QPointF nib[] = {{1, 23}, {4, 14}, {17, 1}, {23, 7}, {10, 20}};
    painter.drawPolygon(nib, 5);
    painter.end();
    // The hot spot (1, 23) is the first point of the nib, so the cell pointed at is the one under
    // the tip and not under the middle of the picture.
    return QCursor(pixmap, 1, MarkerCursorSize - 1);
}

// The rows of a selection of whole rows; the active row otherwise.
std::pair<int, int> MarkedRows(const sheet::Sheet& sheet)
{
    // Just the first area of a multiple selection counts. Its rows may have been drawn upwards,
    // hence the min and max: whole rows 9 to 4 come back as 4 and 9.
    const sheet::Range& area = sheet.selection().areas.front();
    if (area.col1 == 1 && area.col2 == sheet::MaxCols)
        return {std::min(area.row1, area.row2), std::max(area.row1, area.row2)};
    return {sheet.activeCell().row, sheet.activeCell().row};
}

} // namespace

// In view M the mark is written at once to the chosen lines. In views A and B this merely enters
// marking mode: pointer, active mark and protection are set here, and ApplyHighlighterMark does
// the marking and leaves the mode. Other views answer with a beep.
void SheetLayoutPart::SetStabilo(qint16 color, qint16 icon)
{
    Window().SetNeedToSave();
    if (Window().TheWhereAmIString == QLatin1String("M")) {
        sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
        // The column is kept so that the active cell can be put back in it once the lines are
        // marked and redrawn; the row is read afresh at that moment.
        const int column = sheet.activeCell().col;
        if (minute::MinuteViewOf(*session_.Window).SetTheMinuteRecordset(false)) {
            if (sheet.number(sheet.activeCell().row, minute::LineNumberSheetColumn) == 0) {
                ui::Beep();
            } else {
                const auto [first, last] = MarkedRows(sheet);
                const QChar letter = minute::HighlighterLetter(color);
                // The attributes are changed in the recordset first, then DisplayAttribs gets the
                // same recordset and row range to redraw. In the reverse order the sheet would
                // show the marks from before.
                minute::ChangeLineAttributes(sheet, session_.Minute.MCloneRecordset, first, last,
                                             [&](const QString& a) { return minute::WithMark(a, letter); });
                minute::DisplayAttribs(sheet, session_.Minute.Map,
                                       {Window().QuotationID, false, session_.Options.SurlinedPVLines}, first, last,
                                       &session_.Minute.MCloneRecordset);
            }
        }
        sheet.setActiveCell(sheet.activeCell().row, column);
        Window().GiveFocusTOActiveControl();
        return;
    }
    if (Window().TheWhereAmIString != QLatin1String("A") && Window().TheWhereAmIString != QLatin1String("B")) {
        ui::Beep();
        return;
    }
    sheet::Workbook& book = *session_.Workbooks[0];
    sheet::Sheet& sheet = book.sheet(book.currentSheet());
    // ApplyHighlighterMark takes the selection's first area as the area to mark. Shrinking the
    // selection to one cell keeps an older, larger selection from being taken for it.
    sheet.setSelection(sheet::Range::cell(sheet.activeCell().row, sheet.activeCell().col));
    views_[0]->setMouseIcon(MarkerCursorOf(icon == minute::EraserMarker ? 0 : color));
    views_[0]->setMousePointer(sheet::SheetView::CustomPointer);
    // ApplyHighlighterMark later reads this value to know what to apply. For the eraser the icon
    // decides and the colour passed is ignored.
    G().HighlighterActive = icon == minute::EraserMarker ? qint16(minute::EraserMarker) : color;
    if (Window().TheWhereAmIString == QLatin1String("A"))
        session_.TaskSheetHasMarks = true;
    sheet.setProtected(false);
    // Marking mode left another way (a busy state) still gives the protection back.
    G().RestoreHighlighterSettings = [this](sheet::SheetView&) {
        sheet::Workbook& tasks = *session_.Workbooks[0];
        tasks.sheet(tasks.currentSheet()).setProtected(true);
    };
}

void SheetLayoutPart::ApplyHighlighterMark()
{
    sheet::Workbook& book = *session_.Workbooks[0];
    sheet::Sheet& sheet = book.sheet(book.currentSheet());
    const int highlighter = G().HighlighterActive;
    // The area and the active cell are copied now, because the selection is replaced further down,
    // after the marks are written.
    const sheet::Range drawn = sheet.selection().areas.front();
    const sheet::CellRef active = sheet.activeCell();
    const bool recall = session_.RunningRecall;
    session_.RunningRecall = true;
    if (book.currentSheet() == 2) {
        // The bill's area is given by zero-based edges, not cell numbers: the start loses one and
        // the end stays. Cells B3:D5 (columns 2 to 4, rows 3 to 5) become 1, 2, 4, 5.
        const minute::MarkArea area{double(drawn.col1 - 1), double(drawn.row1 - 1), double(drawn.col2),
                                    double(drawn.row2)};
        const minute::BillMarkOutcome outcome = minute::MarkBill(sheet, highlighter, area, active);
        if (outcome == minute::BillMarkOutcome::NoTemplates)
            ui::MsgBox(Text(6747), ui::vbCritical, QString());
        else if (outcome == minute::BillMarkOutcome::OutsideCells)
            ui::MsgBox(Text(5414), ui::vbInformation, QString());
        startup::ResetMarkerCursor();
        sheet.setSelection(sheet::Range::cell(active.row, active.col));
        // RunningRecall was raised for the marking. It gets its former value back here, except
        // after NoTemplates, which leaves it false; the task rows' branch also ends with false.
        session_.RunningRecall = outcome != minute::BillMarkOutcome::NoTemplates && recall;
        if (highlighter != minute::EraserMarker)
            session_.Window->Find<TaskTreeService>()->ResetTreePosition(0, 0);
    } else {
        minute::MarkTaskRows(sheet, drawn.row1, drawn.row2, highlighter);
        startup::ResetMarkerCursor();
        sheet.setSelection(sheet::Range::cell(drawn.row1, drawn.col1));
        session_.RunningRecall = false;
        session_.Window->Find<TaskTreeService>()->ResetTreePosition(0, 0);
    }
    // SetStabilo took the protection off for the marking. Both branches meet here to put it back,
    // whatever the outcome was.
    sheet.setProtected(true);
    Window().SetNeedToSave();
    views_[0]->setFocus();
}

// The lock test comes before the recordset is touched, and the estimate is marked for saving once
// the attributes have been changed, so a refused or failed call leaves no mark.
void SheetLayoutPart::MinuteSetFont(qint16 italic, qint16 bold, qint16 underline)
{
    if (FormatButtonsLocked()) {
        ui::MsgBox(Text(6054), ui::vbExclamation, QString());
        Window().GiveFocusTOActiveControl();
        return;
    }
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (!minute::MinuteViewOf(*session_.Window).SetTheMinuteRecordset(false))
        return;
    const auto [first, last] = MarkedRows(sheet);
    minute::ChangeLineAttributes(sheet, session_.Minute.MCloneRecordset, first, last,
                                 [&](const QString& a) { return minute::WithFonts(a, italic, bold, underline); });
    Window().SetNeedToSave();
    minute::DisplayAttribs(sheet, session_.Minute.Map, {Window().QuotationID, false, session_.Options.SurlinedPVLines},
                           first, last, &session_.Minute.MCloneRecordset);
    Window().GiveFocusTOActiveControl();
}

void SheetLayoutPart::TimerGroupStructure_Timer()
{
    // Stopping the timer first makes one start give one drawing, even if the timer is a repeating
    // one.
    TimerGroupStructure.stop();
    int first = 0;
    int last = 0;
    minute::DrawMinuteGroupBrackets(
        session_.Workbooks[2]->sheet(1),
        minute::BracketColumnsOf(session_.Minute.Map, Window().QuotationID, Window().TheWhereAmIString), false, first,
        last);
}

// View M is bound again so that the new grid setting shows at once. In view N the option is merely
// stored, and other views ignore the call.
void SheetLayoutPart::MinShowGridLines(qint16 show)
{
    if (Window().TheWhereAmIString == QLatin1String("M")) {
        session_.Options.ShowMinGrid = show != 0;
        minute::MinuteViewOf(*session_.Window).BindToODBC(false);
    } else if (Window().TheWhereAmIString == QLatin1String("N")) {
        session_.Options.NomShowGrid = show != 0;
    }
}

void SheetLayoutPart::ShowScenarioAndShareColumns()
{
    session_.PriceState.InternalQTIsOk = false;
    sheet::Workbook& book = EstimateBook();
    const estimatefile::EstimateOptions& options = session_.Options;
    minute::ShowScenarioAndShareColumns(book.current(), {options.TheSimColsAreShown,
                                                         options.TheShareColsAreShown,
                                                         {options.Scenario1, options.Scenario2, options.Scenario3,
                                                          options.Scenario4, options.Scenario5}});
    // Showing or hiding columns shifts what is in sight, so the view is brought back to the active
    // cell.
    views_[0]->ShowActiveCell();
}

} // namespace estimatewindow
