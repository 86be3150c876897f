// The font dialog of the sheets: name, size and style of the selected cells and, where the
// caller offers it, their text colour.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QDialog>

class QComboBox;
class QFontDialog;
class QPushButton;

namespace sheetcommands {

class CellFont : public QDialog {
public:
    // Shows `current` (the active cell's font); `withColor` offers the text colour.
    CellFont(const sheet::Font& current, bool withColor, QWidget* parent = nullptr);

    QFontDialog* Fonts;    // name, size and style, without buttons of its own
    QComboBox* Combo1;     // the text colour; hidden unless offered
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // The chosen font; `current`'s colour unless the colour is offered.
    sheet::Font font() const;

private:
    sheet::Font current_;
    bool withColor_;
};

} // namespace sheetcommands
