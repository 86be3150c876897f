// The dialog that asks the progress percentage of minute lines: none, complete
// or a value of the user's.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace minute {

class Progress : public QDialog {
    Q_OBJECT

public:
    explicit Progress(QWidget* parent = nullptr);

    std::array<QRadioButton*, 3> Option1{}; // 0 none, 1 complete, 2 a value typed into Text1
    QLineEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // cancel

    void Option1_Click(int index);
    // DialogValue2 = the percentage and DialogReply = "OK"; a typed value outside 0..100 is refused.
    void Command1_Click();
    void Command2_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace minute
