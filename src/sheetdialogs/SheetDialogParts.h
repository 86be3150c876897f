// Pieces the sheet dialogs share: the sixteen colours of the palette, colour lists built from
// them, the OK and cancel buttons, and the small dialogs asking a number or a format.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QString>

#include <array>
#include <optional>

class QComboBox;
class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace sheet {
class Sheet;
}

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

// Asks one number from 0 to `maximum`, two decimals, under `label`; none when cancelled.
std::optional<double> AskSheetNumber(QWidget* parent, const QString& label, double value, double maximum);
// Asks a number format, starting from `current`; none when cancelled.
std::optional<QString> AskNumberFormat(QWidget* parent, const QString& current);
// Asks the width in characters of the active column and gives it to the selected columns of
// `sheet`; false when cancelled.
bool AskSelectedColumnsWidth(sheet::Sheet& sheet, QWidget* parent);

} // namespace sheetcommands
