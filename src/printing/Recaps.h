// The colour-marker recap window: what a position of the estimate is made of, its
// supplies by supply kind, its labour by labour kind and the sums of the minutes' user
// columns, for the lines of one marker colour or for all; as one block, or as one sheet
// per sub-position; printed or exported as a workbook.
#pragma once

#include "printing/RecapTotals.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QTimer;

namespace sheet {
class Sheet;
class SheetView;
class Workbook;
} // namespace sheet
namespace toolbar {
class ToolBarModel;
class ToolBarView;
} // namespace toolbar

namespace reports {

class PrintWindow;

// DialogParam12 when the statistics are asked for from the estimate's hat minute.
inline const QString FromHatMinute = QStringLiteral("FROMHAT");

// Bit of FourthEnvirWord: the recap of the whole estimate may add the hat minute.
inline constexpr qint16 RecapHatBit = 0x1000;

// A task of the recapped branch, as its record reads.
struct RecapTask {
    int Position = 0;
    QString Key;
    QString Label;
    double Quantity = 0; // the quantity field the weights use (Null: 0)
    double WPRQuantity = 0;
    bool ByTotal = false;
    bool ForcedMode = false;
    QString LinkedSource; // the task whose minute is read instead; empty when none
};

class Recaps : public QDialog {
    Q_OBJECT

public:
    explicit Recaps(PrintWindow& window, QWidget* parent = nullptr);
    ~Recaps() override;

    // Controls.
    sheet::Workbook* RecapBook = nullptr;
    sheet::SheetView* F1Book1 = nullptr;
    toolbar::ToolBarModel* SSActiveToolBars1 = nullptr;
    QLabel* SSPanel1 = nullptr; // the wait panel
    QTimer* Timer1 = nullptr;   // the first build, once the window is shown

    bool RecapBusy = false;
    int RecapBlockOffset = 0;
    QString RecapColourTitle;

    // The recap again for the scope, colour and hat chosen.
    void RebuildRecap();
    void PrintRecap();
    void ExportRecapToExcel();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Window (Recaps.cpp).
    void BuildControls();
    void LayOutEmptyRecap(sheet::Sheet& sheet) const;
    void SetRecapCaptions();
    void FindChosenPosition();
    void ReadBranch();
    void DisableRecapTools();
    void EnableRecapTools();
    void SSActiveToolBars1_ToolClick(const QString& id);
    void SSActiveToolBars1_ComboChange(const QString& id);
    void PressColour(const QString& id);
    void BuildSheetPerSubPosition();
    QString SubPositionSheetName(const QString& label, int count) const;
    bool OneBlockChosen() const;
    bool HatPressed() const;

    // Blocks (RecapBlock.cpp).
    void PrepareRecapSheet(sheet::Sheet& sheet, int offset) const;
    void WriteHiddenArea(sheet::Sheet& sheet) const;
    // Fills the block at RecapBlockOffset for the branch_ tasks from `first` to `last`.
    void BuildRecapBlock(sheet::Sheet& sheet, std::size_t first, std::size_t last);
    void WriteRecapSellingPriceNote(sheet::Sheet& sheet) const;
    void WriteBlockTitle(sheet::Sheet& sheet, const RecapTask& chosen, bool hasSubTasks) const;
    RecapTotals SumBlock(std::size_t first, std::size_t last, const RecapLineFilter& filter) const;
    void WriteSupplyRows(sheet::Sheet& sheet, const RecapTotals& totals) const;
    void WriteLabourRows(sheet::Sheet& sheet, const RecapTotals& totals) const;
    void WriteUserColumnRows(sheet::Sheet& sheet, const RecapTotals& totals) const;
    void SetRecapPageTexts(sheet::Sheet& sheet) const;
    RecapLineFilter ChosenLines() const;

    PrintWindow& window_;
    toolbar::ToolBarView* toolbarView_ = nullptr;
    RecapRates rates_;
    std::vector<RecapTask> branch_; // the chosen position first, then every task below it
    QString viewLetter_;
    bool fromHat_ = false;
    bool hasSubPositions_ = false;
    bool toolLock_ = false;
};

// Shows Recaps modally over the estimate window.
void ShowRecaps(PrintWindow& window);

} // namespace reports
