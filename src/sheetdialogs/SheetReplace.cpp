/*
 * Asks for a search text, its replacement and two matching options, then replaces throughout the
 * sheet. The dialog is built on the spot and run modally; its fields are read once it has closed,
 * and the search runs only after that. The caller can tell giving up, an empty optional, from a
 * search that changed nothing, which is 0.
 */
#include "sheetdialogs/SheetReplace.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Find.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace sheetcommands {

using startup::Text;

namespace {

constexpr int ReplaceTitle = 5685;
constexpr int FindCaption = 9115;
constexpr int ReplaceCaption = 9116;
constexpr int ReplaceAllCaption = 9117;
constexpr int MatchCaseCaption = 9119;
constexpr int WholeCellCaption = 9120;
constexpr int CancelCaption = 143;

} // namespace

std::optional<int> AskAndReplace(sheet::Sheet& sheet, QWidget* owner)
{
    // Lives on the stack and owns its controls, so the fields can still be read after the modal
    // run.
    QDialog dialog(owner);
    dialog.setWindowTitle(Text(ReplaceTitle));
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
    buttons->addButton(Text(CancelCaption), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // The box emits these signals according to the role given to each button, so a button added
    // with another role would not close the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    database::RunModal(dialog);
    // An empty search text counts as giving up. An empty replacement is allowed and passed on as
    // it is.
    if (dialog.result() != QDialog::Accepted || what->text().isEmpty())
        return std::nullopt;
    sheet::FindOptions options;
    options.matchCase = matchCase->isChecked();
    options.wholeCell = wholeCell->isChecked();
    return sheet::ReplaceAll(sheet, what->text(), with->text(), options);
}

} // namespace sheetcommands
