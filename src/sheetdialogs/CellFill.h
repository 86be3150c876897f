// The fill pattern dialog: the pattern of the selected cells and its two colours.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace sheet {
struct CellFormat;
}

namespace sheetcommands {

class CellFill : public QDialog {
public:
    // Shows the fill of `current` (the active cell's format).
    explicit CellFill(const sheet::CellFormat& current, QWidget* parent = nullptr);

    QComboBox* Combo1;     // pattern: none, solid, then the hatches
    QComboBox* Combo2;     // pattern colour (the whole cell when solid)
    QComboBox* Combo3;     // background colour, under a hatch
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // The chosen fill written into `format`.
    void apply(sheet::CellFormat& format) const;
};

} // namespace sheetcommands
