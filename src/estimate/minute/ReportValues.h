// ReportValues: one value given to every selected minute line, column by column.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include <vector>

class QComboBox;
class QPushButton;

namespace sheet {
class Sheet;
class SheetView;
} // namespace sheet

namespace minute {

class MinuteStoreWindow;
struct ColumnMap;

enum class ValueRowKind { Text, Number, List };

// One editable minute column of the grid.
struct ValueGridRow {
    int field;
    int column; // of the minute sheet
    ValueRowKind kind;
    QString caption;
    QString shared; // the value the selected lines share
    bool grayed;    // the selected lines differ
};

// The editable columns of the minute sheet of estimate `slot`, in sheet order.
// While kind columns are shown only the user columns are listed; the zipped
// attachment field (DataTextString) never is.
std::vector<ValueGridRow> ListValueGridRows(const sheet::Sheet& minuteSheet, const ColumnMap& map, int slot);

// A row of the minute sheet that a user sees (neither hidden nor of height 0).
bool IsValueGridLineRow(const sheet::Sheet& minuteSheet, int row);

// The value typed for `field` converted to what its record takes: texts cut to
// the field's size, numbers and list entries kept within the field's range.
QVariant ConvertGridValue(int field, ValueRowKind kind, const QString& text);

class ReportValues : public QDialog {
public:
    // Works on the window's minute sheet and its selection of whole rows.
    explicit ReportValues(MinuteStoreWindow& window, QWidget* parent = nullptr);

    sheet::SheetView* F1Book1;
    QComboBox* Combo1;
    QPushButton* Command1; // OK
    QPushButton* Command2; // Cancel

    void F1Book1_SelChange();
    void Combo1_Change();
    void Command1_Click();

private:
    MinuteStoreWindow& window_;
    std::vector<ValueGridRow> rows_;
    int firstRow_ = 0;
    int lastRow_ = 0;
    bool loading_ = false;

    void Form_Load();
    void FillList(const ValueGridRow& row);
    bool Changed(int index) const;
    void WriteRow(int index);
};

} // namespace minute
