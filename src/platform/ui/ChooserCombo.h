// A list that only shows the file (or other item) chosen elsewhere: opening it,
// or any key but Escape, runs the chooser instead of showing its entries.
#pragma once

#include <QComboBox>

#include <functional>

namespace ui {

class ChooserCombo : public QComboBox {
public:
    ChooserCombo(std::function<void()> choose, QWidget* parent = nullptr);
    void showPopup() override;

protected:
    // Escape goes on to the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> choose_;
};

} // namespace ui
