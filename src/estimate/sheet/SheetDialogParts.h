// Pieces the sheet dialogs share: the sixteen colours of the palette, colour lists built from
// them, and the OK and cancel buttons.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <array>

class QComboBox;
class QDialog;
class QPushButton;
class QVBoxLayout;

namespace sheetcommands {

struct PaletteColor {
    sheet::Color shown;
    sheet::Color returned; // lime and yellow differ from what they show
};

// Top to bottom as the palette shows them; values 0x00BBGGRR.
inline constexpr std::array<PaletteColor, 16> PaletteColors{{{0x000000, 0x000000},
                                                             {0x000080, 0x000080},
                                                             {0x008000, 0x008000},
                                                             {0x008080, 0x008080},
                                                             {0x800000, 0x800000},
                                                             {0x800080, 0x800080},
                                                             {0x808000, 0x808000},
                                                             {0x808080, 0x808080},
                                                             {0xC0C0C0, 0xC0C0C0},
                                                             {0x0000FF, 0x0000FF},
                                                             {0x00FF00, 0x11FF11},
                                                             {0x00FFFF, 0x11FFFF},
                                                             {0xFF0000, 0xFF0000},
                                                             {0xFF00FF, 0xFF00FF},
                                                             {0xFFFF00, 0xFFFF00},
                                                             {0xFFFFFF, 0xFFFFFF}}};

// Fills `combo` with "automatic" and the palette's colours, `current` chosen; a colour
// outside the palette is added at the end so that it is kept unless changed.
void FillColorChoices(QComboBox& combo, sheet::Color current);
sheet::Color ChosenColor(const QComboBox& combo);

// The OK and cancel buttons of a sheet dialog, at the bottom right of `layout`.
void AddDialogButtons(QDialog& dialog, QVBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel);

// Sizes `dialog` to its content and centres it on the primary screen.
void CenterDialogOnScreen(QDialog& dialog);

} // namespace sheetcommands
