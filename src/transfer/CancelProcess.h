// The small topmost panel of a long run over rows: its button asks the run to
// stop (DialogParam14 "CANCEL"), which the run reads between rows.
#pragma once

#include <QTimer>
#include <QWidget>

class QPushButton;

namespace transfer {

class CancelProcess : public QWidget {
public:
    explicit CancelProcess(QWidget* parent = nullptr);

    QPushButton* Command1 = nullptr; // the stop button
    QPushButton* Command2 = nullptr; // the default button, out of sight
    QTimer Timer1{this};

    void Command1_Click();
};

} // namespace transfer
