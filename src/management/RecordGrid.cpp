/*
 * Creates the table that a record list shows and then arranges it with the list's buttons in the
 * dialog, so a caller makes its widgets first and lays them out once.
 */
#include "management/RecordGrid.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace management {

QTableWidget* NewRecordGrid(int columns, QWidget* parent)
{
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

void LayOutRecordList(QDialog& dialog, QWidget* above, QTableWidget* grid, const QList<QPushButton*>& tools,
                      QPushButton* ok, QPushButton* cancel)
{
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* tool : tools)
        buttons->addWidget(tool);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Built on the dialog, the layout installs itself there, and the dialog becomes parent and
    // owner of each widget added. The dialog must not have a layout yet.
    auto* layout = new QVBoxLayout(&dialog);
    if (above)
        layout->addWidget(above);
    layout->addWidget(grid);
    layout->addLayout(buttons);
}

} // namespace management
