/*
 * Edits the wording, entries or chart type of one drawn object in a dialog that adapts to the
 * object's kind. The constructor creates the three fields whatever the kind, then shows those that
 * fit; apply chooses again from the kind of the object it receives. The dialog keeps no link to
 * the object it was built from, so apply needs one of the same kind to read the field that was
 * shown.
 */
#include "sheetdialogs/ObjectDefinition.h"

#include "platform/sheet/SheetObjects.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kObjectTitleText = 9726;
constexpr int kObjectCaptionText = 9724;
constexpr int kObjectEntriesText = 9725;
constexpr int kChartTitleText = 9727;
constexpr int kChartTypeText = 9728;
// The chart types offered, in the order of their wordings.
constexpr sheet::DrawingObject::ChartType kChartTypes[] = {sheet::DrawingObject::ChartType::Columns,
                                                           sheet::DrawingObject::ChartType::Lines};
// Parallel to kChartTypes: a combo box position is the index into both arrays, so a new type needs
// an entry at the same place in each.
constexpr int kChartTypeTexts[] = {9729, 9730};

} // namespace

ObjectDefinition::ObjectDefinition(const sheet::DrawingObject& object, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(kObjectTitleText));
    const bool list = object.kind == sheet::DrawingObject::Kind::ListBox;
    const bool chart = object.kind == sheet::DrawingObject::Kind::Chart;
    Text1 = new QLineEdit(object.text, this);
    Text2 = new QPlainTextEdit(object.items.join(QLatin1Char('\n')), this);
    Combo1 = new QComboBox(this);
    for (const int text : kChartTypeTexts)
        Combo1->addItem(Text(text));
    // The distance from the start of the array is the combo box index: Columns gives 0, Lines
    // gives 1.
    Combo1->setCurrentIndex(int(std::ranges::find(kChartTypes, object.chartType) - std::begin(kChartTypes)));
    // A field left out of the form layout is still a child of the dialog and would be drawn over
    // its corner if it were not hidden.
    Text1->setVisible(!list);
    Text2->setVisible(list);
    Combo1->setVisible(chart);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    if (list)
        fields->addRow(Text(kObjectEntriesText), Text2);
    else
        fields->addRow(Text(chart ? kChartTitleText : kObjectCaptionText), Text1);
    if (chart)
        fields->addRow(Text(kChartTypeText), Combo1);
    layout->addLayout(fields);
    AddDialogButtons(*this, *layout, Command1, Command2);
}

void ObjectDefinition::apply(sheet::DrawingObject& object) const
{
    if (object.kind == sheet::DrawingObject::Kind::ListBox) {
        object.items.clear();
        // The lines " A", "" and "B " become the two entries "A" and "B".
        for (const QString& line : Text2->toPlainText().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                object.items << line.trimmed();
        // Entries may have moved or gone, so the former index could point at a different one.
        object.selectedItem = 0;
    } else {
        object.text = Text1->text();
    }
    if (object.kind == sheet::DrawingObject::Kind::Chart)
        object.chartType = kChartTypes[Combo1->currentIndex()];
}

} // namespace sheetcommands
