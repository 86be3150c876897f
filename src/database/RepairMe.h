// The options of the repair of an estimate: empty its stored bill-of-quantities
// workbook, empty its stored environment workbook, and first save the latter
// as an Excel file. Results in startup's DialogParam8 ("CANCEL" until OK) and
// DialogValue8 to DialogValue10 (-1 checked, else 0).
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace database {

class RepairMe : public QDialog {
    Q_OBJECT

public:
    explicit RepairMe(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* Check1 = nullptr;     // empty the bill-of-quantities workbook
    QCheckBox* Check2 = nullptr;     // empty the environment workbook
    QCheckBox* Check3 = nullptr;     // save the environment workbook as Excel first
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel

    void Form_Load();
    void Check2_Click();
    void Command1_Click();
};

} // namespace database
