// The customise dialog: the display options of the main window's toolbar
// control, the reset of the saved layouts and the hidden tools, and the way
// to the personalised-menus dialog. Options act at once; closing saves them.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace toolbars {

class Customize : public QDialog {
    Q_OBJECT

public:
    explicit Customize(QWidget* parent = nullptr);

    // Controls.
    QGroupBox* SSFrame1 = nullptr;     // layout commands
    QPushButton* SSCommand2 = nullptr; // reset of layouts and hidden tools
    QPushButton* SSCommand3 = nullptr; // the personalised-menus dialog
    QCheckBox* SSCheck1 = nullptr;     // never shown: the personalised-menu mode
    QCheckBox* SSCheck2 = nullptr;
    QGroupBox* SSFrame2 = nullptr; // display options
    QCheckBox* SSCheck3 = nullptr; // large icons
    QCheckBox* SSCheck4 = nullptr; // tooltips
    QCheckBox* SSCheck5 = nullptr; // shortcut keys in tooltips
    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;       // menu animation style
    QPushButton* SSCommand1 = nullptr; // close

    // Sets the boxes and the animation list from the toolbar control.
    void DisplayForm();

    // Handlers.
    void Form_Load();
    void SSCheck3_Click(bool value);
    void SSCheck4_Click(bool value);
    void SSCheck5_Click(bool value);
    void Combo1_Click(int index);
    void SSCommand1_Click();
    void SSCommand2_Click();
    void SSCommand3_Click();

    // Set by SSCommand3: the personalised-menus dialog opens once this one has closed.
    bool PersonalizedMenusAsked = false;

    // Every way of closing saves the options.
    void done(int result) override;

private:
    void SetCustomizeCaptions();
};

// The customise command of the main window and the control's customise
// request: the application password when one is set, the dialog (then the
// personalised-menus dialog when asked from it), then the toolbar reload.
// `runModal` shows a dialog modally.
void RunCustomization(QWidget* owner, const std::function<void(QDialog&)>& runModal);

} // namespace toolbars
