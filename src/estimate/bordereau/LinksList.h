// The list of the tasks of the current task's link group (DisplayTheLinks):
// choosing one moves the cursor to it and shows the group's link marks.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

class PricingWindow;

class DisplayTheLinks : public QDialog {
    Q_OBJECT

public:
    explicit DisplayTheLinks(PricingWindow& window, QWidget* parent = nullptr);

    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr; // cancel
    QPushButton* Command2 = nullptr; // choose

    void Form_Load();
    // DialogReply: the chosen task-sheet row; empty when cancelled.
    void Command2_Click();
    void Command1_Click();

private:
    PricingWindow& window_;
};

// The links list of the task of the cursor; the chosen task becomes the current row.
void DisplayLinks(startup::EstimateWindowBase& window);

} // namespace bordereau
