/*
 * Lets the user tick which user columns take values from the bases, reading and writing the choice
 * as "X" or blank in three strings that belong to the caller. The constructor brings those strings
 * to full length and sets the boxes from them; Command1_Click writes the boxes back, whereas
 * Cancel leaves the marks as they were. The strings are held by reference, so they must outlive
 * the dialog.
 */
#include "transfer/UpdateFields.h"

#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace transfer {

namespace {

using startup::Text;

constexpr int BoxesPerColumn = 15;

// The choice character of minute field `field` among the three parts.
QChar& ChoiceOf(QString& one, QString& two, QString& three, int field)
{
    // Field numbers count from 1: field 36 is one[35], field 41 is two[0] and field 95 is
    // three[14]. The parts must already hold 40 characters.
    return field <= MaskPartLength       ? one[field - 1]
           : field <= 2 * MaskPartLength ? two[field - MaskPartLength - 1]
                                     : three[field - 2 * MaskPartLength - 1];
}

} // namespace

UpdateFields::UpdateFields(QString& oneToForty, QString& fortyOneToEighty, QString& eightyOneToEnd, QWidget* parent)
    : QDialog(parent), one_(oneToForty), two_(fortyOneToEighty), three_(eightyOneToEnd)
{
    setObjectName(QStringLiteral("UpdateFields"));
    setWindowTitle(Text(8331));
    // Gives ChoiceOf its 40 characters per part; an empty mask becomes all blanks, and a longer
    // one is cut.
    for (QString* part : {&one_, &two_, &three_})
        *part = part->leftJustified(MaskPartLength, QLatin1Char(' '), true);
    Label1 = new QLabel(Text(8332), this);
    auto* grid = new QGridLayout;
    const startup::Globals& g = startup::G();
    const auto slot = std::size_t(std::max<int>(0, g.CurrentQuotationID));
    const bool known = slot < g.Estimates.ViewColumnDefs.size();
    for (int field = FirstColumn; field <= LastColumn; ++field) {
        const startup::ColumnDefinition column =
            known ? g.Estimates.ViewColumnDefs[slot][std::size_t(field)] : startup::ColumnDefinition{};
        QString caption = column.ShownFieldName;
        const QString number = QStringLiteral("%1").arg(field - FirstColumn + 1, 2, 10, QLatin1Char('0'));
        // Field 36 has number "01", so a caption still reading "X01" is replaced by the general
        // text and "01".
        if (caption.trimmed() == QLatin1Char('X') + number)
            caption = Text(1452) + number;
        auto* box = new QCheckBox(caption, this);
        // A column not shown, or filled by its own formula, takes nothing from the bases.
        const bool offered = column.PositionOfField != 0 &&
                             (column.ColumnFormula.isEmpty() || column.ColumnFormula.startsWith(QStringLiteral("£")));
        box->setChecked(offered && ChoiceOf(one_, two_, three_, field) == QLatin1Char('X'));
        box->setEnabled(offered);
        Check1[std::size_t(field)] = box;
        // Boxes run down the columns: field 51 has index 15, hence row 0 of column 1.
        const int index = field - FirstColumn;
        grid->addWidget(box, index % BoxesPerColumn, index / BoxesPerColumn);
    }
    Command1 = new QPushButton(Text(340), this);
    Command2 = new QPushButton(Text(115), this);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &UpdateFields::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void UpdateFields::Command1_Click()
{
    // A disabled box is unchecked, so OK also blanks an old mark of a column no longer offered.
    for (int field = FirstColumn; field <= LastColumn; ++field)
        ChoiceOf(one_, two_, three_, field) =
            Check1[std::size_t(field)]->isChecked() ? QLatin1Char('X') : QLatin1Char(' ');
    accept();
}

} // namespace transfer
