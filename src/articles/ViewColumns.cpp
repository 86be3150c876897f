/*
 * Builds two modal-style choosers whose answers are read from their widgets after closing. The
 * column chooser makes a tick box for each position, shows only those offered, and turns the
 * unticked ones into a map of hidden columns. The language chooser offers a list with a blank
 * first entry and replies with the text picked.
 */
#include "articles/ViewColumns.h"

#include "database/ArticleSideTables.h"
#include "startup/CodePages.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace articles {

using startup::Text;

namespace {

// The grid place of a position: 101 to 119 in the first column, then 36 to 95
// twenty to a column.
std::pair<int, int> GridPlace(int position)
{
    if (position >= 101)
        return {position - 101, 0};
    // Position 36 goes to row 0 of column 1, 57 to row 1 of column 2, and 95 to row 19 of column
    // 3.
    return {(position - 36) % 20, 1 + (position - 36) / 20};
}

} // namespace

ViewColumns::ViewColumns(const std::map<int, QString>& offered, const std::map<int, bool>& hidden, QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(Text(8333));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text(8334), this));
    auto* grid = new QGridLayout;
    // Positions not offered get a box too, kept invisible, so Check1 and the map from Hidden()
    // have an entry for every chooser position.
    for (int position : database::ColumnChooserPositions()) {
        const auto caption = offered.find(position);
        auto* box = new QCheckBox(caption == offered.end() ? QString() : caption->second, this);
        box->setObjectName(QStringLiteral("Check1_%1").arg(position));
        const auto stored = hidden.find(position);
        // A position with no stored entry counts as shown, so its box starts ticked.
        box->setChecked(stored == hidden.end() || !stored->second);
        box->setVisible(caption != offered.end());
        const auto [row, column] = GridPlace(position);
        grid->addWidget(box, row, column);
        Check1[position] = box;
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Text(340), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // ActionRole neither accepts nor rejects, so the dialog stays open after this button and the
    // ticks can still be changed.
    QPushButton* all = buttons->addButton(Text(8335), QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("Command3"));
    buttons->addButton(Text(115), QDialogButtonBox::RejectRole);
    connect(all, &QPushButton::clicked, this, &ViewColumns::Command3_Click);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::map<int, bool> ViewColumns::Hidden() const
{
    std::map<int, bool> hidden;
    // isHidden() tells whether the box itself was hidden, even once the dialog is closed;
    // isVisible() would then be false for all boxes. A box that was not offered is reported as not
    // hidden, whatever was stored for it.
    for (const auto& [position, box] : Check1)
        hidden[position] = !box->isHidden() && !box->isChecked();
    return hidden;
}

void ViewColumns::Command3_Click()
{
    for (const auto& [position, box] : Check1)
        if (!box->isHidden())
            box->setChecked(true);
}

SelectLanguage::SelectLanguage(const QString& current, QWidget* owner) : QDialog(owner)
{
    setWindowTitle(Text(3999));
    Combo1 = new QComboBox(this);
    Combo1->addItem(QString());
    startup::FillLanguageList(Combo1);
    const int found = Combo1->findText(current);
    // findText gives -1 for a language not in the list, which selects the blank entry at index 0.
    Combo1->setCurrentIndex(std::max(found, 0));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(340), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text(143), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Combo1);
    layout->addWidget(buttons);
}

QString SelectLanguage::Reply() const
{
    return result() == QDialog::Accepted ? Combo1->currentText() : QString();
}

} // namespace articles
