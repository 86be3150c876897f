// The alignment dialog: horizontal and vertical alignment and word wrap of the selected cells.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace sheet {
struct CellFormat;
}

namespace sheetcommands {

class CellAlignment : public QDialog {
public:
    // Shows the alignment of `current` (the active cell's format).
    explicit CellAlignment(const sheet::CellFormat& current, QWidget* parent = nullptr);

    QComboBox* Combo1;     // horizontal: general, left, centre, right, centred across the selection
    QComboBox* Combo2;     // vertical: top, centre, bottom
    QCheckBox* Check1;     // word wrap
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // The chosen alignment written into `format`.
    void apply(sheet::CellFormat& format) const;
};

} // namespace sheetcommands
