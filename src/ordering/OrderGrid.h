// The ordering grid: its columns for a sort order and a view, the lines or groups it
// shows, and the groups of the first key of an order.
#pragma once

#include "ordering/OrderingDatabase.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariantList>

#include <vector>

namespace dao {
class Database;
}

namespace ordering {

// A record of the lines table or of a group table: its 34 fields.
using OrderRow = QVariantList;

inline constexpr int GridColumnCount = 29;
// The grid columns of the two keys of the sort order.
inline constexpr int FirstKeyColumn = 2;
inline constexpr int SecondKeyColumn = 3;

struct GridColumn {
    int field = 0;
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 0; // twips
    QString numberFormat; // empty: none
    bool visible = true;
};

// What the columns depend on besides the sort order.
struct GridContext {
    QString userCaption;    // the shown name of the minute's user column (may be blank)
    QString masterMoney;    // the main currency of the active estimate
    bool detail = true;     // the grid shows lines, not groups
    bool groupDetails = false; // the groups also show the second key, unit and prices
};

// The caption of the user column: its shown name, or a text of its own when blank.
QString UserColumnCaption(const QString& shownName);
// The text of sort order `entry` in the sort list.
QString SortOrderText(int entry, const QString& shownName);
// The caption of the grouping button for sort order `entry`.
QString GroupButtonCaption(int entry, const QString& shownName);

// The 29 columns for sort order `entry`: its two keys in columns 2 and 3, the three
// other key fields in columns 19 to 21.
std::vector<GridColumn> GridColumns(int entry, const GridContext& context);

// The records of `table` in the order of its index `index`.
std::vector<OrderRow> ReadOrdered(const dao::Database& db, const QString& table, const QString& index);

// The groups of `lines` (in the order of a sort whose first key is `key`): consecutive
// lines whose trimmed keys are the same text (case- and accent-blind, as the index sorts
// them) form one group, with the fields of its first line and the sums of its lines; its
// selling unit price is its selling price over its quantity, empty for a quantity of 0.
std::vector<OrderRow> GroupLines(const std::vector<OrderRow>& lines, OrderField key);

// The records of `groups` written into the group table `table` (empty before).
void WriteGroups(const dao::Database& db, const QString& table, const std::vector<OrderRow>& groups);

// The text of a value as the grid shows it under a column's number format.
QString GridText(const QVariant& value, const QString& numberFormat);

// The rows the grid shows, through its columns.
class OrderGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void show(const std::vector<OrderRow>* rows, std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const std::vector<OrderRow>* rows_ = nullptr;
    std::vector<GridColumn> columns_;
};

} // namespace ordering
