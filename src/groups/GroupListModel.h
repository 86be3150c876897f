// The group list as a table view reads it: the quantity, name, reference,
// unit and price of each group, the key column tinted and marked rows grey.
#pragma once

#include "groups/GroupList.h"

#include <QAbstractTableModel>

#include <functional>

namespace groups {

// Columns of the list (Column1 holds the quantity of a marked row).
enum ListColumn : int { QuantityColumn = 0, NameColumn, ReferenceColumn, UnitColumn, PriceColumn, ListColumnCount };

class GroupListModel : public QAbstractTableModel {
public:
    explicit GroupListModel(GroupList& list, QObject* parent = nullptr) : QAbstractTableModel(parent), list_(list) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // In edit mode the name, reference, unit and price take entries, each
    // handed to Edited (row, column, text typed), which writes the group.
    bool editable = false;
    std::function<void(int, int, const QString&)> Edited;

    // After the list changed: all of it, or one row.
    void reset();
    void rowChanged(int row);

private:
    GroupList& list_;
};

} // namespace groups
