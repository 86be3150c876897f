/*
 * Edits the caption or the list entries of a control drawn on a sheet. The constructor fills both
 * fields from the object and shows the one for its kind; the object itself changes only when the
 * caller runs apply.
 */
#include "estimate/sheet/ObjectDefinition.h"

#include "estimate/sheet/SheetDialogParts.h"
#include "platform/sheet/SheetObjects.h"
#include "startup/Globals.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kObjectTitleText = 9726;
constexpr int kObjectCaptionText = 9724;
constexpr int kObjectEntriesText = 9725;

} // namespace

ObjectDefinition::ObjectDefinition(const sheet::DrawingObject& object, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(kObjectTitleText));
    const bool list = object.kind == sheet::DrawingObject::Kind::ListBox;
    Text1 = new QLineEdit(object.text, this);
    Text2 = new QPlainTextEdit(object.items.join(QLatin1Char('\n')), this);
    Text1->setVisible(!list);
    Text2->setVisible(list);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    if (list)
        fields->addRow(Text(kObjectEntriesText), Text2);
    else
        fields->addRow(Text(kObjectCaptionText), Text1);
    layout->addLayout(fields);
    AddDialogButtons(*this, *layout, Command1, Command2);
}

void ObjectDefinition::apply(sheet::DrawingObject& object) const
{
    if (object.kind == sheet::DrawingObject::Kind::ListBox) {
        object.items.clear();
        // Lines are trimmed, so " A ", a blank line and "B" give the two entries "A" and "B".
        for (const QString& line : Text2->toPlainText().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                object.items << line.trimmed();
        // The former index could point at another entry, or past the end of a shorter list.
        object.selectedItem = 0;
    } else {
        object.text = Text1->text();
    }
}

} // namespace sheetcommands
