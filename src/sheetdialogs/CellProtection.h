// The cell protection dialog: whether the selected cells are locked and their formulas hidden.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace sheet {
struct CellFormat;
}

namespace sheetcommands {

class CellProtection : public QDialog {
public:
    // Shows the flags of `current` (the active cell's format).
    explicit CellProtection(const sheet::CellFormat& current, QWidget* parent = nullptr);

    QCheckBox* Check1;     // locked
    QCheckBox* Check2;     // hidden
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // The chosen flags written into `format`.
    void apply(sheet::CellFormat& format) const;
};

} // namespace sheetcommands
