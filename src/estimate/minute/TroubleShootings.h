// The dialog of the anomaly search in the minutes: the rules looked for, and
// whether the search stays in the open task or runs over all tasks. It writes
// MinuteAnomalySearchFlags and answers "OK" in DialogReply when confirmed.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace minute {

class TroubleShootings : public QDialog {
    Q_OBJECT

public:
    explicit TroubleShootings(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    std::array<QCheckBox*, 11> Check1{}; // box i is bit 2^i of MinuteAnomalySearchFlags
    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 3> Command1{}; // 0 the open task, 1 all tasks, 2 cancel

    void Command1_Click(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace minute
