/*
 * Shows the locked and hidden flags of a cell format as two check boxes and writes them back
 * through apply(). The two flags are independent: neither box enables, disables or changes the
 * other.
 */
#include "sheetdialogs/CellProtection.h"

#include "platform/sheet/CellFormat.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kProtectionTitleText = 9777;
constexpr int kProtectionLockedText = 9778;
constexpr int kProtectionHiddenText = 9779;

} // namespace

CellProtection::CellProtection(const sheet::CellFormat& current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(kProtectionTitleText));
    Check1 = new QCheckBox(Text(kProtectionLockedText), this);
    Check1->setChecked(current.locked);
    Check2 = new QCheckBox(Text(kProtectionHiddenText), this);
    Check2->setChecked(current.hidden);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check1);
    layout->addWidget(Check2);
    AddDialogButtons(*this, *layout, Command1, Command2);
}

// Writes both flags whether or not the user changed them, and leaves the rest of `format` alone.
void CellProtection::apply(sheet::CellFormat& format) const
{
    format.locked = Check1->isChecked();
    format.hidden = Check2->isChecked();
}

} // namespace sheetcommands
