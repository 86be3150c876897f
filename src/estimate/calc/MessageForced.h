// The notice a global recalculation shows for a moment when selling prices
// are forced; it closes itself after 1.5 seconds.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace calc {

class MessageForced : public QDialog {
public:
    // `longNotice`: DialogValue2 not 0.
    explicit MessageForced(bool longNotice, QWidget* parent = nullptr);

    QLabel* Label1; // short notice
    QLabel* Label2; // second line
    QLabel* Label3; // long notice
    QTimer* Timer1;

    void Timer1_Timer();

private:
    void Form_Load(bool longNotice);
};

// Shows the notice modeless; DialogValue2 chooses its wording.
void ShowMessageForced();

} // namespace calc
