// The iterations dialog: the maximum number of iterations and the maximum
// change of the environment workbook's circular formulas. Confirmed, it sets
// DialogReply to text 5105, DialogValue2 and DialogValue3.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sheet {
class Workbook;
}

namespace calc {

class Iterate : public QDialog {
public:
    // `environment`: the environment workbook whose settings are shown; may be null.
    explicit Iterate(const sheet::Workbook* environment, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Text1; // maximum number of iterations
    QLabel* Label2;
    QLineEdit* Text2; // maximum change
    QPushButton* Command1;
    QPushButton* Command2;

    void Command1_Click();
    void Command2_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load(const sheet::Workbook* environment);
    bool TakeNumber(QLineEdit* box, double& value);
};

} // namespace calc
