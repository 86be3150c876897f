// The macro window: the ten macro slots, each with its name, a run button, a define
// button and a box that shows the slot's tool on the main toolbar.
#pragma once

#include "exchange/excel/MacroDefinitions.h"

#include <QDialog>
#include <QLabel>

#include <array>

class QCheckBox;
class QPushButton;

namespace excel {

// A label that answers a click and a double click.
class MacroSlotLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class Macro : public QDialog {
    Q_OBJECT

public:
    explicit Macro(QWidget* parent = nullptr);

    std::array<MacroSlotLabel*, MacroSlotCount> Label1{}; // the slots' names
    std::array<QPushButton*, MacroSlotCount> Command1{};  // run
    std::array<QPushButton*, MacroSlotCount> Command2{};  // define
    std::array<QCheckBox*, MacroSlotCount> Check1{};      // the slot's tool shown
    QLabel* Label2 = nullptr;                             // heading over the boxes
    QPushButton* Command3 = nullptr;                      // close

    void Check1_Click(int index);
    void Command1_Click(int index);
    void Command2_Click(int index);
    void Command3_Click();

    // The names and the mask written back, however the window closes.
    void done(int result) override;

private:
    void Form_Load();
    void EnableRows(bool enabled);

    bool loading_ = true;
};

} // namespace excel
