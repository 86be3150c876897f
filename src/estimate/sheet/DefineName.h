// The define-name dialog of a workbook: names added, changed or deleted; a new name refers
// to the selection of the current sheet unless told otherwise.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace sheet {
class Sheet;
}

namespace sheetcommands {

class DefineName : public QDialog {
public:
    explicit DefineName(sheet::Sheet& s, QWidget* parent = nullptr);

    QListWidget* List1;    // the workbook's names; a click shows one in Text1 and Text2
    QLineEdit* Text1;      // the name
    QLineEdit* Text2;      // what it refers to ("='Sheet'!$B$3")
    QPushButton* Command1; // add (or define again)
    QPushButton* Command2; // delete
    QPushButton* Command3; // close

    // Defines Text1 as Text2; an invalid name or reference is told and nothing changes.
    void Command1_Click();
    void Command2_Click();

private:
    void FillNames();
    void ShowName(const QString& name);

    sheet::Sheet& sheet_;
};

} // namespace sheetcommands
