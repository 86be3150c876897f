/*
 * Presents the group list to a table view, answering each request from the list as it stands at
 * that moment. Colours and captions follow the list's order and marks, so whoever changes the list
 * must call rowChanged for one row, or reset when the rows or the order change. Edits are not
 * stored here: setData hands them to the Edited handler.
 */
#include "groups/GroupListModel.h"

#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QBrush>
#include <QColor>

namespace groups {

namespace {

const QColor MarkColour(187, 187, 187);
const QColor KeyColumnColour(255, 224, 192);

// A price of 0 shows a text instead of a number; its trailing blanks hold it off the right edge of
// the right-aligned column.
QString PriceText(double price)
{
    if (price == 0)
        return startup::Text(5033) + QStringLiteral("    ");
    return startup::FormatShownNumber(price, QStringLiteral("0.00"));
}

} // namespace

int GroupListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : list_.count();
}

int GroupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ListColumnCount;
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list_.count())
        return {};
    const GroupRow& r = list_.row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case QuantityColumn: return r.quantity;
        case NameColumn: return r.group.name;
        case ReferenceColumn: return r.group.reference;
        case UnitColumn: return r.group.unit;
        case PriceColumn: return PriceText(r.group.price);
        default: return {};
        }
    case Qt::BackgroundRole: {
        // The mark's colour goes before the key column's, so a marked row is grey across its whole
        // width.
        if (!r.quantity.isEmpty())
            return QBrush(MarkColour);
        const int keyColumn = list_.order() == NameOrder ? NameColumn : ReferenceColumn;
        return index.column() == keyColumn ? QBrush(KeyColumnColour) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (index.column() == PriceColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == QuantityColumn || index.column() == UnitColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString();
    // The captions of the name and reference columns change with the order the list is sorted in.
    const bool byName = list_.order() == NameOrder;
    switch (section) {
    case QuantityColumn: return startup::Text(5546);
    case NameColumn: return startup::Text(byName ? 4445 : 4441);
    case ReferenceColumn: return startup::Text(byName ? 5720 : 5725);
    case UnitColumn: return startup::Text(6605);
    case PriceColumn: return startup::Text(5461);
    default: return {};
    }
}

Qt::ItemFlags GroupListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The range test needs the column numbers from NameColumn to PriceColumn to follow one
    // another.
    if (editable && index.column() >= NameColumn && index.column() <= PriceColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GroupListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !editable || !Edited)
        return false;
    // The handler may refuse the text. The row is announced as changed either way, so the view
    // reads back what the list really holds.
    Edited(index.row(), index.column(), value.toString());
    rowChanged(index.row());
    return true;
}

void GroupListModel::reset()
{
    beginResetModel();
    endResetModel();
}

void GroupListModel::rowChanged(int row)
{
    // All columns are announced, since a changed quantity alters the background of the whole row.
    Q_EMIT dataChanged(index(row, 0), index(row, ListColumnCount - 1));
}

} // namespace groups
