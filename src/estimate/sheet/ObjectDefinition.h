// The definition of a control drawn on a sheet: the caption of a check box, the entries of a
// list box.
#pragma once

#include <QDialog>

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

    QLineEdit* Text1;      // check box: its caption
    QPlainTextEdit* Text2; // list box: its entries, one a line
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // The caption or the entries (blank lines left out) written into `object`.
    void apply(sheet::DrawingObject& object) const;
};

} // namespace sheetcommands
