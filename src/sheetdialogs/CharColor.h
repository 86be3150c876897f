// The character colour palette: a small borderless pop-up of sixteen colours in a scrolling
// column, shown without waiting. A click on a colour closes it, leaves the colour in
// DialogValue10 and, in a mode other than 0 (DialogValue7), hands it to the caller's writer.
// Placed at DialogValue8 (left) and DialogValue9 (top), in screen twips; DialogValue10 on
// entry is the current colour, shown in the strip at the top.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QDialog>

#include <array>
#include <functional>

class QFrame;
class QPushButton;
class QScrollBar;

namespace sheetcommands {

// DialogValue10 after the palette closed without a choice.
inline constexpr double NoColorChosen = -123456;
// DialogValue7: the palette returns the colour only, or writes it into the selection of the
// estimate workbook or of the environment workbook.
inline constexpr double CharColorReturnMode = 0;
inline constexpr double CharColorEstimateMode = 100;
inline constexpr double CharColorEnvironMode = 101;

// Hands the palette its place under the main toolbar's text-colour tool of `mainWindow`, and
// `current` as its current colour.
void PlaceUnderTextColorTool(const QWidget& mainWindow, sheet::Color current);

class CharColor : public QDialog {
public:
    // `write` receives the chosen colour in the modes that write one.
    explicit CharColor(std::function<void(sheet::Color)> write, QWidget* parent = nullptr);

    QFrame* ColorX; // the current colour
    QFrame* Frame1; // the swatches, moved by the scroll bar
    std::array<QPushButton*, 16> Color;
    QScrollBar* VScroll1;

    void Color_Click(int index);

private:
    std::function<void(sheet::Color)> write_;
};

} // namespace sheetcommands
