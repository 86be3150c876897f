/*
 * Offers five line spacings as radio buttons and refits the bordereau's rows with the one chosen.
 * The choice is written straight into the caller's variable, which is also what the row fitting
 * receives.
 */
#include "estimate/sheet/Interligne.h"

#include "estimate/sheet/RowHeights.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int InterligneTitleText = 5732;
constexpr int InterligneLabelText = 3076;
constexpr std::array<int, 5> InterligneOptionTexts{3077, 2037, 5582, 3094, 1174};
constexpr int InterligneApplyText = 460;
constexpr int InterligneFirstFittedRow = 3;

} // namespace

Interligne::Interligne(sheet::Workbook& book, qint16& spacing, QWidget* parent)
    : QDialog(parent), book_(book), spacing_(spacing)
{
    setWindowTitle(Text(InterligneTitleText));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(Text(InterligneLabelText), this);
    layout->addWidget(Label1);
    for (std::size_t k = 0; k < Option1.size(); ++k) {
        Option1[k] = new QRadioButton(Text(InterligneOptionTexts[k]), this);
        layout->addWidget(Option1[k]);
    }
    AddDialogButtons(*this, *layout, Command1, Command2);
    Command1->setText(Text(InterligneApplyText));
    // Removes the connections AddDialogButtons made from this button to the dialog, so that the
    // dialog closes only after Command1_Click has fitted the rows.
    disconnect(Command1, nullptr, this, nullptr);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // A value outside 0 to 4 would index past the options. The reset goes through the reference,
    // so the caller's value becomes 0 even if the dialog is then cancelled.
    if (spacing_ < 0 || spacing_ >= qint16(Option1.size()))
        spacing_ = 0;
    Option1[std::size_t(spacing_)]->setChecked(true);
    CenterDialogOnScreen(*this);
}

void Interligne::Command1_Click()
{
    spacing_ = 0;
    for (std::size_t k = 0; k < Option1.size(); ++k)
        if (Option1[k]->isChecked())
            spacing_ = qint16(k);
    // The controls are disabled for the time the rows are being fitted, and stay so because the
    // dialog closes right after.
    for (QWidget* control :
         {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2), static_cast<QWidget*>(Label1)})
        control->setEnabled(false);
    for (QRadioButton* option : Option1)
        option->setEnabled(false);
    {
        // The inner block ends the busy cursor's life before accept() closes the dialog.
        ui::BusyCursor busy;
        FitBordereauRows(book_, InterligneFirstFittedRow, spacing_);
    }
    accept();
}

} // namespace sheetcommands
