/*
 * Turns a typed reference or defined name into a selection on one sheet. The list only fills the
 * text field, so a picked name and a typed one take the same path: the text is resolved to a
 * reference, which the sheet then tries to select. The dialog closes only if that works.
 */
#include "estimate/sheet/GotoCell.h"

#include "platform/sheet/Names.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kGotoTitleText = 971; // "Aller à une cellule"
constexpr int kGotoReferenceText = 9769;
constexpr int kGotoBadReferenceText = 9770;
constexpr int kGotoOkText = 118;
constexpr int kGotoCancelText = 143;

// The area `typed` names on `s`: the definition of a name of its workbook, or the reference
// itself; empty when a name points to another sheet.
QString GotoTarget(const sheet::Sheet& s, const QString& typed)
{
    // Names are looked up first, so a text that is both a name and a reference is taken as the
    // name. The lookup gets the upper-case text, but an unknown name is returned as typed.
    const sheet::DefinedName* name = s.workbook().findName(typed.toUpper(), &s);
    if (!name)
        return typed;
    const QString definition = name->definition;
    // The last exclamation mark is the separator, since a quoted sheet name may contain one
    // itself.
    const qsizetype bang = definition.lastIndexOf(QLatin1Char('!'));
    if (bang < 0)
        return definition;
    // Outer quotes are removed and doubled ones halved to get the plain name: 'Lot ''A'''!$B$3
    // gives Lot 'A', and $B$3 is the reference returned if that is this sheet.
    QString sheetName = definition.left(bang);
    if (sheetName.startsWith(QLatin1Char('\'')) && sheetName.endsWith(QLatin1Char('\'')))
        sheetName = sheetName.mid(1, sheetName.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return sheetName.compare(s.name(), Qt::CaseInsensitive) == 0 ? definition.mid(bang + 1) : QString();
}

} // namespace

GotoCell::GotoCell(sheet::Sheet& s, QWidget* parent) : QDialog(parent), sheet_(s)
{
    setWindowTitle(Text(kGotoTitleText));
    List1 = new QListWidget(this);
    List1->setSortingEnabled(true);
    for (int i = 0; i < s.workbook().nameCount(); ++i)
        List1->addItem(s.workbook().nameAt(i).name);
    Text1 = new QLineEdit(this);
    Command1 = new QPushButton(Text(kGotoOkText), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(kGotoCancelText), this);
    auto* fields = new QFormLayout;
    fields->addRow(Text(kGotoReferenceText), Text1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    // The signal follows the current item, so moving through the list with the arrow keys fills
    // the field too.
    connect(List1, &QListWidget::currentTextChanged, Text1, &QLineEdit::setText);
    connect(Command1, &QPushButton::clicked, this, &GotoCell::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void GotoCell::Command1_Click()
{
    const QString target = GotoTarget(sheet_, Text1->text().trimmed());
    // Stays false both for an empty target and when setSelectionText throws, so the two failures
    // share one message.
    bool selected = false;
    try {
        if (!target.isEmpty()) {
            sheet_.setSelectionText(target);
            selected = true;
        }
    } catch (const sheet::Error&) {
    }
    if (selected)
        accept();
    else
        ui::MsgBox(Text(kGotoBadReferenceText), ui::vbExclamation);
}

} // namespace sheetcommands
