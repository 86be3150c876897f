// The placement question of a paste: after the selected task at its level,
// under it as its first sub-tasks, or nothing.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace tasks {

// The placement a paste dialog hands back (the window's IndexForPaste).
enum class PastePlacement { AfterTask = 1, UnderTask = 2, Nothing = 3 };

class PasteTree : public QDialog {
    Q_OBJECT

public:
    explicit PasteTree(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    std::array<QPushButton*, 3> Button{}; // after, under, cancel (Esc)

    void Form_Load();
    void Button_Click(int index);
    // The button clicked; Nothing when the dialog was closed otherwise.
    PastePlacement IndexForPaste() const { return choice_; }

private:
    PastePlacement choice_ = PastePlacement::Nothing;
};

} // namespace tasks
