// The column locks dialog: one box per minute column; OK writes the three
// 40-character lock strings of the options dialog.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;

namespace options {

class OptionForm;

class LockColumns : public QDialog {
    Q_OBJECT

public:
    LockColumns(OptionForm& options, int slot, QWidget* parent = nullptr);

    std::array<QCheckBox*, 96> Check1{}; // by minute column; 0 never read
    void Command1_Click();

private:
    OptionForm& options_;
};

} // namespace options
