// The calculation group's tools on its sheet 1: find and replace, names
// pasted into a cell and estimate variables bound to a cell.
#include "groups/GroupComposition.h"
#include "groups/GroupWorkbook.h"
#include "platform/sheet/Find.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace groups {

using startup::Text;

namespace {

constexpr int FindCaption = 9115;
constexpr int ReplaceCaption = 9116;
constexpr int ReplaceAllCaption = 9117;
constexpr int ReplacedCount = 9118;
constexpr int MatchCaseCaption = 9119;
constexpr int WholeCellCaption = 9120;

// Replaces a text in every cell of the sheet: the number of cells changed, or
// nothing when the user gave up.
std::optional<int> AskAndReplace(sheet::Sheet& sheet, QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(Text(5685));
    auto* form = new QFormLayout(&dialog);
    auto* what = new QLineEdit(&dialog);
    what->setObjectName(QStringLiteral("FindText"));
    auto* with = new QLineEdit(&dialog);
    with->setObjectName(QStringLiteral("ReplaceText"));
    auto* matchCase = new QCheckBox(Text(MatchCaseCaption), &dialog);
    auto* wholeCell = new QCheckBox(Text(WholeCellCaption), &dialog);
    form->addRow(Text(FindCaption), what);
    form->addRow(Text(ReplaceCaption), with);
    form->addRow(matchCase);
    form->addRow(wholeCell);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* replace = buttons->addButton(Text(ReplaceAllCaption), QDialogButtonBox::AcceptRole);
    replace->setObjectName(QStringLiteral("ReplaceAll"));
    buttons->addButton(Text(143), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || what->text().isEmpty())
        return std::nullopt;
    sheet::FindOptions options;
    options.matchCase = matchCase->isChecked();
    options.wholeCell = wholeCell->isChecked();
    return sheet::ReplaceAll(sheet, what->text(), with->text(), options);
}

} // namespace

void GroupComposition::FindAndReplaceInGroupCalc()
{
    sheet::Workbook& book = F1BookGROUP1->workbook();
    if (!host_.InEditMode() || !IntelliGroup || book.currentSheet() != CalcSheet)
        return;
    F1BookGROUP1->abandonEdit();
    sheet::Sheet& calc = book.sheet(CalcSheet);
    book.setAutoRecalc(false);
    calc.setProtected(false);
    auto before = std::make_unique<sheet::Workbook>();
    before->copyFrom(book);
    const std::optional<int> replaced = AskAndReplace(calc, F1BookGROUP1);
    calc.setProtected(false);
    book.setAutoRecalc(true);
    book.recalcAll();
    if (replaced && *replaced > 0) {
        KeepUndoStep(std::move(before), Text(5685));
        ui::MsgBox(Text(ReplacedCount).arg(*replaced), ui::vbInformation, Text(5685));
    }
    F1BookGROUP1->setFocus();
}

void GroupComposition::PasteNameInGroupCalc()
{
    RunNameDialog(false, Text(1630));
}

void GroupComposition::WriteVariableInGroupCalc()
{
    if (host_.InEditMode())
        RunNameDialog(true, Text(3589));
}

// The name dialog on sheet 1 of a calculation group; elsewhere a beep.
void GroupComposition::RunNameDialog(bool binding, const QString& command)
{
    sheet::Workbook& book = F1BookGROUP1->workbook();
    if (!IntelliGroup || book.currentSheet() != CalcSheet) {
        ui::Beep();
        return;
    }
    if (!transfer::G().PasteNameInWorkbook)
        return;
    CommitAndBeginSheetTrans(command);
    book.sheet(CalcSheet).setProtected(false);
    transfer::G().PasteNameInWorkbook(book, binding, F1BookGROUP1);
    F1BookGROUP1->setFocus();
}

} // namespace groups
