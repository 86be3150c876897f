#include "printing/FramePrint.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/PrintingGlobals.h"
#include "printing/PrintWindow.h"
#include "printing/SheetPageSetup.h"
#include "printing/SheetPrinting.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

using startup::Text;

namespace {

constexpr int LastLayoutCode = 4;

} // namespace

FramePrint::FramePrint(PrintWindow& window, QWidget* parent) : QDialog(parent), window_(window)
{
    List1 = new QListWidget(this);
    auto* buttons = new QHBoxLayout;
    for (std::size_t i = 0; i < Button.size(); ++i) {
        Button[i] = new QPushButton(this);
        connect(Button[i], &QPushButton::clicked, this, [this, i] { Button_Click(int(i)); });
    }
    Command2 = new QPushButton(this);
    Command4 = new QPushButton(this);
    Command4->hide();
    Button[1]->hide(); // stops a listing; the sheet prints run to their end
    for (QPushButton* button : {Button[0], Button[2], Command4, Button[1], Command2})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(buttons);
    Button[0]->setDefault(true);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command4, &QPushButton::clicked, this, &FramePrint::Command4_Click);
    connect(List1, &QListWidget::currentRowChanged, this, &FramePrint::List1_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Button_Click(0); });
    SetPrintDialogCaptions();
    sheetAtOpening_ = window_.PrintEstimateBook().currentSheet();
    G().PrintDialogOpen = true;
    FillList();
}

FramePrint::~FramePrint()
{
    G().PrintDialogOpen = false;
}

void FramePrint::SetPrintDialogCaptions()
{
    setWindowTitle(Text(3538));
    Button[0]->setText(Text(285));
    Button[1]->setText(Text(143));
    Button[2]->setText(Text(803));
    Command2->setText(Text(143));
    Command4->setText(Text(319));
}

// The sheet entries of the view; another view closes the dialog.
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
        reject();
        return;
    }
    for (const int text : entries)
        List1->addItem(Text(text));
    lastSheetEntry_ = int(entries.size()) - 1;
    List1->setCurrentRow(0);
}

int FramePrint::PrintCodeOf(int row) const
{
    return LastLayoutCode - (lastSheetEntry_ - row);
}

void FramePrint::List1_Click()
{
    Command4->setVisible(true);
    Command4->setEnabled(List1->currentRow() == 0);
    Button[2]->setEnabled(true);
}

void FramePrint::SetPrintDialogBusy(bool busy)
{
    List1->setEnabled(!busy);
    for (QPushButton* button : Button)
        button->setEnabled(!busy);
    ui::SetMousePointer(busy ? ui::MousePointer::Hourglass : ui::MousePointer::Default);
}

void FramePrint::Button_Click(int index)
{
    const int row = List1->currentRow();
    if (index == 1) {
        reject();
        return;
    }
    if (row < 0 || row > lastSheetEntry_)
        return;
    SetPrintDialogBusy(true);
    startup::G().DialogValue10 = PrintCodeOf(row) + (index == 2 ? PreviewCodeOffset : 0);
    window_.PrintEstimateBook().setCurrentSheet(sheetAtOpening_);
    PrintSpreadSheet(window_);
    SetPrintDialogBusy(false);
}

void FramePrint::Command4_Click()
{
    ShowSheetPageSetup(window_.PrintEstimateBook().current(), this);
}

} // namespace reports
