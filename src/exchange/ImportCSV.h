// The delimited-text import dialog: a file and its separator, read into the
// selected block of a sheet, one field per column and one line per row.
#pragma once

#include "platform/sheet/References.h"

#include <QDialog>

#include <functional>

class QLineEdit;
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

    QLineEdit* Text1 = nullptr;      // the file
    QPushButton* Command2 = nullptr; // browse
    QRadioButton* Option1[3] = {};   // comma, semicolon, tab
    QPushButton* Command1[2] = {};   // import, cancel

    void Command1_Click(int index);
    void Command2_Click();

private:
    QChar Separator() const;
    // The block emptied, then filled from the file; false with a message on failure.
    bool FillBlock(const QString& path);

    sheet::Sheet& sheet_;
    sheet::Range block_;
    std::function<void()> modified_;
};

} // namespace exchange
