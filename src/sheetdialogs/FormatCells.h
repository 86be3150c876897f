// The cell format dialog: number format, font, alignment, fill and protection of the active
// cell on pages of one dialog, given back to the whole selection.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace sheetcommands {

class CellAlignment;
class CellFill;
class CellFont;
class CellProtection;

class FormatCells : public QDialog {
public:
    // Shows `current` (the active cell's format).
    explicit FormatCells(const sheet::CellFormat& current, QWidget* parent = nullptr);

    QTabWidget* Pages;
    QLineEdit* NumberFormat;
    CellFont* FontPage;
    CellAlignment* AlignmentPage;
    CellFill* FillPage;
    CellProtection* ProtectionPage;
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // What the pages show written into `format`; the number format only when one is typed.
    void apply(sheet::CellFormat& format) const;
};

} // namespace sheetcommands
