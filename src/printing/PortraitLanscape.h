// Asks whether a sheet prints in portrait or landscape. DialogReply "L" preselects
// landscape; the answer comes back in DialogReply: "P", "L", or empty when cancelled.
#pragma once

#include <QDialog>

#include <array>

class QPushButton;
class QRadioButton;

namespace reports {

class PortraitLanscape : public QDialog {
    Q_OBJECT

public:
    explicit PortraitLanscape(QWidget* parent = nullptr);

    std::array<QRadioButton*, 2> Option1{}; // 0 portrait, 1 landscape
    QPushButton* Command1 = nullptr;        // OK
    QPushButton* Command2 = nullptr;        // cancel

    void Command1_Click();
};

} // namespace reports
