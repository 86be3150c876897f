/*
 * Lets the user edit the locked and hidden flags of a cell format through two check boxes. The
 * constructor only reads the format it is given, so nothing changes while the dialog is open;
 * apply later writes the state of the boxes into a format of the caller's choice.
 */
#include "estimate/sheet/CellProtection.h"

#include "platform/sheet/CellFormat.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kProtectionTitleText = 9777;
constexpr int kProtectionLockedText = 9778;
constexpr int kProtectionHiddenText = 9779;
constexpr int kProtectionOkText = 118;
constexpr int kProtectionCancelText = 143;

} // namespace

CellProtection::CellProtection(const sheet::CellFormat& current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(kProtectionTitleText));
    Check1 = new QCheckBox(Text(kProtectionLockedText), this);
    Check1->setChecked(current.locked);
    Check2 = new QCheckBox(Text(kProtectionHiddenText), this);
    Check2->setChecked(current.hidden);
    Command1 = new QPushButton(Text(kProtectionOkText), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(kProtectionCancelText), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check1);
    layout->addWidget(Check2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

// Does not look at how the dialog was closed, so a caller that wants Cancel to change nothing must
// call it only after acceptance. The format's other fields keep their values.
void CellProtection::apply(sheet::CellFormat& format) const
{
    format.locked = Check1->isChecked();
    format.hidden = Check2->isChecked();
}

} // namespace sheetcommands
