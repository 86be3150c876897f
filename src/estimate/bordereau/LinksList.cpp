/*
 * Lists the tasks with the same link number as the task under the cursor and moves the cursor to
 * the one chosen. DisplayLinks runs the dialog modally and gets the answer through the global
 * DialogReply, which holds a task-sheet row number as text or is empty after a cancel. The list is
 * filled during construction, and each item carries its row number at the end of its text. When
 * the bordereau is shown, the chosen row is translated through column L of the task sheet before
 * the cursor moves.
 */
#include "estimate/bordereau/LinksList.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/TaskLinks.h"
#include "estimate/bordereau/TypedPrices.h"
#include "startup/WindowServices.h"

#include "database/DirectoryFiles.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

namespace bordereau {

namespace {

using startup::Text;
using namespace columns;

constexpr int ListDialogWidth = 6765, ListDialogHeight = 3675, ListHeight = 3180;
// The buttons end at 3575, within the dialog height of 3675.
constexpr int ListButtonTop = 3200, ListButtonWidth = 1215, ListButtonHeight = 375;
// The row number follows the label out of sight and is read back from the item's end.
constexpr int RowPadding = 400, RowTail = 20;

QRect ListTwipsRect(int left, int top, int width, int height)
{
    return {ui::TwipsToPixelsX(left), ui::TwipsToPixelsY(top), ui::TwipsToPixelsX(width), ui::TwipsToPixelsY(height)};
}

// The link number of the task of the cursor; 0 when it has none.
double LinkOfCursor(PricingWindow& w)
{
    sheet::Workbook& book = w.PricingBook();
    const sheet::Sheet& shown = book.current();
    const int active = shown.activeCell().row;
    // Stays 0 when no task is found, which the last line turns into link 0.
    int taskRow = 0;
    if (book.currentSheet() == TaskSheetNumber) {
        if (active < FirstTaskSheetRow)
            ui::Beep();
        else
            taskRow = active;
    } else if (book.currentSheet() == BordereauSheetNumber) {
        // The cursor may stand on a line below its task, so the search goes up to the nearest row
        // with 16 characters in column J and takes the task-sheet row from its column L. With the
        // cursor in row 12 and such a text in row 10, row 10 supplies the number.
        for (int row = active; row >= FirstTaskSheetRow && taskRow == 0; --row)
            if (shown.text(row, ColJ).size() == 16)
                taskRow = int(shown.number(row, ColL));
    }
    return taskRow >= FirstTaskSheetRow ? book.sheet(TaskSheetNumber).number(taskRow, ColAU) : 0;
}

} // namespace

DisplayTheLinks::DisplayTheLinks(PricingWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), window_(window)
{
    setModal(true);
    setFixedSize(ui::TwipsToPixelsX(ListDialogWidth), ui::TwipsToPixelsY(ListDialogHeight));
    List1 = new QListWidget(this);
    List1->setGeometry(ListTwipsRect(0, 0, ListDialogWidth, ListHeight));
    // A scroll bar would let the user reach the row number kept behind the padding.
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Command2 = new QPushButton(this);
    Command2->setGeometry(
        ListTwipsRect(ListDialogWidth - 2 * ListButtonWidth - 240, ListButtonTop, ListButtonWidth, ListButtonHeight));
    // Enter chooses the current item, as a double click does.
    Command2->setDefault(true);
    Command1 = new QPushButton(this);
    Command1->setGeometry(
        ListTwipsRect(ListDialogWidth - ListButtonWidth - 120, ListButtonTop, ListButtonWidth, ListButtonHeight));
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Command2_Click(); });
    Form_Load();
}

void DisplayTheLinks::Form_Load()
{
    setWindowTitle(Text(8329));
    Command2->setText(Text(116));
    Command1->setText(Text(115));
    // Emptied at the start, so a dialog left by any way other than choosing does not return an old
    // reply.
    startup::G().DialogReply.clear();
    const double link = LinkOfCursor(window_);
    const sheet::Sheet& tasks = window_.PricingBook().sheet(TaskSheetNumber);
    // One row past the last filled cell of column J, and at least the first task row, so the loop
    // below runs on an empty sheet too.
    const int lastRow = std::max(FirstTaskSheetRow, tasks.lastRowInCol(ColJ) + 1);
    List1->clear();
    // An item reads like "[3] - Painting", then 400 blanks, then the row, say 27. Only the first
    // line of column B is used, which keeps the item on one line.
    for (int row = FirstTaskSheetRow; row <= lastRow; ++row)
        if (tasks.number(row, ColAU) == link)
            List1->addItem(QLatin1Char('[') + tasks.text(row, ColA).trimmed() + QStringLiteral("] - ") +
                           tasks.text(row, ColB).section(QLatin1Char('\n'), 0, 0).trimmed() +
                           QString(RowPadding, QLatin1Char(' ')) + QString::number(row));
    // Preselecting the first item lets Enter work at once.
    if (List1->count() > 0)
        List1->setCurrentRow(0);
}

void DisplayTheLinks::Command2_Click()
{
    const QListWidgetItem* item = List1->currentItem();
    // The last 20 characters hold blanks and the row number, so trimming leaves "27" in the
    // example of Form_Load. Padding must stay longer than this tail, or part of the label would be
    // read as well.
    startup::G().DialogReply = item ? item->text().right(RowTail).trimmed() : QString();
    accept();
}

void DisplayTheLinks::Command1_Click()
{
    startup::G().DialogReply.clear();
    reject();
}

void DisplayLinks(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    // Links are not used while the fields hold coefficients.
    if (BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord))
        return;
    startup::G().DialogReply.clear();
    {
        DisplayTheLinks dialog(w, dynamic_cast<QWidget*>(&window));
        database::RunModal(dialog);
    }
    // An empty reply converts to 0, which the row test below rejects, so a cancel leaves the
    // cursor where it is.
    const int row = startup::G().DialogReply.toInt();
    sheet::Workbook& book = w.PricingBook();
    const int shownRow =
        book.currentSheet() == TaskSheetNumber ? row : int(book.sheet(TaskSheetNumber).number(row, ColL));
    // The shown row is tested as well, because a task may have no valid row on the bordereau.
    if (row > 2 && shownRow >= FirstTaskSheetRow && shownRow <= 65535) {
        sheet::Sheet& shown = book.current();
        // The cursor changes row but keeps its column.
        shown.setActiveCell(shownRow, shown.activeCell().col);
        if (sheet::SheetView* view = window.F1Book1(0))
            view->ShowActiveCell();
        // Lets pending events caused by the cursor move run before the selection is refreshed.
        QCoreApplication::processEvents();
        w.Base().FindOrDefault<startup::TaskRecordsService>().RefreshSheetSelection();
    }
    // Also reached after a cancel, so the focus returns to the window either way.
    window.GiveFocusTOActiveControl();
}

} // namespace bordereau
