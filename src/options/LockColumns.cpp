/*
 * Lets the user choose which minute columns are locked, working on the lock strings held by the
 * options form. The constructor brings those strings to a fixed form, ticks the box of each column
 * marked X, then shows a fixed list of system columns and all user columns. OK rebuilds the three
 * strings from the boxes, hidden ones included, and Cancel skips that step. The estimate itself
 * gets the strings only when the options form runs its own OK.
 */
#include "options/LockColumns.h"

#include "estimate/minute/ColumnLocks.h"
#include "options/OptionForm.h"
#include "options/OptionMap.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace options {

using startup::Text;

namespace {

// The system columns offered, in the first column of boxes.
constexpr int OfferedSystemColumns[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 18, 19, 20, 21, 31, 34};
constexpr int FirstUserColumn = 36;

// Column 80 still belongs to the second string and column 81 opens the third, the same split as
// (column - 1) / 40 in Command1_Click; the two must stay in step.
QString* LockStringOf(OptionForm& form, int column)
{
    return column <= 40 ? &form.EmOneToForty : column <= 80 ? &form.EmFortyOneToEighty : &form.EmEightyOneToEnd;
}

// Positions count from 0 inside each string: column 41 gives 40 % 40 = 0 and column 95 gives 94 %
// 40 = 14. Column 0 would give -1, so callers start at 1.
int PositionInString(int column)
{
    return (column - 1) % 40;
}

} // namespace

LockColumns::LockColumns(OptionForm& options, int slot, QWidget* parent) : QDialog(parent), options_(options)
{
    setObjectName(QStringLiteral("LockColumns"));
    setWindowTitle(Text(7513));
    auto* grid = new QGridLayout(this);
    auto* title = new QLabel(Text(7514), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 4);
    // The at() calls below read positions up to 39, so they rely on these strings having their
    // full length.
    options_.EmOneToForty = minute::FixedColumnLockString(options_.EmOneToForty);
    options_.EmFortyOneToEighty = minute::FixedColumnLockString(options_.EmFortyOneToEighty);
    options_.EmEightyOneToEnd = minute::FixedColumnLockString(options_.EmEightyOneToEnd);
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
    for (int column = 0; column < int(Check1.size()); ++column) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("Check1(%1)").arg(column));
        Check1[std::size_t(column)] = box;
        if (column == 0)
            box->hide();
        else {
            // A column the layout does not name yet shows the field's own caption.
            const QString& shown = defs[std::size_t(column)].ShownFieldName;
            box->setText(shown.isEmpty() ? startup::G().MinuteFieldDictionary[std::size_t(column)].FieldCaption
                                         : shown);
            box->setChecked(LockStringOf(options_, column)->at(PositionInString(column)) == QLatin1Char('X'));
        }
        // Every box starts hidden, and the loops below show the offered ones. A hidden box keeps
        // its tick, so OK writes the lock of a column not offered, such as 10, back unchanged.
        box->setEnabled(false);
        box->hide();
    }
    for (std::size_t i = 0; i < std::size(OfferedSystemColumns); ++i) {
        QCheckBox* box = Check1[std::size_t(OfferedSystemColumns[i])];
        box->setEnabled(true);
        box->show();
        grid->addWidget(box, int(i) + 1, 0);
    }
    for (int column = FirstUserColumn; column <= 95; ++column) {
        QCheckBox* box = Check1[std::size_t(column)];
        const startup::ColumnDefinition& def = defs[std::size_t(column)];
        const QString number = QStringLiteral("%1").arg(column - 35, 2, 10, QLatin1Char('0'));
        if (def.ShownFieldName == QLatin1Char('X') + number)
            box->setText(Text(1452) + number);
        const bool shown = def.PositionOfField != 0;
        const QString formula = def.ColumnFormula;
        const bool free = formula.isEmpty() || formula.startsWith(QChar(0x00A3));
        if (!shown || !free)
            box->setChecked(false);
        box->setEnabled(shown && free);
        box->show();
        // The 60 user columns fill three grid columns of 20: column 57 has index 21 and lands in
        // row 2, grid column 2.
        const int index = column - FirstUserColumn;
        grid->addWidget(box, index % 20 + 1, index / 20 + 1);
    }
    auto* ok = new QPushButton(Text(340), this);
    auto* cancel = new QPushButton(Text(115), this);
    ok->setObjectName(QStringLiteral("Command1"));
    cancel->setObjectName(QStringLiteral("Command2"));
    ok->setDefault(true);
    grid->addWidget(ok, 22, 0);
    grid->addWidget(cancel, 22, 3);
    connect(ok, &QPushButton::clicked, this, &LockColumns::Command1_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LockColumns::Command1_Click()
{
    std::array<QString, 3> strings;
    strings.fill(QString(40, QLatin1Char(' ')));
    for (int column = 1; column <= 95; ++column)
        if (Check1[std::size_t(column)]->isChecked())
            strings[std::size_t((column - 1) / 40)][PositionInString(column)] = QLatin1Char('X');
    options_.EmOneToForty = strings[0];
    options_.EmFortyOneToEighty = strings[1];
    options_.EmEightyOneToEnd = strings[2];
    accept();
}

} // namespace options
