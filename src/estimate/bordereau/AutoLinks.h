// Automatic links: every leaf whose texts repeat those of an earlier leaf (in
// sheet order) joins that task's group, over the estimate or one branch.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

class PricingWindow;

// When the heading line above a task is looked for (Combo1).
enum class HeadingLookup { Always, Dash, Dot, OneBlank, TwoBlanks, ThreeBlanks };

// What two tasks must share to be linked.
struct AutoLinkChoices {
    bool bordereauTexts = false; // the bordereau's lines, else the first line of the description
    bool units = true;
    bool parentTexts = false; // the text of the last parent task passed
    bool headings = false;    // the heading line above the task
    HeadingLookup lookup = HeadingLookup::Always;
    bool caseSensitive = false;
    QString branchPrefix; // the branch's key without its trailing "00" pairs; empty: the whole estimate
};

class AutoLinks : public QDialog {
    Q_OBJECT

public:
    explicit AutoLinks(PricingWindow& window, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QRadioButton* Option1 = nullptr; // the descriptions' first line
    QRadioButton* Option2 = nullptr; // the bordereau texts
    QCheckBox* Check3 = nullptr;     // the units
    QCheckBox* Check1 = nullptr;     // the parent texts
    QCheckBox* Check4 = nullptr;     // the heading lines
    QLabel* Label4 = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* Check2 = nullptr; // case-sensitive
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;      // the branch chosen
    QPushButton* Command1 = nullptr; // choose a branch
    QLabel* Label3 = nullptr;        // progress
    QPushButton* Command2 = nullptr; // run
    QPushButton* Command3 = nullptr; // close

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Check4_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void EnableChoices(bool on);

    PricingWindow& window_;
    QString branchPrefix_;
    bool running_ = false;
};

// Links the leaves of the estimate (or of the branch) that `choices` find alike; false
// when the branch holds no task. `progress` gets the row done and the count.
bool RunAutoLinks(PricingWindow& w, const AutoLinkChoices& choices, const std::function<void(int, int)>& progress);

// The estimate window's command: the dialog, then the link marks of the current task.
void CreateAutoLinks(startup::EstimateWindowBase& window);

} // namespace bordereau
