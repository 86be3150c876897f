/*
 * Edits the environment lock as check boxes, each tied to one position of a 67-character string.
 * The constructor reads the options dialog's string into lock_ and sets the boxes from it; a click
 * on one of three sheet boxes drives its exception box; the OK button writes the boxes back into
 * lock_ and hands that to the options dialog. Positions without an editable box pass through with
 * the character they had.
 */
#include "options/EnvironRights.h"

#include "options/OptionForm.h"
#include "options/OptionMap.h"
#include "startup/Globals.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace options {

using startup::Text;

namespace {

// The sheet boxes with a price-column exception: sheet box, exception box,
// position of the exception (from 1).
struct Exception {
    int sheetBox;
    const char* box;
    int position;
};
constexpr Exception Exceptions[3] = {{2, "Check1(2)", 48}, {3, "Check1(0)", 49}, {7, "Check1(1)", 50}};
constexpr int AccesCaptions[6] = {3033, 5791, 1274, 4673, 5024, 2428};
constexpr int LockOptCaptions[11] = {8289, 4573, 2428, 8290, 8291, 8292, 8293, 8294, 1023, 8295, 4677};
constexpr int FirstViewPosition = 51;
constexpr int FirstPagePosition = 57;

// Position (from 1) of an environment box's sheet, 0 for the boxes this dialog does not edit.
int PositionOfSheetBox(int k)
{
    // Boxes 0 to 3 and 7 sit one position higher (box 7 at position 8), while boxes from 20 on
    // have their own number as position. Boxes 4, 5, 6 and 8 give 0 and are shown disabled.
    if (k <= 3 || k == 7)
        return k + 1;
    return k >= 20 ? k : 0;
}

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

EnvironRights::EnvironRights(OptionForm& options, QWidget* parent) : QDialog(parent), options_(options)
{
    setObjectName(QStringLiteral("EnvironRights"));
    setWindowTitle(Text(7384));
    auto* grid = new QGridLayout(this);
    grid->addWidget(BoldLabel(Text(7385), this), 0, 0, 1, 2);
    // The boxes below index the string up to position 67, so it is brought to that form before the
    // first read.
    options_.TheLockEnvirString = LockString67(options_.TheLockEnvirString);
    lock_ = options_.TheLockEnvirString;
    int left = 1, middle = 1;
    for (int k = 0; k <= 37; ++k) {
        if (k > 8 && k < 20)
            continue;
        const QAbstractButton* sheetBox = options_.Button(QStringLiteral("Envir%1").arg(k));
        QCheckBox* box = AddBox(QStringLiteral("Envir%1").arg(k), sheetBox ? sheetBox->text() : QString());
        const int position = PositionOfSheetBox(k);
        box->setEnabled(position > 0);
        // For sheets any character but a space counts as locked, while the views and pages further
        // down need an X.
        box->setChecked(position > 0 && lock_.at(position - 1) != QLatin1Char(' '));
        grid->addWidget(box, k <= 8 ? left++ : middle++, k <= 8 ? 0 : 1);
        connect(box, &QCheckBox::toggled, this, [this, k] { Envir_Click(k); });
    }
    for (const Exception& e : Exceptions) {
        const QString sheetName = Box(QStringLiteral("Envir%1").arg(e.sheetBox))->text();
        grid->addWidget(BoldLabel(sheetName, this), left++, 0);
        QCheckBox* box = AddBox(QLatin1String(e.box), Text(e.sheetBox == 7 ? 7388 : 7387));
        const bool sheetLocked = Box(QStringLiteral("Envir%1").arg(e.sheetBox))->isChecked();
        // An exception shows as ticked just while its sheet is locked; otherwise a mark in the
        // string is ignored and the box disabled.
        box->setChecked(sheetLocked && lock_.at(e.position - 1) != QLatin1Char(' '));
        box->setEnabled(sheetLocked);
        grid->addWidget(box, left++, 0);
    }
    int right = 1;
    grid->addWidget(BoldLabel(Text(8287), this), right++, 2);
    for (int i = 0; i < 6; ++i) {
        QCheckBox* box = AddBox(QStringLiteral("Acces(%1)").arg(i), Text(AccesCaptions[i]));
        box->setChecked(lock_.at(FirstViewPosition - 1 + i) == QLatin1Char('X'));
        // Box 0 is created but kept hidden, out of the grid, and is not written back, so position
        // 51 keeps its character.
        box->setVisible(i > 0);
        if (i > 0)
            grid->addWidget(box, right++, 2);
    }
    grid->addWidget(BoldLabel(Text(8288), this), right++, 2);
    for (int i = 0; i < 11; ++i) {
        QCheckBox* box = AddBox(QStringLiteral("LockOpt(%1)").arg(i), Text(LockOptCaptions[i]));
        box->setChecked(lock_.at(FirstPagePosition - 1 + i) == QLatin1Char('X'));
        grid->addWidget(box, right++, 2);
    }
    auto* ok = new QPushButton(Text(340), this);
    auto* cancel = new QPushButton(Text(115), this);
    ok->setObjectName(QStringLiteral("Command1"));
    cancel->setObjectName(QStringLiteral("Command2"));
    ok->setDefault(true);
    // Each counter holds the next free row of its column, so the buttons go below the longest one.
    const int last = std::max({left, middle, right});
    grid->addWidget(ok, last, 0);
    grid->addWidget(cancel, last, 2);
    connect(ok, &QPushButton::clicked, this, &EnvironRights::Command1_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    loaded_ = true;
}

QCheckBox* EnvironRights::AddBox(const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    boxes_.insert(name, box);
    return box;
}

void EnvironRights::Envir_Click(int k)
{
    // The exception boxes are created after the sheet boxes, so a toggle during construction must
    // not reach for them.
    if (!loaded_)
        return;
    for (const Exception& e : Exceptions) {
        if (e.sheetBox != k)
            continue;
        // Locking a sheet ticks its exception by default, and unlocking clears it, so an unlocked
        // sheet is saved without an exception mark.
        const bool on = Box(QStringLiteral("Envir%1").arg(k))->isChecked();
        Box(QLatin1String(e.box))->setEnabled(on);
        Box(QLatin1String(e.box))->setChecked(on);
    }
}

void EnvironRights::Command1_Click()
{
    auto mark = [this](int position, const QString& box) {
        lock_[position - 1] = Box(box)->isChecked() ? QLatin1Char('X') : QLatin1Char(' ');
    };
    for (int k = 0; k <= 37; ++k)
        if (const int position = PositionOfSheetBox(k); position > 0)
            mark(position, QStringLiteral("Envir%1").arg(k));
    for (const Exception& e : Exceptions)
        mark(e.position, QLatin1String(e.box));
    for (int i = 1; i < 6; ++i)
        mark(FirstViewPosition + i, QStringLiteral("Acces(%1)").arg(i));
    for (int i = 0; i < 11; ++i)
        mark(FirstPagePosition + i, QStringLiteral("LockOpt(%1)").arg(i));
    options_.TheLockEnvirString = lock_;
    accept();
}

} // namespace options
