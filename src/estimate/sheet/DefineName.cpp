/*
 * Lists, adds and deletes the workbook-wide names of the sheet's workbook. Picking a name in the
 * list copies it and its definition into the two fields, and the Add and Delete buttons work from
 * those fields, not from the list. Each change goes straight to the workbook, after which the list
 * is filled again, so closing the dialog has nothing left to commit or undo.
 */
#include "estimate/sheet/DefineName.h"

#include "platform/sheet/Formula.h"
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

constexpr int kDefineTitleText = 9776;
constexpr int kDefineNameText = 9771;
constexpr int kDefineRefersToText = 9772;
constexpr int kDefineAddText = 9773;
constexpr int kDefineDeleteText = 9774;
constexpr int kDefineBadNameText = 9775;
constexpr int kDefineBadReferenceText = 9770;
constexpr int kDefineCloseText = 244;

// "='Sheet'!$B$3:$C$5": the first area of the selection of `s`, absolute.
QString SelectionDefinition(const sheet::Sheet& s)
{
    // The selection must hold at least one area; further areas are ignored.
    const sheet::Range r = s.selection().areas.front();
    QString area = sheet::CellName(r.row1, r.col1, true, true);
    // A single cell stays one reference, $B$3; B3 to C5, three rows by two columns, gets the
    // second corner and becomes $B$3:$C$5.
    if (r.rowCount() > 1 || r.colCount() > 1)
        area += QLatin1Char(':') + sheet::CellName(r.row2, r.col2, true, true);
    return QLatin1Char('=') + sheet::SheetPrefix(s.name()) + area;
}

} // namespace

DefineName::DefineName(sheet::Sheet& s, QWidget* parent) : QDialog(parent), sheet_(s)
{
    setWindowTitle(Text(kDefineTitleText));
    List1 = new QListWidget(this);
    List1->setSortingEnabled(true);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(SelectionDefinition(s), this);
    Command1 = new QPushButton(Text(kDefineAddText), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(kDefineDeleteText), this);
    Command3 = new QPushButton(Text(kDefineCloseText), this);
    auto* fields = new QFormLayout;
    fields->addRow(Text(kDefineNameText), Text1);
    fields->addRow(Text(kDefineRefersToText), Text2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(List1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);
    connect(List1, &QListWidget::currentTextChanged, this, &DefineName::ShowName);
    connect(Command1, &QPushButton::clicked, this, &DefineName::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &DefineName::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &QDialog::accept);
    FillNames();
}

void DefineName::FillNames()
{
    List1->clear();
    const sheet::Workbook& book = sheet_.workbook();
    // Names with a scope are left out, in keeping with the null scope that ShowName passes to its
    // lookup.
    for (int i = 0; i < book.nameCount(); ++i)
        if (!book.nameAt(i).scope)
            List1->addItem(book.nameAt(i).name);
}

void DefineName::ShowName(const QString& name)
{
    // When no name matches, both fields keep what the user typed.
    if (const sheet::DefinedName* found = sheet_.workbook().findName(name.toUpper(), nullptr)) {
        Text1->setText(found->name);
        // The equals sign is put back in front so that the field has the same form as the
        // definition proposed from the selection.
        Text2->setText(QLatin1Char('=') + found->definition);
    }
}

void DefineName::Command1_Click()
{
    const QString name = Text1->text().trimmed();
    if (!sheet::IsValidName(name)) {
        ui::MsgBox(Text(kDefineBadNameText), ui::vbExclamation);
        return;
    }
    // A definition the workbook rejects arrives as an exception; it ends in a message, with the
    // fields left as typed for correction and the list not refilled.
    try {
        sheet_.workbook().defineName(name, Text2->text());
    } catch (const sheet::Error&) {
        ui::MsgBox(Text(kDefineBadReferenceText), ui::vbExclamation);
        return;
    }
    FillNames();
}

void DefineName::Command2_Click()
{
    // The list is rebuilt only when a name was really deleted; otherwise nothing happens, without
    // a message.
    if (sheet_.workbook().deleteName(Text1->text().trimmed()))
        FillNames();
}

} // namespace sheetcommands
