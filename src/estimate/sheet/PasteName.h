// The paste-name dialog over the environment workbook (DialogParam4 empty).
// Name mode: the chosen name is entered as "=" + name in the environment's
// active cell. Binding mode (DialogParam5 "TOWRITE"): the list offers
// "WRITE_" + each estimate variable, and the chosen name is defined in the
// estimate and environment workbooks as the reference in DialogParam6.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QListWidget;
class QPushButton;

namespace sheet {
class Workbook;
}

namespace sheetcommands {

// A defined name "WRITE_" + a variable's name binds that variable to a cell.
inline const QString WriteNamePrefix = QStringLiteral("WRITE_");

class PasteName : public QDialog {
public:
    // `markModified` marks the estimate modified after a change.
    PasteName(sheet::Workbook& environment, sheet::Workbook& estimate, std::function<void()> markModified,
              QWidget* parent = nullptr);

    QListWidget* List1;    // sorted
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    void Command1_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void FillNames();

    sheet::Workbook& environment_;
    sheet::Workbook& estimate_;
    std::function<void()> markModified_;
    bool binding_ = false;
    bool nothingToOffer_ = false; // told at load; the dialog closes as soon as it shows
};

} // namespace sheetcommands
