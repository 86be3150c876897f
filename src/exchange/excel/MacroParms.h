// The definition of one macro slot (DialogValue2): its name, data file, macro workbook,
// working copy and whether the office program opens the copy. OK records them with the
// active estimate's view and nomenclature settings; DialogReply then holds the name.
#pragma once

#include "exchange/excel/Macro.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace excel {

class MacroParms : public QDialog {
    Q_OBJECT

public:
    explicit MacroParms(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;                    // "name"
    QLineEdit* Text1 = nullptr;                  // the name
    std::array<MacroSlotLabel*, 3> Label1{};     // data file, macro workbook, working copy
    QPushButton* Command1 = nullptr;             // chooses the data file
    QPushButton* Command2 = nullptr;             // chooses the macro workbook
    QPushButton* Command3 = nullptr;             // chooses the working copy
    QCheckBox* Check1 = nullptr;                 // the office program opens the working copy
    QPushButton* Command4 = nullptr;             // OK
    QPushButton* Command5 = nullptr;             // Cancel

    // Asks for file `index` (0 data file, 1 macro workbook, 2 working copy).
    void ChooseFile(int index);
    void Command4_Click();
    void Command5_Click();

private:
    void Form_Load();
    void ShowPath(int index, const QString& path);

    std::array<QString, 3> paths_; // the chosen paths as on disk; the labels show them in proper case
};

} // namespace excel
