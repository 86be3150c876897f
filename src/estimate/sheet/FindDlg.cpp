/*
 * Searches one sheet for a typed text and moves its selection to the cell found; a derived dialog
 * adds replacing to the same window. Both read the text and options from the controls at the time
 * of the click. The sheet's active cell is the only search position kept, so each find goes on
 * from where the selection stands. The derived dialog puts its own field and buttons into the base
 * dialog's layouts, which the base constructor has built by then.
 */
#include "estimate/sheet/FindDlg.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kFindTitleText = 5682;    // "Rechercher un texte"
constexpr int kReplaceTitleText = 5685; // "Rechercher et remplacer un texte"
constexpr int kFindWhatText = 9760;
constexpr int kReplaceWithText = 9761;
constexpr int kMatchCaseText = 9762;
constexpr int kWholeCellText = 9763;
constexpr int kFindNextText = 9764;
constexpr int kReplaceText = 9765;
constexpr int kReplaceAllText = 9766;
constexpr int kNotFoundText = 9767;
constexpr int kReplacedCountText = 9768;
constexpr int kCloseText = 244;

} // namespace

FindDlg::FindDlg(sheet::Sheet& s, QWidget* parent) : QDialog(parent), sheet_(s)
{
    setWindowTitle(Text(kFindTitleText));
    Text1 = new QLineEdit(this);
    Check1 = new QCheckBox(Text(kMatchCaseText), this);
    Check2 = new QCheckBox(Text(kWholeCellText), this);
    Command1 = new QPushButton(Text(kFindNextText), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(kCloseText), this);
    fields_ = new QFormLayout;
    fields_->addRow(Text(kFindWhatText), Text1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields_);
    layout->addWidget(Check1);
    layout->addWidget(Check2);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    buttons_->addWidget(Command1);
    buttons_->addWidget(Command2);
    layout->addLayout(buttons_);
    connect(Command1, &QPushButton::clicked, this, &FindDlg::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::accept);
}

sheet::FindOptions FindDlg::options() const
{
    sheet::FindOptions options;
    options.matchCase = Check1->isChecked();
    options.wholeCell = Check2->isChecked();
    return options;
}

bool FindDlg::Command1_Click()
{
    const QString what = Text1->text();
    // An empty text ends the click without a message, so false does not always mean that a search
    // was made.
    if (what.isEmpty())
        return false;
    const sheet::CellRef from = sheet_.activeCell();
    const std::optional<sheet::CellRef> found = sheet::FindNext(sheet_, what, from.row, from.col, options());
    if (!found) {
        ui::MsgBox(Text(kNotFoundText), ui::vbInformation);
        return false;
    }
    sheet_.setSelection(sheet::Range::cell(found->row, found->col));
    return true;
}

FindReplace::FindReplace(sheet::Sheet& s, QWidget* parent) : FindDlg(s, parent)
{
    setWindowTitle(Text(kReplaceTitleText));
    Text2 = new QLineEdit(this);
    Command3 = new QPushButton(Text(kReplaceText), this);
    Command4 = new QPushButton(Text(kReplaceAllText), this);
    fields_->addRow(Text(kReplaceWithText), Text2);
    // The row holds the stretch at 0, find next at 1 and close at 2, so indexes 2 and 3 put the
    // new buttons between find next and close.
    buttons_->insertWidget(2, Command3);
    buttons_->insertWidget(3, Command4);
    connect(Command3, &QPushButton::clicked, this, &FindReplace::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &FindReplace::Command4_Click);
}

// The search goes on whether or not the active cell was changed, so a click on a cell without the
// text merely finds one. With an empty text neither step does anything.
void FindReplace::Command3_Click()
{
    const sheet::CellRef at = sheet_.activeCell();
    if (!Text1->text().isEmpty() &&
        sheet::ReplaceInCell(sheet_, at.row, at.col, Text1->text(), Text2->text(), options()))
        ++replaced_;
    Command1_Click();
}

void FindReplace::Command4_Click()
{
    if (Text1->text().isEmpty())
        return;
    const int changed = sheet::ReplaceAll(sheet_, Text1->text(), Text2->text(), options());
    // The message gives the number of this click alone, while replaced_ adds up both kinds of
    // replacement: 2 single ones and then 5 at once tell 5 and leave 7.
    replaced_ += changed;
    ui::MsgBox(Text(kReplacedCountText).arg(changed), ui::vbInformation);
}

} // namespace sheetcommands
