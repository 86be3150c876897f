// The highlighter, the font attributes of minute lines, the group brackets after a
// typed level, the minute's grid and the scenario and sharing columns, as the
// estimate window runs them.
#include "estimatewindow/Poste.h"

#include "estimate/minute/HighlighterMarks.h"
#include "estimate/minute/MinuteGroupBrackets.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "estimate/minute/ScenarioColumns.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

#include <QPainter>
#include <QPixmap>

namespace estimatewindow {

using startup::G;
using startup::Text;

namespace {

constexpr int MarkerCursorSize = 24;

// The pointer of a marker: a slanted nib in the mark's colour (white for the eraser).
QCursor MarkerCursorOf(int highlighter)
{
    QPixmap pixmap(MarkerCursorSize, MarkerCursorSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const sheet::Color c =
        highlighter >= 1 && highlighter <= 6 ? minute::TaskMarkColours[std::size_t(highlighter - 1)] : 0xFFFFFF;
    painter.setPen(Qt::black);
    painter.setBrush(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    const QPointF nib[] = {{1, 23}, {4, 14}, {17, 1}, {23, 7}, {10, 20}};
    painter.drawPolygon(nib, 5);
    painter.end();
    return QCursor(pixmap, 1, MarkerCursorSize - 1);
}

// The rows of a selection of whole rows; the active row otherwise.
std::pair<int, int> MarkedRows(const sheet::Sheet& sheet)
{
    const sheet::Range& area = sheet.selection().areas.front();
    if (area.col1 == 1 && area.col2 == sheet::MaxCols)
        return {std::min(area.row1, area.row2), std::max(area.row1, area.row2)};
    return {sheet.activeCell().row, sheet.activeCell().row};
}

} // namespace

void Poste::SetStabilo(qint16 color, qint16 icon)
{
    SetNeedToSave();
    if (TheWhereAmIString == QLatin1String("M")) {
        sheet::Sheet& sheet = Workbooks[2]->sheet(1);
        const int column = sheet.activeCell().col;
        if (SetTheMinuteRecordset(false)) {
            if (sheet.number(sheet.activeCell().row, minute::LineNumberSheetColumn) == 0) {
                ui::Beep();
            } else {
                const auto [first, last] = MarkedRows(sheet);
                const QChar letter = minute::HighlighterLetter(color);
                minute::ChangeLineAttributes(sheet, Minute.MCloneRecordset, first, last,
                                             [&](const QString& a) { return minute::WithMark(a, letter); });
                minute::DisplayAttribs(sheet, Minute.Map, {QuotationID, false, Options.SurlinedPVLines}, first, last,
                                       &Minute.MCloneRecordset);
            }
        }
        sheet.setActiveCell(sheet.activeCell().row, column);
        GiveFocusTOActiveControl();
        return;
    }
    if (TheWhereAmIString != QLatin1String("A") && TheWhereAmIString != QLatin1String("B")) {
        ui::Beep();
        return;
    }
    sheet::Workbook& book = *Workbooks[0];
    sheet::Sheet& sheet = book.sheet(book.currentSheet());
    sheet.setSelection(sheet::Range::cell(sheet.activeCell().row, sheet.activeCell().col));
    views_[0]->setMouseIcon(MarkerCursorOf(icon == minute::EraserMarker ? 0 : color));
    views_[0]->setMousePointer(sheet::SheetView::CustomPointer);
    G().HighlighterActive = icon == minute::EraserMarker ? qint16(minute::EraserMarker) : color;
    if (TheWhereAmIString == QLatin1String("A"))
        TaskSheetHasMarks = true;
    sheet.setProtected(false);
    // Marking mode left another way (a busy state) still gives the protection back.
    G().RestoreHighlighterSettings = [this](sheet::SheetView&) {
        sheet::Workbook& tasks = *Workbooks[0];
        tasks.sheet(tasks.currentSheet()).setProtected(true);
    };
}

void Poste::ApplyHighlighterMark()
{
    sheet::Workbook& book = *Workbooks[0];
    sheet::Sheet& sheet = book.sheet(book.currentSheet());
    const int highlighter = G().HighlighterActive;
    const sheet::Range drawn = sheet.selection().areas.front();
    const sheet::CellRef active = sheet.activeCell();
    const bool recall = RunningRecall;
    RunningRecall = true;
    if (book.currentSheet() == 2) {
        const minute::MarkArea area{double(drawn.col1 - 1), double(drawn.row1 - 1), double(drawn.col2),
                                    double(drawn.row2)};
        const minute::BillMarkOutcome outcome = minute::MarkBill(sheet, highlighter, area, active);
        if (outcome == minute::BillMarkOutcome::NoTemplates)
            ui::MsgBox(Text(6747), ui::vbCritical, QString());
        else if (outcome == minute::BillMarkOutcome::OutsideCells)
            ui::MsgBox(Text(5414), ui::vbInformation, QString());
        startup::ResetMarkerCursor();
        sheet.setSelection(sheet::Range::cell(active.row, active.col));
        RunningRecall = outcome != minute::BillMarkOutcome::NoTemplates && recall;
        if (highlighter != minute::EraserMarker)
            ResetTreePosition(0, 0);
    } else {
        minute::MarkTaskRows(sheet, drawn.row1, drawn.row2, highlighter);
        startup::ResetMarkerCursor();
        sheet.setSelection(sheet::Range::cell(drawn.row1, drawn.col1));
        RunningRecall = false;
        ResetTreePosition(0, 0);
    }
    sheet.setProtected(true);
    SetNeedToSave();
    views_[0]->setFocus();
}

void Poste::MinuteSetFont(qint16 italic, qint16 bold, qint16 underline)
{
    if (FormatButtonsLocked()) {
        ui::MsgBox(Text(6054), ui::vbExclamation, QString());
        GiveFocusTOActiveControl();
        return;
    }
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    if (!SetTheMinuteRecordset(false))
        return;
    const auto [first, last] = MarkedRows(sheet);
    minute::ChangeLineAttributes(sheet, Minute.MCloneRecordset, first, last,
                                 [&](const QString& a) { return minute::WithFonts(a, italic, bold, underline); });
    SetNeedToSave();
    minute::DisplayAttribs(sheet, Minute.Map, {QuotationID, false, Options.SurlinedPVLines}, first, last,
                           &Minute.MCloneRecordset);
    GiveFocusTOActiveControl();
}

void Poste::TimerGroupStructure_Timer()
{
    TimerGroupStructure.stop();
    int first = 0;
    int last = 0;
    minute::DrawMinuteGroupBrackets(
        Workbooks[2]->sheet(1), minute::BracketColumnsOf(Minute.Map, QuotationID, TheWhereAmIString), false, first, last);
}

void Poste::MinShowGridLines(qint16 show)
{
    if (TheWhereAmIString == QLatin1String("M")) {
        Options.ShowMinGrid = show != 0;
        BindToODBC(false);
    } else if (TheWhereAmIString == QLatin1String("N")) {
        Options.NomShowGrid = show != 0;
    }
}

void Poste::ShowScenarioAndShareColumns()
{
    PriceState.InternalQTIsOk = false;
    sheet::Workbook& book = EstimateBook();
    minute::ShowScenarioAndShareColumns(book.current(), {Options.TheSimColsAreShown,
                                                         Options.TheShareColsAreShown,
                                                         {Options.Scenario1, Options.Scenario2, Options.Scenario3,
                                                          Options.Scenario4, Options.Scenario5}});
    views_[0]->ShowActiveCell();
}

} // namespace estimatewindow
