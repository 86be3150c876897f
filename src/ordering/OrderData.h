// The ordering window: builds the ordering database of the chosen estimate files, then
// shows its lines in a read-only grid in one of eight sort orders, or the groups of the
// first key of the order, and exports or prints what it shows.
#pragma once

#include "ordering/OrderGrid.h"
#include "platform/dao/Dao.h"

#include <QDialog>
#include <QTemporaryDir>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace ordering {

// What the window needs of the estimate it is called from (neutral values with none).
struct OrderingContext {
    QString userCaption; // the shown name of the minute's user column
    QString masterMoney;
};

class OrderData : public QDialog {
    Q_OBJECT

public:
    OrderData(QStringList files, OrderMode mode, OrderingContext context, QWidget* parent = nullptr);
    ~OrderData() override;

    // Controls.
    QGroupBox* SSFrame1 = nullptr;
    QLabel* Label1 = nullptr; // the stage
    QLabel* Label2 = nullptr; // the detail
    QTableView* TDBGrid1 = nullptr;
    QComboBox* Combo = nullptr;
    // 0 export, 1 close, 2 group, 4 back to the lines, 5 print; 3 is none.
    std::array<QPushButton*, 6> Button{};
    QTimer* Timer1 = nullptr;

    bool BuildFinished = false;
    bool DetailView = true;
    bool GroupDetailColumns = false;

    // The sort order of the lines shown.
    int SortEntry() const;
    // The lines in the current order, and what the grid shows.
    const std::vector<OrderRow>& Lines() const { return lines_; }
    const std::vector<OrderRow>& ShownRows() const { return DetailView ? lines_ : groups_; }
    const OrderGridModel& Model() const { return *model_; }
    // The database file while the window is open.
    QString DatabasePath() const;

    void SizeColumns();
    void GroupLevelOne();
    void ExportOrderGrid(bool toExcel);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetOrderCaptions();
    void Timer1_Timer();
    void OpenOrderGrid();
    void Combo_Click(int entry);
    void Button_Click(int index);
    void ShowLinesAgain();
    void EnableGrid(bool grouped);
    void PlaceBuiltWindow();

    QTemporaryDir folder_; // the database and the archives' copies; gone with the window
    QStringList files_;
    OrderMode mode_;
    OrderingContext context_;
    dao::Workspace OrderSpace; // the window's own: its transactions touch no estimate
    dao::Database OrderDatabase;
    int shownEntry_ = 0;
    std::vector<OrderRow> lines_;
    std::vector<OrderRow> groups_;
    std::unique_ptr<OrderGridModel> model_;
};

// Shows OrderData modally for `files` and the selection word of the chooser.
void ShowOrderData(const QStringList& files, const QString& modeWord, const OrderingContext& context,
                   QWidget* parent);

} // namespace ordering
