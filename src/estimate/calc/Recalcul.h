// The recalculation progress window: shown modally, it starts the run with
// its timer, shows what the run is doing and lets the user stop it.
#pragma once

#include "estimate/calc/RecalculateTasks.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace calc {

class Recalcul : public QDialog, public RunDisplay {
public:
    // The first tick of Timer1 comes `startDelayMs` after the load.
    explicit Recalcul(CalcContext& context, int startDelayMs = 100, QWidget* parent = nullptr);

    QFrame* RecalculPanel;
    QLabel* LabelCalc1;
    QLabel* LabelCalc2;
    QLabel* LabelCalc3; // what the run is doing, for which task
    QLabel* Evolut;     // the line counter
    QPushButton* CommandCalc1;
    QTimer* Timer1;

    void Timer1_Timer();
    void CommandCalc1_Click();

    void ShowStage(const QString& text) override;
    void ShowProgress(const QString& text) override;

private:
    void Form_Load();

    CalcContext& context_;
};

} // namespace calc
