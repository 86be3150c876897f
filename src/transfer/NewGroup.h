// The new-group dialog: the name, reference, unit and price under which
// minute lines become a group of a group base, with the base's groups listed
// to see the names in use or take an existing group's values. It answers
// through the shared dialog values (DialogParam2 "CANCELED" when cancelled).
#pragma once

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace transfer {

// A price as a group dialog's price box shows it: two decimals and the
// program's decimal separator.
QString PriceBoxText(double price);

class NewGroup : public QDialog {
    Q_OBJECT
public:
    // `levels`: the group levels (1..9) of the selected minute lines, shown
    // when the estimate keeps a group structure; `firstLevel` the first line's.
    NewGroup(QWidget* parent, const std::vector<int>& levels, int firstLevel, bool structureShown);
    ~NewGroup() override;

    QTableWidget* F1Book1 = nullptr;
    QLineEdit* Text1 = nullptr; // name
    QLineEdit* Text2 = nullptr; // reference
    QLineEdit* Text3 = nullptr; // unit
    QLineEdit* Text4 = nullptr; // price
    QComboBox* Combo1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    // Lists the base's groups in the chosen order (Timer1's work); false
    // when the base cannot be listed (the dialog then closes as cancelled).
    bool ListGroups();
    void SortBy(bool byReference);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void F1Book1_SelChange();
    bool Text4_KeyPress(QChar typed);

    bool sortByReference_ = false;
    QString rowNameToSelect_;
    QString rowReferenceToSelect_;
    bool listed_ = false;
};

} // namespace transfer
