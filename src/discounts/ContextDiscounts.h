// The discount-context dialog: the project of the discount base whose
// contextual prices the active estimate takes, or none, and the day of those
// prices (the current day when the box is ticked).
#pragma once

#include "discounts/DiscountContext.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

namespace discounts {

class ContextDiscounts : public QDialog {
public:
    // Works on the active estimate's context; OK stores the choice there,
    // marks the estimate changed and sets DialogReply to "Ok".
    explicit ContextDiscounts(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* DTPicker1 = nullptr;
    QCheckBox* SSCheck1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    // The projects of listofprojects (run once, 50 ms after the dialog opens).
    void FillList();
    void Command1_Click();

private:
    void ApplySelection();
    void SSCheck1_Click();

    DiscountContext estimate_;
    QDate chosen_; // null for the current day
    bool applying_ = false;
    bool filled_ = false;
};

// Empties, with its date, a context that listofprojects of the discount base
// does not list (compared trimmed, in upper case); a blank context or a missing
// base clears it too. False when a context was cleared because the base did not
// list it or could not be read.
bool CheckDiscountContext(QString& context, double& date);

} // namespace discounts
