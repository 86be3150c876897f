// The scope of a group heading line's new quantity: this line only, the whole
// group, or the group with the groups that follow it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace minute {

// Replies of AdjustQty in DialogReply; Cancel replies an empty text.
inline constexpr const char* kAdjustOneRow = "ONEROW";
inline constexpr const char* kAdjustOneGroup = "ONEGROUP";
inline constexpr const char* kAdjustAllGroups = "ALLGROUPS";
// Requests read from DialogReply when the dialog opens.
inline constexpr const char* kAdjustOfferTwoGroups = "TWOGROUPS";
inline constexpr const char* kAdjustOnlyTwoGroups = "ONLYTWOGROUPS";

class AdjustQty : public QDialog {
public:
    // Reads and empties DialogReply: "TWOGROUPS" enables the third choice,
    // "ONLYTWOGROUPS" also disables the first one.
    explicit AdjustQty(QWidget* parent = nullptr);

    QLabel* Label1;
    QRadioButton* Option1[3]; // this line, the whole group, the following groups too
    QPushButton* Command1;    // OK
    QPushButton* Command2;    // Cancel

    void Command1_Click();
    void Command2_Click();
};

} // namespace minute
