/*
 * Asks where tasks are to be placed, with three buttons numbered 1 to 3 like the values of
 * PastePlacement. The constructor builds the widgets and then calls Form_Load, which needs them to
 * exist to set their texts. A click stores the choice before closing the dialog.
 */
#include "estimate/tasks/PasteTree.h"

#include "startup/Globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tasks {

PasteTree::PasteTree(QWidget* parent, PlacedTasks placed) : QDialog(parent), placed_(placed)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Button[size_t(i)] = new QPushButton(this);
        // An auto-default button would take Enter whenever it has the focus, overriding the
        // default set below.
        Button[size_t(i)]->setAutoDefault(false);
        buttons->addWidget(Button[size_t(i)]);
        connect(Button[size_t(i)], &QPushButton::clicked, this, [this, i] { Button_Click(i + 1); });
    }
    layout->addLayout(buttons);
    Button[1]->setDefault(placed_ == PlacedTasks::Dropped);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Form_Load();
}

void PasteTree::Form_Load()
{
    const bool dropped = placed_ == PlacedTasks::Dropped;
    setWindowTitle(startup::Text(dropped ? 2041 : 1622));
    Label1->setText(startup::Text(dropped ? 6817 : 6815));
    Button[0]->setText(startup::Text(309));
    Button[1]->setText(startup::Text(4956));
    Button[2]->setText(startup::Text(143));
}

void PasteTree::Button_Click(int index)
{
    choice_ = PastePlacement(index);
    // Cancel closes by the same route as Esc, which leaves the initial Nothing in place.
    if (index == int(PastePlacement::Nothing))
        reject();
    else
        accept();
}

} // namespace tasks
