// The contract prices dialog: the group base of the contract and a coefficient;
// applies the groups' prices to the groups inserted from that base, or removes them.
#pragma once

#include "estimate/bordereau/ContractPrices.h"
#include "estimatewindow/EstimateSession.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace estimatewindow {

class BPUControl : public QDialog {
    Q_OBJECT

public:
    // `markAllForRecalc`: every task of the estimate marked for a recalculation.
    BPUControl(EstimateSession& session, std::function<void()> markAllForRecalc, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;               // the base: "NN - file"
    QPushButton* Command2 = nullptr;        // chooses the base
    QLineEdit* Text2 = nullptr;             // the coefficient
    QWidget* SSFrame3 = nullptr;            // progress of a run
    QLabel* Label3 = nullptr;               // the task
    QLabel* Label6 = nullptr;               // lines written
    std::array<QPushButton*, 3> Command1{}; // apply, remove, close

    void Command1_Click(int index);
    void Command2_Click();
    void Text2_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Run(bool applying);
    // The tasks without sub-tasks in screen order.
    std::vector<bordereau::ContractTask> LeafTasks() const;

    EstimateSession& session_;
    std::function<void()> markAllForRecalc_;
};

} // namespace estimatewindow
