#include "groups/EditTheTree.h"

#include "startup/Globals.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace groups {

using startup::Text;

EditTheTree::EditTheTree(const std::vector<Family>& families, QWidget* owner) : QDialog(owner)
{
    setWindowTitle(Text(2283));
    Sheet = new QTableWidget(int(families.size()), 2, this);
    Sheet->setHorizontalHeaderLabels({Text(5720), Text(4441)});
    Sheet->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < int(families.size()); ++row) {
        Sheet->setItem(row, 0, new QTableWidgetItem(families[std::size_t(row)].code));
        Sheet->setItem(row, 1, new QTableWidgetItem(families[std::size_t(row)].name));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    QPushButton* add = buttons->addButton(Text(9037), QDialogButtonBox::ActionRole);
    connect(add, &QPushButton::clicked, this, &EditTheTree::AddRow);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Sheet);
    layout->addWidget(buttons);
    resize(520, 420);
}

void EditTheTree::AddRow()
{
    const int row = Sheet->rowCount();
    Sheet->insertRow(row);
    Sheet->setItem(row, 0, new QTableWidgetItem);
    Sheet->setItem(row, 1, new QTableWidgetItem);
    Sheet->setCurrentCell(row, 0);
    Sheet->editItem(Sheet->item(row, 0));
}

std::vector<Family> EditTheTree::Families() const
{
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = Sheet->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    std::vector<Family> families;
    for (int row = 0; row < Sheet->rowCount(); ++row)
        if (!cell(row, 0).isEmpty() || !cell(row, 1).isEmpty())
            families.push_back({cell(row, 0), cell(row, 1)});
    return families;
}

} // namespace groups
