// The estimate print dialog: the documents of the task view or the bordereau, printed or
// previewed through PrintSpreadSheet, and the price-breakdown listing; several in a row
// while it stays open.
#pragma once

#include "printing/PriceBreakdown.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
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
    std::array<QPushButton*, 3> Button{}; // 0 print, 1 cancel or stop, 2 preview
    QPushButton* Command2 = nullptr;      // close; stops a running listing
    QPushButton* Command3 = nullptr;      // price-breakdown options, on the breakdown entry
    QPushButton* Command4 = nullptr;      // page set-up of the estimate sheet
    QPushButton* Command1 = nullptr;      // never shown
    QGroupBox* SSFrame2 = nullptr;        // progress frame, kept hidden
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // The listing's state: WholeEstimateListing, StopRequested, the start position, CurPage.
    BreakdownRun Listing;

    // The code of the print button for list entry `row` (the preview adds 10).
    int PrintCodeOf(int row) const;
    void Button_Click(int index);
    void List1_Click();
    void Command4_Click();
    void Command3_Click();
    // Cancel, Esc and the close button: a stop request while a listing runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetPrintDialogCaptions();
    void FillList();
    void SetPrintDialogBusy(bool busy);
    bool BreakdownEntryChosen() const;
    void PrintBreakdown();
    void RecalculateStalePrices();
    void RedistributeSellingPricesOnce();

    PrintWindow& window_;
    int lastSheetEntry_ = -1;
    int sheetAtOpening_ = 1;
    bool pricesRedistributed_ = false;
    bool listingRunning_ = false;
};

} // namespace reports
