// The estimate print dialog: the documents of the task view or the bordereau, printed or
// previewed through PrintSpreadSheet, several in a row while it stays open.
#pragma once

#include <QDialog>

#include <array>

class QListWidget;
class QPushButton;

namespace reports {

class PrintWindow;

class FramePrint : public QDialog {
    Q_OBJECT

public:
    FramePrint(PrintWindow& window, QWidget* parent = nullptr);
    ~FramePrint() override;

    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 3> Button{}; // 0 print, 1 cancel, 2 preview
    QPushButton* Command2 = nullptr;      // close
    QPushButton* Command4 = nullptr;      // page set-up of the estimate sheet

    // The code of the print button for list entry `row` (the preview adds 10).
    int PrintCodeOf(int row) const;
    void Button_Click(int index);
    void List1_Click();
    void Command4_Click();

private:
    void SetPrintDialogCaptions();
    void FillList();
    void SetPrintDialogBusy(bool busy);

    PrintWindow& window_;
    int lastSheetEntry_ = -1;
    int sheetAtOpening_ = 1;
};

} // namespace reports
