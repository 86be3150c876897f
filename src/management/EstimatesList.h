// The estimates list (EstimatesList): every quotation of the program-wide management
// database with its client, lists and estimate file, filtered, sorted and searched, so
// that the user opens an estimate by picking its quotation.
#pragma once

#include "management/EstimatesQuery.h"
#include "platform/dao/Dao.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace management {

// Shown modally; answers in DialogParam8: the estimate file to open, "CANCELED" when the
// user gave up, empty to open another way.
class EstimatesList : public QDialog {
public:
    explicit EstimatesList(QWidget* parent = nullptr);
    ~EstimatesList() override;

    sheet::SheetView* F1Book1;
    QComboBox* Combo1; // who quotes
    QComboBox* Combo2; // who manages
    QComboBox* Combo3; // project kind
    std::array<QLabel*, 2> Label1; // 0 who quotes, 1 project kind
    QLabel* Label2;                // who manages
    QPushButton* Command1; // OK: open the estimate of the current row
    QPushButton* Command2; // cancel
    QPushButton* Command3; // open another way
    QPushButton* Command4; // search
    QTimer* Timer1;        // starts the list once the window shows

    // The search of the sheet, given by the caller; without it the search stays disabled.
    std::function<void(sheet::SheetView&)> Search;
    void setSearch(std::function<void(sheet::SheetView&)> search);

    int SortColumn() const { return sortColumn_; }
    bool Descending() const { return descending_; }
    bool Started() const { return started_; }

    void Timer1_Timer();
    // Fills the list with the order of `column` (the direction flips when it is the last
    // order again), or with the current order when `column` is 0.
    void FillList(int column = 0);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    void done(int result) override;
    // Escape is cancel; the close box leaves the reply as it stands.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void F1Book1_SelChange();
    void Close(const QString& reply);
    // Appends `rows` below those shown.
    void ShowRows(const QList<EstimateRow>& rows);
    // The rows of the last query not shown yet.
    void ShowRemainingRows();
    void DropRemainingRows();
    EstimatesFilters ChosenFilters() const;

    std::unique_ptr<sheet::Workbook> book_;
    QWidget* panel_;
    EstimatesLayout layout_;
    QString lastClause_;
    int sortColumn_ = 1;
    bool descending_ = false;
    bool started_ = false;
    bool filling_ = false;
    int shownRows_ = 0;
    std::unique_ptr<EstimateRowReader> rest_; // the query while rows remain to show
    dao::Database base_;                      // the management base, open from the start to the close
    QTimer* restTimer_;
};

} // namespace management
