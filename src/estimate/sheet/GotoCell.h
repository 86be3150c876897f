// The Go To dialog of a sheet: a reference or a defined name of the workbook, selected.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace sheet {
class Sheet;
}

namespace sheetcommands {

class GotoCell : public QDialog {
public:
    explicit GotoCell(sheet::Sheet& s, QWidget* parent = nullptr);

    QListWidget* List1;    // the workbook's names; a click copies one into Text1
    QLineEdit* Text1;      // a reference ("B3", "$B$3:C5") or a name
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    // Selects what Text1 names on the sheet and closes; a reference that is not one of the
    // sheet's (malformed, or a name of another sheet) is told and the dialog stays.
    void Command1_Click();

private:
    sheet::Sheet& sheet_;
};

} // namespace sheetcommands
