// The line-spacing dialog of the bordereau: the height of the separator rows above
// the task rows, from none to hidden.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace sheet {
class Workbook;
}

namespace sheetcommands {

class Interligne : public QDialog {
public:
    // `spacing` (GlobalInterligne, 0 to 4) is shown, and set when the dialog applies.
    Interligne(sheet::Workbook& book, qint16& spacing, QWidget* parent = nullptr);

    QLabel* Label1;
    std::array<QRadioButton*, 5> Option1{}; // option k: line spacing k
    QPushButton* Command1;                  // applies: the rows fitted, the separators sized
    QPushButton* Command2;                  // closes without change

    void Command1_Click();

private:
    sheet::Workbook& book_;
    qint16& spacing_;
};

} // namespace sheetcommands
