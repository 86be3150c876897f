// ReportData: the chosen values of the current minute line carried into every
// line of the estimate that matches it on the chosen keys.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace minute {

class MinuteStoreWindow;

class ReportData : public QDialog {
public:
    // The source line is the current record of the window's MCloneRecordset.
    explicit ReportData(MinuteStoreWindow& window, QWidget* parent = nullptr);

    static constexpr int KeyCount = 5;    // description, reference, supplier, family, user field
    static constexpr int ValueCount = 17; // the fields of the value table, then the user columns
    QGroupBox* SSFrame1[2];
    QCheckBox* SSCheck[KeyCount + 1]; // the keys, then the exact comparison
    QCheckBox* SSCheck1[ValueCount];
    QPushButton* Command1; // OK
    QPushButton* Command2; // Cancel
    QLabel* Label1;
    QLabel* Label2; // progress
    QLabel* Label3; // result
    int LinesChanged() const { return linesChanged_; }

    void SSCheck_Click(int index);
    void Command1_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MinuteStoreWindow& window_;
    bool busy_ = false;
    int linesChanged_ = 0;
    void CarryOver();
};

} // namespace minute
