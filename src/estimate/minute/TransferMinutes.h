// The transfer of bordereau positions into the first lines of their minutes:
// the label, unit and quantity 1 of each leaf from the current task down, and
// on request its item number, unit selling price and unit price.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace startup {
class EstimateWindowBase;
}

namespace minute {

class MinuteWindow;

class TransferMinutes : public QDialog {
    Q_OBJECT

public:
    // Over the task at screen position `position` of the window's estimate.
    TransferMinutes(MinuteWindow& window, startup::EstimateWindowBase& base, int position, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;        // the task being written
    QCheckBox* Check3 = nullptr;     // the item number as reference
    QCheckBox* Check1 = nullptr;     // the unit selling price as forced price
    QCheckBox* Check2 = nullptr;     // the unit price
    QPushButton* Command1 = nullptr; // overwrite every first line
    QPushButton* Command2 = nullptr; // only the empty first lines
    QPushButton* Command3 = nullptr; // cancel

    void Form_Load();
    void Command1_Click() { Transfer(true); }
    void Command2_Click() { Transfer(false); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Transfer(bool overwrite);
    // Writes line 1 of each leaf under the prefix `branch`; returns how many.
    int WriteFirstLines(const QString& branch, bool overwrite);

    MinuteWindow& window_;
    startup::EstimateWindowBase& base_;
    int position_;
};

} // namespace minute
