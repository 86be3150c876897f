// The definition of a control or a chart drawn on a sheet: the caption of a check box, the
// entries of a list box, the title and type of a chart.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sheet {
struct DrawingObject;
}

namespace sheetcommands {

class ObjectDefinition : public QDialog {
public:
    // Shows what `object` holds; only the field of its kind is offered.
    explicit ObjectDefinition(const sheet::DrawingObject& object, QWidget* parent = nullptr);

    QLineEdit* Text1;      // check box: its caption; chart: its title
    QPlainTextEdit* Text2; // list box: its entries, one a line
    QComboBox* Combo1;     // chart: its type, columns or lines
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // The caption, the entries (blank lines left out) or the title and type written into `object`.
    void apply(sheet::DrawingObject& object) const;
};

} // namespace sheetcommands
