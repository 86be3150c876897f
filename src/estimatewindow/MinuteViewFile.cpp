// The minute's File menu: the save and save-as of the estimate from the
// minute view, and the minute's rows printed through the printing layer.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/minute/MinutePrint.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/printing/Printing.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QDateTime>

namespace estimatewindow {

using startup::Text;
using namespace detail;

namespace {

// Handles the minute's File menu on the sheet of workbook 2. The click handler shuts the view off
// while an item runs and opens it again at the end. Save and save-as share one path, which closes
// the open task and then hands the same index to the main window's File handler, so the two are
// told apart there. Print collects a range of rows into a table and passes it to the printing
// layer.
enum MinuteFileItem : qint16 { FileSave = 4, FileSaveAs = 5, FilePrint = 8 };

} // namespace

void MinuteViewPart::MMnuFileItem_Click(qint16 index)
{
    if (view_->isEditing())
        view_->abandonEdit();
    Frame().SetWindowBusy(true);
    view_->setEnabled(false);
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    switch (index) {
    case FileSave:
    case FileSaveAs: {
        // The selection shrinks to the active cell, so a block of lines does not stay selected
        // through the save.
        sheet.setSelection(sheet::Range::cell(sheet.activeCell().row, sheet.activeCell().col));
        Pump();
        // The open minute's totals go into its task record before the save.
        CloseTheTask(false);
        qint16 item = index;
        session_.Window->MnuFileItem_Click(item);
        break;
    }
    case FilePrint: PrintMinuteRows(); break;
    default: break;
    }
    Frame().SetWindowBusy(false);
    view_->setEnabled(true);
    GiveFocusTOActiveControl();
}

void MinuteViewPart::PrintMinuteRows()
{
    // Nothing has been changed yet at this point, so leaving early needs no restoring.
    if (!SetTheMinuteRecordset(true) || OnLineZero())
        return;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Selection kept = sheet.selection();
    const sheet::Range selected = kept.areas.front();
    int first = 1;
    int last = sheet.lastRow();
    // With whole rows selected the user chooses: Yes prints those rows, No keeps the range from 1
    // to the last row, Cancel prints nothing. A selection from row 9 up to row 5 gives first 5 and
    // last 9.
    if (selected.isWholeRows()) {
        const int answer = ui::MsgBox(Text(6082), ui::vbYesNoCancel | ui::vbQuestion, Text(3547));
        if (answer == ui::vbCancel)
            return;
        if (answer == ui::vbYes) {
            first = std::min(selected.row1, selected.row2);
            last = std::max(selected.row1, selected.row2);
        }
    }
    printing::PrintedTable table;
    table.Title = frame_->windowTitle() + QLatin1Char(' ') + Text(4672);
    table.Header = QStringLiteral("Zeraderu Z6") + QString(30, QLatin1Char(' ')) + Text(5201) +
                   QString(20, QLatin1Char(' ')) + Text(1920) + QLatin1Char(' ') +
                   QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    table.Rows = minute::MinutePrintRows(sheet, session_.Minute.Map, first, last);
    if (printing::PrintTable(table, frame_) < 0)
        ui::MsgBox(Text(6677) + CR + Text(1192), ui::vbExclamation);
    session_.Workbooks[2]->sheet(1).setSelection(kept);
}

} // namespace estimatewindow
