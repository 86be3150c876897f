// The sheet-size dialog: the rows and columns a sheet offers, and its grid lines.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sheet {
class Sheet;
}

namespace sheetcommands {

class SheetGrid : public QDialog {
public:
    // The environment's sheet `page`; `sizeLocked` (the environment is locked) leaves only the grid box.
    SheetGrid(sheet::Sheet& page, bool sizeLocked, QWidget* parent = nullptr);

    QLabel* Label1;    // columns
    QLabel* Label2;    // rows
    QLineEdit* Text1;  // the row count, digits only
    QComboBox* Combo1; // the last column, A to IV
    QCheckBox* Check1; // grid lines
    QPushButton* Command1;
    QPushButton* Command2;

    // A row count out of 1 to 65536 is refused with a message and the dialog stays.
    void Command1_Click();

private:
    sheet::Sheet& page_;
};

} // namespace sheetcommands
