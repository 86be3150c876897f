/*
 * Drives the import of a scribe file from the review to the point where the new estimate is built.
 * A one-shot timer started by Form_Load opens DisplayScribe; if the review is not canceled,
 * PrepareReviewedWorkbook loads the saved workbook into the hidden sheet and
 * BuildEstimateFromScribe takes over. That build calls back into BuildTaskDescriptionMemo for each
 * task record. Stopping is cooperative: the button and reject() only set stopRequested_ while
 * building_ is true, and the build loop looks at it between rows.
 */
#include "exchange/scribe/EvolState.h"

#include "database/DirectoryFiles.h"
#include "estimate/tasks/RowFormat.h"
#include "exchange/scribe/DisplayScribe.h"
#include "exchange/scribe/ScribeReview.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace scribe {

namespace {

using startup::Text;

constexpr int StatusHeaderTexts[] = {7563, 4441, 6605, 5558};
// Columns of the prepared workbook.
constexpr int PreparedLevelCol = 1;
constexpr int PreparedReferenceCol = 2;
constexpr int PreparedLabelCol = 3;
constexpr int PreparedLastCol = 5;
// The review's level columns B..J, dropped from the prepared workbook.
constexpr int ReviewLevelColumns = ReviewLastLevelCol - ReviewFirstLevelCol + 1;
constexpr int ThirdLinesSize = 210;
constexpr int StatusLabelWidth = 5000; // twips

} // namespace

EvolState::EvolState(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    F1Book1[0] = new sheet::SheetView(this);
    F1Book1[1] = new sheet::SheetView(this);
    // This view is never shown to the user; it holds the workbook that the build reads.
    F1Book1[1]->hide();
    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->hide();
    Label1 = new QLabel(Frame1);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Label1);
    Command1 = new QPushButton(this);
    Timer1 = new QTimer(this);
    // The review is itself modal, so it is started from the event loop and not from inside the
    // constructor.
    Timer1->setSingleShot(true);
    Timer1->setInterval(250);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(F1Book1[0], 1);
    layout->addWidget(Frame1);
    layout->addWidget(Command1, 0, Qt::AlignHCenter);
    resize(620, 340);
    connect(Timer1, &QTimer::timeout, this, &EvolState::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &EvolState::Command1_Click);
    Form_Load();
}

void EvolState::Form_Load()
{
    setWindowTitle(Text(1778));
    sheet::Sheet& status = F1Book1[0]->sheet();
    for (int col = 1; col <= 4; ++col)
        status.setText(1, col, Text(StatusHeaderTexts[col - 1]));
    status.setColWidth(2, 2, StatusLabelWidth);
    startup::ApplyProgramSeparators(F1Book1[0]->workbook());
    database::CenterOnScreen(*this);
    Command1->setEnabled(true);
    Command1->setText(Text(431));
    if (const startup::Globals& g = startup::G(); g.DefaultSheetIcon)
        for (sheet::SheetView* view : F1Book1)
            view->setMouseIcon(g.DefaultSheetIcon());
    Timer1->start();
}

void EvolState::Timer1_Timer()
{
    Timer1->stop();
    startup::Globals& g = startup::G();
    if (!g.DialogReply.endsWith(QLatin1String("TRS"), Qt::CaseInsensitive))
        return CloseAsCanceled();
    // DisplayScribe sets this to canceled when constructed and clears it after a successful save,
    // so the test after the modal run tells the two outcomes apart.
    g.DialogParam6.clear();
    {
        // The inner block destroys the review window, with its own copy of the sheet, before the
        // build starts.
        DisplayScribe review(this);
        database::RunModal(review);
    }
    if (g.DialogParam6 == ScribeCanceled)
        return CloseAsCanceled();
    // DialogReply no longer names the scribe file here: the review has replaced it with the path
    // of the reviewed workbook.
    const QString path = g.DialogReply;
    if (!PrepareReviewedWorkbook(path)) {
        ui::MsgBox(Text(4121) + startup::Space + path + startup::Space + Text(4854), ui::vbCritical, Text(2452));
        return CloseAsCanceled();
    }
    BuildEstimateFromScribe();
}

bool EvolState::PrepareReviewedWorkbook(const QString& path)
{
    const ui::BusyCursor busy;
    try {
        sheet::Workbook& book = F1Book1[1]->workbook();
        ReadScribeWorkbook(book, path);
        sheet::Sheet& sheet = book.current();
        if (path.toUpper().endsWith(QLatin1String(".QSB"))) {
            sheet.setColHidden(PreparedLevelCol, PreparedLevelCol, false);
            // Protection is lifted before rows and columns are deleted. Once the review's first
            // row and its level columns are gone, the sheet has the plain layout the build
            // expects: level, reference, description, unit, quantity.
            sheet.setProtected(false);
            sheet.deleteRows(1, 1);
            sheet.deleteCols(ReviewFirstLevelCol, ReviewLevelColumns);
        }
        sheet::BorderSpec frame;
        frame.outline = int(sheet::LineStyle::Medium);
        frame.insideVertical = int(sheet::LineStyle::Thin);
        // The maximum keeps the range valid when the sheet has no used row.
        sheet.setBorders({1, 2, std::max(sheet.lastRow(), 1), PreparedLastCol}, frame);
        F1Book1[0]->sheet().setSelection({1, 1, 2, 4});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Only records the request; BuildEstimateFromScribe acts on it at its next task row. The button is
// disabled because a second click would add nothing.
void EvolState::Command1_Click()
{
    stopRequested_ = true;
    Command1->setText(Text(2029));
    Command1->setEnabled(false);
}

// While the build runs, its loop is still on the call stack and uses this window's sheets and
// recordset, so closing is left to the build.
void EvolState::reject()
{
    if (building_)
        return Command1_Click();
    Timer1->stop();
    CloseAsCanceled();
}

void EvolState::CloseAsCanceled()
{
    startup::Globals& g = startup::G();
    g.DialogParam6 = ScribeCanceled;
    g.DialogReply = ScribeCanceled;
    done(QDialog::Rejected);
}

// Gathers the rows from `row` down to the one before the next level code. With a task on row 5,
// the next code on row 9 and a blank description on row 8, rows 5 to 7 are recorded. The caller
// must have put taskRecords_ into AddNew or Edit first.
void EvolState::BuildTaskDescriptionMemo(qint32 row)
{
    const sheet::Sheet& sheet = F1Book1[1]->workbook().sheet(1);
    const int lastUsed = sheet.lastRow();
    int last = lastUsed;
    // Without a further level code, the description runs to the last used row.
    for (int next = row + 1; next <= std::min(sheet.rowCount(), lastUsed); ++next)
        if (!sheet.text(next, PreparedLevelCol).trimmed().isEmpty()) {
            last = next - 1;
            break;
        }
    last = std::max(last, int(row));
    // Trailing rows without a description are dropped, but the task's own row always stays.
    while (last > row && sheet.text(last, PreparedLabelCol).trimmed().isEmpty())
        --last;
    QString thirdLines;
    const QString text =
        tasks::RecordRowFormatString(sheet, row, last, &thirdLines, PreparedLabelCol, PreparedReferenceCol);
    tasks::StoreRowFormatString(taskRecords_, text);
    // AddLeafMinutes later takes the first line of this text for the header of the task's minute.
    taskRecords_("WPRThirdLines").setValue(thirdLines.left(ThirdLinesSize));
}

} // namespace scribe
