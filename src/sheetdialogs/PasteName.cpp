/*
 * Lists defined names and either enters the chosen one as a formula or ties it to a cell,
 * depending on the global dialog parameters. DialogParam4 and DialogParam5 are read while the
 * dialog is being constructed, DialogParam6 when the choice is confirmed, so callers set them
 * first and clear them after the modal run. The two free functions at the end do this around the
 * dialog. They may pass one workbook in both roles, so the environment and the estimate can be the
 * same object.
 */
#include "sheetdialogs/PasteName.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kVariablePrefixText = 2425;
constexpr int kProgramNamesPrefixText = 6980; // names the program keeps for itself
constexpr int kFixedNamePrefixText = 1271;
// What the dialog says when it has nothing to list.
constexpr int kNoNameText = 1160;
constexpr int kNoEstimateVariableText = 1179;
constexpr int kNoGroupVariableText = 1158;

// Whether the first `length` characters of `name` (padded with blanks) are text `number`.
bool HasPrefixText(const QString& name, int number, int length)
{
    // Shorter names are padded and longer ones cut to `length`: for length 4, "AB" is compared as
    // "AB" plus two blanks, and "ABCDE" as "ABCD". The comparison is case-sensitive.
    return name.leftJustified(length, QLatin1Char(' '), true) == Text(number).left(length);
}

// The variables a cell may feed: prefixed names but the estimate's file, folder and situation.
bool IsBindableVariable(const QString& name)
{
    // The first four characters must match text 2425 exactly, while the exclusion by text 1271
    // ignores case.
    if (!HasPrefixText(name, kVariablePrefixText, 4) ||
        name.left(4).toUpper() == Text(kFixedNamePrefixText).left(4).toUpper())
        return false;
    // These three are refused as whole names; a longer name that merely begins like one of them
    // still passes.
    for (const int fixed : {2427, 2426, 7504})
        if (name == Text(fixed))
            return false;
    return true;
}

} // namespace

PasteName::PasteName(sheet::Workbook& environment, sheet::Workbook& estimate, std::function<void()> markModified,
                     QWidget* parent)
    : QDialog(parent), environment_(environment), estimate_(estimate), markModified_(std::move(markModified))
{
    List1 = new QListWidget(this);
    // Sorting is on before the list is filled, so list order differs from the workbook's name
    // order and a row number can't serve as a name index. Command1_Click works from the entry's
    // text instead.
    List1->setSortingEnabled(true);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Command2 = new QPushButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &PasteName::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(List1, &QListWidget::itemDoubleClicked, this, &PasteName::Command1_Click);
    // Comes last because it sets captions and fills the list, which need the widgets above.
    Form_Load();
}

void PasteName::Form_Load()
{
    binding_ = startup::G().DialogParam5 == QLatin1String("TOWRITE");
    intoBordereau_ = startup::G().DialogParam4 == QLatin1String("INBORDEREAU");
    inGroups_ = startup::G().DialogParam4 == QLatin1String("INGROUPS");
    setWindowTitle(Text(binding_ ? 3588 : 1630));
    Command1->setText(Text(binding_ ? 294 : 179));
    Command2->setText(Text(143));
    FillNames();
}

sheet::Workbook& PasteName::NamesSource() const
{
    // Binding lists the environment's names even when the destination is the bordereau.
    return intoBordereau_ && !binding_ ? estimate_ : environment_;
}

void PasteName::FillNames()
{
    List1->clear();
    const sheet::Workbook& source = NamesSource();
    for (int i = 0; i < source.nameCount(); ++i) {
        const QString name = source.nameAt(i).name.trimmed();
        // The prefix is added in the list itself, so the entry's text is already the full name to
        // define: a variable X is offered as WRITE_X.
        if (binding_ && IsBindableVariable(name))
            List1->addItem(WriteNamePrefix + name);
        else if (!binding_ && !HasPrefixText(name, kProgramNamesPrefixText, 6))
            List1->addItem(name);
    }
    if (binding_ ? List1->count() == 0 : source.nameCount() == 0) {
        ui::MsgBox(Text(!binding_   ? kNoNameText
                        : inGroups_ ? kNoGroupVariableText
                                    : kNoEstimateVariableText),
                   ui::vbExclamation);
        // The dialog is still under construction, and a reject now would not keep a later modal
        // run from showing it. The flag passes the decision on to showEvent.
        nothingToOffer_ = true;
    }
}

void PasteName::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The zero timer fires once control is back in the event loop, so the reject reaches a dialog
    // that is already running.
    if (nothingToOffer_)
        QTimer::singleShot(0, this, &QDialog::reject);
}

