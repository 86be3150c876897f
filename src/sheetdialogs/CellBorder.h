// The border dialog: the outline and each outer side of the selection, none, thin or medium,
// and the colour of the lines set.
#pragma once

#include <QDialog>

#include <array>

class QComboBox;
class QPushButton;

namespace sheet {
struct BorderSpec;
}

namespace sheetcommands {

class CellBorder : public QDialog {
public:
    explicit CellBorder(QWidget* parent = nullptr);

    // Outline, left, right, top, bottom: unchanged, none, thin, medium.
    std::array<QComboBox*, 5> Combo;
    QComboBox* Combo6;     // the colour of the lines set
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // The chosen sides; those left unchanged are -1.
    sheet::BorderSpec spec() const;
};

} // namespace sheetcommands
