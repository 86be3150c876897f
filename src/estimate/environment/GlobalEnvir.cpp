/*
 * Shows the variables of one estimate in a two-column grid and stores them only when all rows pass
 * the check. The constructor builds the widgets and calls Form_Load, which sets the captions and
 * starts the timer that fills the grid. Validating copies the grid's rows, has them checked, then
 * stores them and calls the callback if the table changed. Cancelling closes the dialog without
 * touching the estimate.
 */
#include "estimate/environment/GlobalEnvir.h"

#include "estimate/environment/EstimateVariables.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace environment {

namespace {

using startup::Text;

constexpr int FirstVariableRow = 2;
constexpr int VisibleRowsAbove = 10;

} // namespace

GlobalEnvir::GlobalEnvir(int slot, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), book_(new sheet::Workbook(this)), slot_(slot), changed_(std::move(changed))
{
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    F1Book1 = new sheet::SheetView(book_, this);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(this);
        buttons->addWidget(Command1[i]);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(F1Book1, 1);
    layout->addLayout(buttons);
    resize(640, 480);
    // The validate button waits for the cell being edited.
    connect(F1Book1, &sheet::SheetView::StartEdit, this, [this](QString&, int&) { Command1[0]->setEnabled(false); });
    connect(F1Book1, &sheet::SheetView::EndEdit, this, [this](QString&, int&) { Command1[0]->setEnabled(true); });
    connect(F1Book1, &sheet::SheetView::CancelEdit, this, [this] { Command1[0]->setEnabled(true); });
    // Comes last because it needs the buttons created above.
    Form_Load();
}

GlobalEnvir::~GlobalEnvir() = default;

void GlobalEnvir::Form_Load()
{
    setWindowTitle(Text(6648));
    Command1[0]->setText(Text(340));
    Command1[1]->setText(Text(143));
    // The grid is filled a quarter of a second later, from the event loop. With `this` as the
    // receiver, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(250, this, &GlobalEnvir::Timer1_Timer);
}

void GlobalEnvir::Timer1_Timer()
{
    sheet::Sheet& s = book_->sheet(1);
    s.setText(1, 1, Text(4987));
    s.setText(1, 2, Text(6639));
    s.setColWidth(1, 2, 4000);
    const auto& e = startup::G().Estimates;
    for (int v = 0; v < startup::EstimateVariableCount; ++v) {
        // Variable 0 sits on row 2, below the captions; reading the rows back uses the same
        // offset.
        s.setText(FirstVariableRow + v, 1, e.EstimateVariableNames[std::size_t(slot_)][std::size_t(v)].trimmed());
        s.setText(FirstVariableRow + v, 2, e.EstimateVariableValues[std::size_t(slot_)][std::size_t(v)].trimmed());
    }
    s.setActiveCell(FirstVariableRow, 1);
    F1Book1->setFocus();
}

void GlobalEnvir::Command1_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    sheet::Sheet& s = book_->sheet(1);
    std::vector<VariableRow> rows;
    for (int v = 0; v < startup::EstimateVariableCount; ++v)
        rows.push_back({s.text(FirstVariableRow + v, 1), s.text(FirstVariableRow + v, 2)});
    // The rows are checked on a copy: a refused row leaves the table as it was.
    const VariableCheck check = CheckVariableRows(std::move(rows));
    if (check.failedRow >= 0) {
        ui::MsgBox(check.message, ui::vbCritical);
        const int row = FirstVariableRow + check.failedRow;
        s.setActiveCell(row, 1);
        // Scrolls so that ten rows stay visible above the refused one: failed index 20 is row 22,
        // and row 12 becomes the top. Down to row 11 the view is left alone.
        if (row > VisibleRowsAbove + 1)
            s.setTopLeft(row - VisibleRowsAbove, 1);
        F1Book1->setFocus();
        return;
    }
    // The grid takes the rows as the check returned them, the same ones that are stored next.
    for (int v = 0; v < startup::EstimateVariableCount; ++v) {
        s.setText(FirstVariableRow + v, 1, check.rows[std::size_t(v)].name);
        s.setText(FirstVariableRow + v, 2, check.rows[std::size_t(v)].value);
    }
    // The storing comes first in the condition, so it happens even when no callback was given. The
    // dialog is accepted whether or not anything changed.
    if (StoreVariableRows(check.rows, std::size_t(slot_)) && changed_)
        changed_();
    accept();
}

} // namespace environment
