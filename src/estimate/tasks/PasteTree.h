// The placement question of a paste, or of a task dropped in the reorganise
// view: after the selected task at its level, under it, or nothing.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace tasks {

// The placement a paste dialog hands back (the window's IndexForPaste).
enum class PastePlacement { AfterTask = 1, UnderTask = 2, Nothing = 3 };

// What is placed: the task buffer's tasks, or a task dragged in the tree (Enter: under).
enum class PlacedTasks { Buffer, Dropped };

class PasteTree : public QDialog {
    Q_OBJECT

public:
    explicit PasteTree(QWidget* parent = nullptr, PlacedTasks placed = PlacedTasks::Buffer);

    QLabel* Label1 = nullptr;
    std::array<QPushButton*, 3> Button{}; // after, under, cancel (Esc)

    void Form_Load();
    void Button_Click(int index);
    // The button clicked; Nothing when the dialog was closed otherwise.
    PastePlacement IndexForPaste() const { return choice_; }

private:
    PlacedTasks placed_;
    PastePlacement choice_ = PastePlacement::Nothing;
};

} // namespace tasks
