// The scribe import window: runs the review of a scribe exchange file, loads
// the reviewed workbook into its hidden sheet and builds a new estimate from
// it, showing the progress and offering a stop button. Modal; the scribe
// file's path comes in DialogReply, the new estimate's path (or "CANCELED")
// goes out there.
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace sheet {
class SheetView;
}

namespace scribe {

class EvolState : public QDialog {
    Q_OBJECT

public:
    explicit EvolState(QWidget* parent = nullptr);

    // Index 0 the status sheet (visible), index 1 the imported workbook (hidden).
    std::array<sheet::SheetView*, 2> F1Book1{};
    QFrame* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr; // stop
    QTimer* Timer1 = nullptr;

    void Form_Load();
    void Timer1_Timer();
    void Command1_Click();

    // Writes the description of the task whose first row of the prepared
    // workbook is `row` (WPRDataMemo and WPRThirdLines) into the current record
    // of the builder's task recordset, which the builder edits and updates.
    void BuildTaskDescriptionMemo(qint32 row);

    // Creates the new estimate from the prepared workbook and closes the window.
    void BuildEstimateFromScribe();

    bool StopRequested() const { return stopRequested_; }

    // The close box and Escape: the build, when it runs, stops at its next row;
    // before it, the window closes at once, answering "CANCELED".
    void reject() override;

private:
    bool PrepareReviewedWorkbook(const QString& path);
    void CloseAsCanceled();
    // The task row `row` and its following rows shown in the status sheet.
    void ShowTaskRows(int row);
    // The task record of the row `row` written (added, or updated for the first two).
    void WriteTaskRecord(int row, const QString& key, int position, int option);

    bool stopRequested_ = false;
    bool building_ = false;
    dao::Recordset taskRecords_;
};

} // namespace scribe
