// The find dialog over one sheet, and the find-and-replace dialog built on it.
#pragma once

#include "platform/sheet/Find.h"

#include <QDialog>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace sheet {
class Sheet;
}

namespace sheetcommands {

// Finds a text in the cells of `s` from its active cell on and selects the cell found;
// tells when no cell holds it.
class FindDlg : public QDialog {
public:
    explicit FindDlg(sheet::Sheet& s, QWidget* parent = nullptr);

    QLineEdit* Text1;      // the text looked for
    QCheckBox* Check1;     // match case
    QCheckBox* Check2;     // whole cell
    QPushButton* Command1; // find next
    QPushButton* Command2; // close

    // Selects the next cell holding the text; false when none does.
    bool Command1_Click();

protected:
    sheet::FindOptions options() const;
    sheet::Sheet& sheet_;
    QFormLayout* fields_;
    QHBoxLayout* buttons_;
};

// FindDlg with a replacement text: replace in the active cell, or in every cell of the sheet.
// The sheet's protection holds: locked cells of a protected sheet are left as they are.
class FindReplace : public FindDlg {
public:
    explicit FindReplace(sheet::Sheet& s, QWidget* parent = nullptr);

    QLineEdit* Text2;      // the replacement
    QPushButton* Command3; // replace
    QPushButton* Command4; // replace all

    // Replaces in the active cell when it holds the text, then finds the next one.
    void Command3_Click();
    // Replaces in every cell and tells how many changed.
    void Command4_Click();
    // How many cells the dialog changed.
    int replacedCells() const { return replaced_; }

private:
    int replaced_ = 0;
};

} // namespace sheetcommands
