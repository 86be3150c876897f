/*
 * Runs the estimate's prints from one list, whose last row is the price breakdown and whose other
 * rows are sheet documents chosen by the current view. A sheet entry becomes a code in
 * DialogValue10, set just before PrintSpreadSheet is called. The breakdown first brings prices up
 * to date, then runs PrintPriceBreakdown with Listing as the shared state. While it runs,
 * listingRunning_ turns reject into a stop request, so closing and stopping share one path.
 */
#include "printing/FramePrint.h"

#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/Decompo.h"
#include "printing/PrintWindow.h"
#include "printing/SheetPrinting.h"
#include "sheetdialogs/SheetPageSetup.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

using startup::Text;

namespace {

constexpr int LastLayoutCode = 4;
constexpr int BreakdownEntryText = 1977;

} // namespace

FramePrint::FramePrint(PrintWindow& window, QWidget* parent) : QDialog(parent), window_(window)
{
    List1 = new QListWidget(this);
    auto* buttons = new QHBoxLayout;
    for (std::size_t i = 0; i < Button.size(); ++i) {
        Button[i] = new QPushButton(this);
        connect(Button[i], &QPushButton::clicked, this, [this, i] { Button_Click(int(i)); });
    }
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command3 = new QPushButton(this);
    Command4 = new QPushButton(this);
    Command1->setEnabled(false);
    Command1->hide();
    Command3->hide();
    Command4->hide();
    Button[1]->hide(); // Command2 and Esc stop a listing; the sheet prints run to their end
    for (QPushButton* button : {Button[0], Button[2], Command4, Command3, Button[1], Command2})
        buttons->addWidget(button);
    SSFrame2 = new QGroupBox(this);
    Label1 = new QLabel(SSFrame2);
    Label2 = new QLabel(SSFrame2);
    SSFrame2->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(buttons);
    Button[0]->setDefault(true);
    connect(Command2, &QPushButton::clicked, this, &FramePrint::reject);
    connect(Command4, &QPushButton::clicked, this, &FramePrint::Command4_Click);
    connect(Command3, &QPushButton::clicked, this, &FramePrint::Command3_Click);
    // Connected before FillList runs, so that its selection of row 0 sets up the buttons through
    // List1_Click.
    connect(List1, &QListWidget::currentRowChanged, this, &FramePrint::List1_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Button_Click(0); });
    SetPrintDialogCaptions();
    // Button_Click makes this sheet current again, so each print starts from the sheet shown when
    // the dialog opened.
    sheetAtOpening_ = window_.PrintEstimateBook().currentSheet();
    Listing.StartPosition = int(startup::G().DialogValue8);
    // The destructor takes this flag back, however the dialog is closed.
    window_.SetPrintDialogOpen(true);
    FillList();
}

FramePrint::~FramePrint()
{
    window_.SetPrintDialogOpen(false);
}

void FramePrint::SetPrintDialogCaptions()
{
    setWindowTitle(Text(3538));
    Button[0]->setText(Text(285));
    Button[1]->setText(Text(143));
    Button[2]->setText(Text(803));
    Command1->setText(Text(319));
    Command2->setText(Text(143));
    Command3->setText(Text(351));
    Command4->setText(Text(319));
    SSFrame2->setTitle(Text(4702));
    Label1->setText(Text(5355));
}

// The sheet entries of the view, then the price breakdown; another view closes the dialog.
void FramePrint::FillList()
{
    const QString view = startup::GetWhereAmIString();
    std::vector<int> entries;
    if (view == QLatin1String("B"))
        entries = {1283, 1276, 1277, 1278};
    else if (view == QLatin1String("A"))
        entries = {1279, 1280, 1281};
    if (entries.empty()) {
        ui::Beep();
        QDialog::reject();
        return;
    }
    for (const int text : entries)
        List1->addItem(Text(text));
    // Needed before setCurrentRow below, whose signal leads to BreakdownEntryChosen, which
    // compares with it.
    lastSheetEntry_ = int(entries.size()) - 1;
    List1->addItem(Text(BreakdownEntryText));
    List1->setCurrentRow(0);
}

int FramePrint::PrintCodeOf(int row) const
{
    // Codes are counted back from the last sheet entry, so both views end on 4: four entries give
    // 1 to 4 and three give 2 to 4, row 0 of the shorter list being 4 - (2 - 0) = 2.
    return LastLayoutCode - (lastSheetEntry_ - row);
}

bool FramePrint::BreakdownEntryChosen() const
{
    // Until the list is filled lastSheetEntry_ is -1, and without the first test row 0 would pass
    // for the breakdown.
    return lastSheetEntry_ >= 0 && List1->currentRow() == lastSheetEntry_ + 1;
}

void FramePrint::List1_Click()
{
    const bool breakdown = BreakdownEntryChosen();
    Command4->setVisible(!breakdown);
    // Page set-up is offered on the first sheet entry alone; the other sheet entries show the
    // button disabled.
    Command4->setEnabled(List1->currentRow() == 0);
    Command3->setVisible(breakdown);
    Button[2]->setEnabled(!breakdown);
    List1->setFocus();
}

