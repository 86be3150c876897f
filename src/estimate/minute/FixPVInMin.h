// The dialog of the forced-price fix: every line forced at its selling price,
// lines and groups of lines, or the tasks turned into groups of lines.
#pragma once

#include <QDialog>

#include <array>

class QPushButton;
class QRadioButton;

namespace minute {

// The replies of the dialog (DialogReply).
inline const QString ForceAllRowsReply = QStringLiteral("FORCEALLROWS");
inline const QString ForceRowsAndGroupsReply = QStringLiteral("FORCEROWSANDGROUPS");
inline const QString TransposeTasksReply = QStringLiteral("TRANSPOSETASKS");

class FixPVInMin : public QDialog {
    Q_OBJECT

public:
    explicit FixPVInMin(QWidget* parent = nullptr);

    // 0 every line, 1 lines and groups, 2 the tasks as groups (not offered yet: disabled).
    std::array<QRadioButton*, 3> Option1{};
    QPushButton* Command1 = nullptr; // OK: DialogReply = the reply of the option chosen
    QPushButton* Command2 = nullptr; // cancel: DialogReply emptied

    void Command1_Click();
    void Command2_Click();
};

} // namespace minute
