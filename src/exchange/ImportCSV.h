// The delimited-text import dialog: a file and its separator, read into the
// selected block of a sheet, one field per column and one line per row.
#pragma once

#include "platform/sheet/References.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace sheet {
class Sheet;
}

namespace exchange {

class ImportCSV : public QDialog {
    Q_OBJECT

public:
    // `block`: the selection that receives the file; `modified` marks the estimate modified.
    ImportCSV(sheet::Sheet& sheet, const sheet::Range& block, std::function<void()> modified,
              QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;        // "file"
    QComboBox* Combo1 = nullptr;     // the chosen file; its drop-down or a key opens the file chooser
    QLabel* Label2 = nullptr;        // "separator"
    QRadioButton* Option1[3] = {};   // comma, semicolon, tab
    QPushButton* Command1 = nullptr; // import
    QPushButton* Command2 = nullptr; // cancel

    void Combo1_DropDown();
    void Command1_Click();
    void Command2_Click();

private:
    void ShowFile();
    // The index of the chosen separator in Option1.
    int CheckedOption() const;
    // The file is there and may be read; otherwise a message says why.
    bool FileCanBeRead() const;
    // The block emptied, then filled from the file; false with a message on failure.
    bool FillBlock();

    sheet::Sheet& sheet_;
    sheet::Range block_;
    std::function<void()> modified_;
    QString file_;
};

} // namespace exchange