// Command2 is left out here: RecalculateStalePrices and PrintBreakdown switch it themselves.
void FramePrint::SetPrintDialogBusy(bool busy)
{
    List1->setEnabled(!busy);
    for (QPushButton* button : Button)
        button->setEnabled(!busy);
    Command3->setEnabled(!busy);
    ui::SetMousePointer(busy ? ui::MousePointer::Hourglass : ui::MousePointer::Default);
}

void FramePrint::Button_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    const int row = List1->currentRow();
    if (row >= 0 && row <= lastSheetEntry_) {
        SetPrintDialogBusy(true);
        // The code has to be in place before PrintSpreadSheet, which is given just the window.
        // With four sheet entries, printing row 1 sets 2 and previewing it sets 12.
        startup::G().DialogValue10 = PrintCodeOf(row) + (index == 2 ? PreviewCodeOffset : 0);
        window_.PrintEstimateBook().setCurrentSheet(sheetAtOpening_);
        PrintSpreadSheet(window_);
        SetPrintDialogBusy(false);
    } else if (BreakdownEntryChosen() && index == 0) {
        PrintBreakdown();
    }
}

// Selling prices brought up to date, then the listing; only the close button stays
// enabled while it runs, as a stop button.
void FramePrint::PrintBreakdown()
{
    SetPrintDialogBusy(true);
    RecalculateStalePrices();
    RedistributeSellingPricesOnce();
    // RecalculateStalePrices left this button disabled; enabled again, it stops the listing, as
    // listingRunning_ makes reject set StopRequested.
    Command2->setEnabled(true);
    Button[2]->setEnabled(false);
    // A stop asked for in an earlier run would otherwise still stand when this one starts.
    Listing.StopRequested = false;
    SSFrame2->setTitle(Text(3537));
    Label1->setText(Text(5203));
    Label2->clear();
    listingRunning_ = true;
    PrintPriceBreakdown(window_, Listing, this);
    listingRunning_ = false;
    SetPrintDialogBusy(false);
    // Going idle enabled all of Button, but the breakdown entry has no preview.
    Button[2]->setEnabled(false);
}

// The first task record out of date, or the estimate's selling prices wrong: the prices
// are recalculated, cost prices first when the first record is out of date in price mode 0.
void FramePrint::RecalculateStalePrices()
{
    dao::Recordset& tasks = window_.PrintTaskRecords();
    bool dataIsWrong = false;
    QString index;
    dao::ErrorNumberOf([&] { index = tasks.Index(); });
    // The flag comes from the first record in ScreenIndex order. If a step fails, dataIsWrong
    // stays false and GlobalPVIsWrong alone decides.
    dao::ErrorNumberOf([&] {
        tasks.setIndex(QStringLiteral("ScreenIndex"));
        tasks.MoveFirst();
        dataIsWrong = tasks(QStringLiteral("WPRDataIsWrong")).Value().toInt() != 0;
    });
    // The records belong to the window, so the index they had is put back before any price is
    // recalculated.
    dao::ErrorNumberOf([&] { tasks.setIndex(index); });
    // A disabled Command2 also makes closeEvent refuse, which holds until PrintBreakdown enables
    // it again.
    Command2->setEnabled(false);
    if (!dataIsWrong && !window_.PrintBase().GlobalPVIsWrong)
        return;
    if (window_.PrintSettings().PVMode == 0 && dataIsWrong)
        window_.RecalculateCostPrices();
    window_.RecalculateAllPrices();
}

// The minutes' selling prices follow the task prices, at most once while the dialog is open.
void FramePrint::RedistributeSellingPricesOnce()
{
    const PrintEstimateSettings settings = window_.PrintSettings();
    startup::EstimateWindowBase& base = window_.PrintBase();
    // Nothing is spread in price mode 2 unless the coefficients are set automatically, nor while
    // the selling price columns are shown, nor when RedispatchPV is not set.
    if (pricesRedistributed_ || (settings.PVMode == 2 && !settings.CoeffsAreAutoSet) ||
        window_.SellingPriceColumnsShown() || !base.RedispatchPV)
        return;
    window_.RedistributeSellingPrices();
    startup::SetGlobalPVIsWrong(base, false);
    base.RedispatchPV = false;
    pricesRedistributed_ = true;
}

void FramePrint::reject()
{
    if (listingRunning_) {
        // The dialog stays open; PrintBreakdown restores the buttons once PrintPriceBreakdown
        // returns.
        Listing.StopRequested = true;
        return;
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    QDialog::reject();
}

// Refused while the list is filled or prices are recalculated, and while a listing runs.
void FramePrint::closeEvent(QCloseEvent* event)
{
    if (listingRunning_ || !Command2->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FramePrint::Command4_Click()
{
    sheetcommands::ShowSheetPageSetup(window_.PrintEstimateBook().current(), this);
}

void FramePrint::Command3_Click()
{
    ShowDecompo(window_, this);
    List1->setFocus();
}

} // namespace reports
