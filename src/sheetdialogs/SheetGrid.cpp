/*
 * Lets the user change a sheet's row count, last column and grid lines in one dialog. The
 * constructor fills the controls from the sheet, and nothing is written back until the apply
 * button finds a valid row count. The dialog holds a reference to the sheet, which must outlive
 * it.
 */
#include "sheetdialogs/SheetGrid.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int SheetGridTitleText = 5219;
constexpr int SheetGridColumnsText = 2050;
constexpr int SheetGridRowsText = 2051;
constexpr int SheetGridLinesText = 898;
constexpr int SheetGridApplyText = 460;
constexpr int SheetGridBadRowsText = 5015;
constexpr int SheetGridMaxRows = 65536;
constexpr int SheetGridMaxColumns = 256; // A to IV
constexpr int SheetGridRowDigits = 5;

} // namespace

SheetGrid::SheetGrid(sheet::Sheet& page, bool sizeLocked, QWidget* parent) : QDialog(parent), page_(page)
{
    // The labels, the fields and the check box are children of the dialog, which deletes them.
    setWindowTitle(Text(SheetGridTitleText));
    Label1 = new QLabel(Text(SheetGridColumnsText), this);
    Label2 = new QLabel(Text(SheetGridRowsText), this);
    // A sheet larger than the dialog offers shows the largest count it takes.
    Text1 = new QLineEdit(QString::number(std::min(page.rowCount(), SheetGridMaxRows)), this);
    // Five digits still let 99999 through and the pattern accepts an empty field, so
    // `Command1_Click` has to check the range itself.
    Text1->setMaxLength(SheetGridRowDigits);
    Text1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Text1));
    Combo1 = new QComboBox(this);
    for (int col = 1; col <= SheetGridMaxColumns; ++col)
        Combo1->addItem(startup::ColumnNumberToLetters(col));
    // Item 0 is column 1, hence the minus one: 10 columns select index 9, "J", and more than 256
    // select the last item, "IV".
    Combo1->setCurrentIndex(std::min(page.colCount(), SheetGridMaxColumns) - 1);
    Check1 = new QCheckBox(Text(SheetGridLinesText), this);
    Check1->setChecked(page.showGrid());
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Text1),
                             static_cast<QWidget*>(Combo1)})
        control->setEnabled(!sizeLocked);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    fields->addRow(Label2, Text1);
    fields->addRow(Label1, Combo1);
    layout->addLayout(fields);
    layout->addWidget(Check1);
    AddDialogButtons(*this, *layout, Command1, Command2);
    Command1->setText(Text(SheetGridApplyText));
    // `AddDialogButtons` tied this button to `accept`, which would close the dialog even on a
    // refused row count. Only that link is cut; cancel keeps its own.
    disconnect(Command1, nullptr, this, nullptr);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    CenterDialogOnScreen(*this);
}

void SheetGrid::Command1_Click()
{
    bool ok = false;
    const int rows = Text1->text().toInt(&ok);
    // An empty field fails the conversion and is refused like 0 or 70000, before anything on the
    // sheet has changed.
    if (!ok || rows < 1 || rows > SheetGridMaxRows) {
        ui::MsgBox(Text(SheetGridBadRowsText), ui::vbCritical, QString());
        Text1->setFocus();
        return;
    }
    page_.setRowCount(rows);
    // Turns the index back into a count: index 9 gives 10 columns.
    page_.setColCount(Combo1->currentIndex() + 1);
    page_.setShowGrid(Check1->isChecked());
    accept();
}

} // namespace sheetcommands
