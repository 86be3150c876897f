// The wildcard help of the article window's filter: what each wildcard
// matches, and a button that asks to erase the base's filter history.
#pragma once

#include <QDialog>

class QPushButton;

namespace articles {

class HelpOnFilter : public QDialog {
    Q_OBJECT

public:
    explicit HelpOnFilter(QWidget* owner = nullptr);

    QPushButton* Command1 = nullptr; // close
    QPushButton* Command2 = nullptr; // erase the history
    // True once the user asked to erase the history (DialogReply "TRASH").
    bool trashRequested() const { return trash_; }

private:
    bool trash_ = false;
};

} // namespace articles
