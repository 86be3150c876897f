// Scaling the quantities of the selected minute lines by one factor: typed as
// a percentage or as a new value of the reference quantity (DialogValue2).
// With "WITHQTYPERUNIT" in DialogParam1 the quantity per unit of a print group
// is recomputed too, over the group's heading quantity (DialogValue3).
// DialogReply stays "CANCELED" unless the user adjusts; the caller then scales
// the lines by Factor().
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace calc {

inline constexpr const char* kAdjustWithQuantityPerUnit = "WITHQTYPERUNIT";

class AdjustQuantities : public QDialog {
public:
    // Reads DialogValue2, DialogParam1 and DialogValue3, then clears DialogParam1 and DialogValue2.
    explicit AdjustQuantities(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2; // the reference quantity
    QLabel* Label3;
    QLineEdit* Text1; // the new value of the reference quantity
    QLabel* Label4;
    QLineEdit* Text2; // the percentage
    QLabel* Label5;
    QCheckBox* Check1; // the quantity per unit recomputed too
    QPushButton* Command1;
    QPushButton* Command2;

    void Command1_Click();
    void Command2_Click();

    double Factor() const { return factor_; }
    // The heading quantity the quantities per unit are divided by; 0: none recomputed.
    double Divisor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A box's value after a key in it: the other box follows.
    void FollowNewValue();
    void FollowPercentage();

    double reference_ = 0;
    double divisor_ = 0;
    double factor_ = 0;
    bool percentageMode_ = false;
};

// A number as the adjustment shows it: twelve decimals at most, no trailing zeros.
QString AdjustmentText(double value);

} // namespace calc