void PasteName::Command1_Click()
{
    const QListWidgetItem* chosen = List1->currentItem();
    const QString entry = chosen ? chosen->text().trimmed() : QString();
    // Covers no current item as well as a blank one; the dialog stays open for another try.
    if (entry.isEmpty()) {
        ui::MsgBox(Text(859), ui::vbExclamation, Text(5270));
        return;
    }
    try {
        if (binding_) {
            // A name missing from one workbook does not stop its definition in the other.
            const QString reference = startup::G().DialogParam6;
            // The former binding is removed from both workbooks before the name is defined again,
            // so a variable points to one cell at a time.
            for (sheet::Workbook* book : {&estimate_, &environment_})
                book->deleteName(entry);
            for (sheet::Workbook* book : {&environment_, &estimate_}) {
                // Each definition has its own handler, so an exception from the environment does
                // not keep the estimate from being tried.
                try {
                    book->defineName(entry, reference);
                } catch (const std::exception&) {
                }
            }
        } else {
            // The bordereau is sheet 2 of the estimate workbook, whichever sheet is current there;
            // the environment takes the entry on its current sheet.
            sheet::Sheet& s = intoBordereau_ ? estimate_.sheet(2) : environment_.current();
            s.setEntry(s.activeCell().row, s.activeCell().col, QLatin1Char('=') + entry);
            // Names starting like text 1271 get a notice once entered, except the one equal to
            // text 8086; the bordereau gets none.
            if (!intoBordereau_ && entry.left(4).toUpper() == Text(kFixedNamePrefixText).left(4).toUpper() &&
                entry != Text(8086))
                ui::MsgBox(Text(5643) + QLatin1Char('\r') + Text(4544), ui::vbInformation, Text(1093));
        }
        markModified_();
    } catch (const std::exception&) {
        ui::MsgBox(Text(6920), ui::vbExclamation);
    }
    // Reached after a failure too: once message 6920 is dismissed, the dialog closes.
    accept();
}

std::optional<sheet::CellRef> SingleSelectedCell(const sheet::Sheet& s)
{
    const sheet::Selection& selection = s.selection();
    // The area count is tested first, so front() is not called on an empty selection. B2:B3 fails
    // on its row count, two separate cells on the area count.
    if (selection.areas.size() != 1 || selection.areas.front().rowCount() != 1 ||
        selection.areas.front().colCount() != 1) {
        ui::MsgBox(Text(1415), ui::vbExclamation);
        return std::nullopt;
    }
    return sheet::CellRef{selection.areas.front().row1, selection.areas.front().col1};
}

void BindCellToVariable(const QString& destination, const sheet::Sheet& s, const sheet::CellRef& at,
                        sheet::Workbook& environment, sheet::Workbook& estimate, std::function<void()> markModified,
                        const std::function<void(QDialog&)>& runModal)
{
    startup::Globals& g = startup::G();
    g.DialogParam4 = destination;
    g.DialogParam5 = QStringLiteral("TOWRITE");
    // For row 5, column 3 of a sheet named Data this gives 'Data'!$C$5; the dollar signs keep the
    // binding on that cell.
    g.DialogParam6 = QStringLiteral("'%1'!$%2$%3").arg(s.name(), startup::ColumnNumberToLetters(at.col)).arg(at.row);
    PasteName dialog(environment, estimate, std::move(markModified));
    // Has to block until the dialog closes, because DialogParam6 is read on confirmation and
    // cleared just below.
    runModal(dialog);
    g.DialogParam4.clear();
    g.DialogParam5.clear();
    g.DialogParam6.clear();
}

void PasteNameInOtherWorkbook(sheet::Workbook& book, bool binding, QWidget* owner, const QString& destination)
{
    const sheet::Sheet& s = book.current();
    const auto run = [owner](QDialog& dialog) {
        // The dialog was built without a parent. Passing its own flags keeps it a window, where
        // setParent with the owner alone would reset them and embed it.
        dialog.setParent(owner, dialog.windowFlags());
        database::RunModal(dialog);
    };
    if (binding) {
        if (const std::optional<sheet::CellRef> at = SingleSelectedCell(s))
            BindCellToVariable(
                destination, s, *at, book, book, [] {}, run);
        return;
    }
    startup::Globals& g = startup::G();
    g.DialogParam4 = destination;
    // A leftover "TOWRITE" would open the dialog in binding mode. DialogParam6 can stay, as name
    // mode does not read it.
    g.DialogParam5.clear();
    PasteName dialog(book, book, [] {});
    run(dialog);
    g.DialogParam4.clear();
}

} // namespace sheetcommands
