/*
 * Turns a sort order and a view into the columns of the ordering grid, and the records of the
 * ordering database into the rows and texts shown under them. A fixed table of column specs gives
 * the default layout; GridColumns overlays the two keys of the chosen order and moves the
 * displaced key fields elsewhere. ReadOrdered loads records through an index, and GroupLines folds
 * them in one pass, which is right only if they come sorted by the key it is given. OrderGridModel
 * joins rows and columns at display time: a column's field number is a position in the row.
 */
#include "ordering/OrderGrid.h"

#include "platform/dao/Collation.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Value.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPalette>

namespace ordering {

using startup::Text;

namespace {

// In which views a column is visible: Detail is the view of lines, and DetailOrGroupDetails adds
// the view of groups with its details switched on.
enum class Shown { Detail, Always, DetailOrGroupDetails, Never };

// One column's defaults. The caption is a text number for Text(); it is 0 for the user column,
// whose caption ColumnOf works out from the context instead.
struct ColumnSpec {
    int field;
    int caption;
    Qt::Alignment alignment;
    int width; // > 0: the slot of the saved widths; <= 0: minus a width in twips
    const char* format;
    Shown shown;
};

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment Centre = Qt::AlignHCenter | Qt::AlignVCenter;
const char* const DateFormat = "dd/mm/yyyy - hh:mm:ss";

constexpr int UnnamedUserColumnText = 1456;
constexpr int QuantityInGroupsText = 4901;
// In twips, like the column widths it is compared with.
constexpr int KeyColumnsMaxWidth = 2000;
// Twips given to a column whose saved width is zero or negative, so that it does not vanish from
// the grid.
constexpr int UnsetWidth = 1200;

// The columns in their places; the map columns 2, 3, 19, 20 and 21 are given by field.
constexpr ColumnSpec ColumnSpecs[GridColumnCount] = {
    {TextLibelleField, 2836, Right, -3500, "", Shown::Detail},
    {LineNumberField, 4482, Right, 1, "0000", Shown::Never},
    {DescriptionField, 4441, Left, 2, "", Shown::Always},
    {ReferenceField, 5718, Left, 19, "", Shown::DetailOrGroupDetails},
    {UnitField, 6605, Left, 3, "", Shown::DetailOrGroupDetails},
    {QuantityField, 5558, Right, 4, "", Shown::Always},
    {PricePerUnitField, 1847, Right, 5, "0.00", Shown::Detail},
    {LocalDoubleField, 4760, Left, 6, "0", Shown::Detail},
    {SupplyKindField, 6441, Left, 7, "0", Shown::Detail},
    {PriceOffField, 5757, Right, 8, "0.00", Shown::Detail},
    {CoeffOnPriceField, 3667, Right, 9, "0.0000", Shown::Detail},
    {TotalSupplyField, 1962, Right, 10, "0.00", Shown::Always},
    {TimePerUnitField, 6379, Right, 11, "0.000", Shown::Detail},
    {TimeUnitField, 6550, Centre, 12, "", Shown::Detail},
    {TimeKindField, 6465, Left, 13, "0", Shown::Detail},
    {CoeffOnTimeField, 3666, Right, 14, "0.0000", Shown::Detail},
    {TotalTimeField, 6378, Right, 15, "0.00", Shown::Always},
    {TotalAmountForTimeField, 1964, Right, 16, "0.00", Shown::Always},
    {TotalCostField, 1966, Right, 17, "0.00", Shown::Always},
    {SupplierField, 2756, Left, 18, "", Shown::Detail},
    {FamillyField, 2768, Left, 20, "", Shown::Detail},
    {UserDefinedFieldField, 0, Left, 21, "", Shown::Detail},
    {ArticleDateField, 1926, Right, 22, DateFormat, Shown::Detail},
    {AlterDateField, 1938, Right, 23, DateFormat, Shown::Detail},
    {DatabaseSourceField, 1230, Left, 24, "", Shown::Detail},
    {PriceSellPerUnitField, 5533, Right, -1250, "0.00", Shown::DetailOrGroupDetails},
    {KSPForSupplyField, 3670, Right, 26, "0.0000", Shown::Detail},
    {KSPForTimeField, 3671, Right, 27, "0.0000", Shown::Detail},
    {LineSellingPriceField, 5530, Right, 28, "0.00", Shown::DetailOrGroupDetails},
};

// The three key fields that are not keys of an order, in the order of columns 19 to 21.
constexpr OrderField MapFields[] = {DescriptionField, ReferenceField, SupplierField, FamillyField,
                                    UserDefinedFieldField};
// Three places suffice because both keys of each sort order are among the five MapFields and
// differ, which leaves three fields over. A sort order with a key from outside MapFields would
// leave four and run past this array.
constexpr int MapColumns[] = {19, 20, 21};

// Falls back on the first spec for a field without a column, so the caller gets a valid reference
// in any case.
const ColumnSpec& SpecOfField(int field)
{
    for (const ColumnSpec& spec : ColumnSpecs)
        if (spec.field == field)
            return spec;
    return ColumnSpecs[0];
}

// The sign of the spec's width picks the source: -3500 is a fixed 3500 twips, while 4 reads slot 4
// of the saved widths. A fixed width therefore ignores what was saved.
int WidthOf(const ColumnSpec& spec)
{
    if (spec.width <= 0)
        return -spec.width;
    const qint32 saved = startup::G().OrderGridColumnWidths[std::size_t(spec.width)];
    return saved > 0 ? saved : UnsetWidth;
}

// Group details count only in the view of groups; with context.detail set, the flag changes
// nothing.
bool IsShown(Shown shown, const GridContext& context)
{
    switch (shown) {
    case Shown::Always:
        return true;
    case Shown::Detail:
        return context.detail;
    case Shown::DetailOrGroupDetails:
        return context.detail || context.groupDetails;
    case Shown::Never:
        break;
    }
    return false;
}

// Builds a column from its spec alone, whatever place it will take. GridColumns relies on this to
// put a field in another place with its own caption, width and format; the visibility of the two
// key columns is then set again there.
GridColumn ColumnOf(const ColumnSpec& spec, const GridContext& context)
{
    GridColumn column;
    column.field = spec.field;
    column.alignment = spec.alignment;
    column.width = WidthOf(spec);
    column.numberFormat = QLatin1String(spec.format);
    column.visible = IsShown(spec.shown, context);
    if (spec.field == UserDefinedFieldField)
        column.caption = UserColumnCaption(context.userCaption);
    else if (spec.field == QuantityField && !context.detail)
        column.caption = Text(QuantityInGroupsText);
    else if (spec.field == TotalSupplyField)
        column.caption = Text(spec.caption) + startup::Space + context.masterMoney;
    else
        column.caption = Text(spec.caption);
    return column;
}

// Dates become sheet serial numbers, the form in which the number formatter takes them; other
// values are read as plain numbers.
double SerialOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return sheet::DateTimeToSerial(value.toDateTime());
    return value.toDouble();
}

} // namespace

QString UserColumnCaption(const QString& shownName)
{
    return shownName.trimmed().isEmpty() ? Text(UnnamedUserColumnText) : shownName;
}

// Entries 2 and 5 are the orders whose first key is the user column, so their text is put together
// around its shown name. The entry must lie between 0 and SortOrderCount - 1, as it indexes the
// array unchecked.
QString SortOrderText(int entry, const QString& shownName)
{
    switch (entry) {
    case 2:
        return Text(2217) + startup::Space + UserColumnCaption(shownName) + startup::Space + Text(2622);
    case 5:
        return Text(2217) + startup::Space + shownName + startup::Space + Text(2616);
    default:
        break;
    }
    // The zeros hold the places of entries 2 and 5, which have returned above.
    constexpr int texts[SortOrderCount] = {2218, 2220, 0, 2222, 2219, 0, 2221, 2223};
    return Text(texts[entry]);
}

// The caption depends on the first key alone, as grouping does: entries 1 and 4 both start with
// the supplier and share text 270, and 3 and 6 share 271 for the family.
QString GroupButtonCaption(int entry, const QString& shownName)
{
    constexpr int texts[SortOrderCount] = {269, 270, 268, 271, 270, 268, 271, 272};
    if (entry == 2 || entry == 5)
        return Text(texts[entry]) + startup::Space + UserColumnCaption(shownName);
    return Text(texts[entry]);
}

// Starts from the default layout, then overwrites five places. Entry 1 (supplier, then reference)
// puts the supplier in column 2 and the reference in 3, and the description, family and user field
// in 19, 20 and 21.
std::vector<GridColumn> GridColumns(int entry, const GridContext& context)
{
    const SortOrder& order = SortOrderAt(entry);
    std::vector<GridColumn> columns;
    for (const ColumnSpec& spec : ColumnSpecs)
        columns.push_back(ColumnOf(spec, context));
    columns[FirstKeyColumn] = ColumnOf(SpecOfField(order.first), context);
    columns[SecondKeyColumn] = ColumnOf(SpecOfField(order.second), context);
    // Counts the map columns filled so far; it advances only for a field that is not a key, so the
    // leftovers keep the order of MapFields without gaps.
    int placed = 0;
    for (const OrderField field : MapFields)
        if (field != order.first && field != order.second)
            columns[std::size_t(MapColumns[placed++])] = ColumnOf(SpecOfField(field), context);

    // These references stay valid because the vector no longer grows from here on.
    GridColumn& first = columns[FirstKeyColumn];
    GridColumn& second = columns[SecondKeyColumn];
    // The first key is what the rows are sorted or grouped by, so it shows in each view, even
    // where its own spec would hide it, as with the supplier in the view of groups.
    first.visible = true;
    second.visible = context.detail || context.groupDetails;
    if (second.visible)
        second.width = std::min(second.width, KeyColumnsMaxWidth);
    // A wide first key fixes the second at 2000 twips: with a first key of 2600, a second of 1500
    // is widened to 2000.
    if (first.width > KeyColumnsMaxWidth)
        second.width = KeyColumnsMaxWidth;
    return columns;
}

// The index must already exist in the table; for the lines table EnsureSortIndex creates it. The
// table is opened as such, not as a query, because an index can be set only on a table-type
// recordset.
std::vector<OrderRow> ReadOrdered(const dao::Database& db, const QString& table, const QString& index)
{
    std::vector<OrderRow> rows;
    dao::Recordset records = db.OpenRecordset(table, dao::dbOpenTable, dao::dbReadOnly);
    records.setIndex(index);
    for (; !records.EOF_(); records.MoveNext()) {
        OrderRow row(OrderFieldCount);
        // Fields are read by position, which works because the tables are created with their
        // fields in the order of the field numbers.
        for (int field = 0; field < OrderFieldCount; ++field)
            row[field] = records(field).Value();
        rows.push_back(std::move(row));
    }
    records.Close();
    return rows;
}

// Compares each line with the first key of the current group only, so equal keys that are not
// adjacent would give separate groups. Empty input gives no groups.
std::vector<OrderRow> GroupLines(const std::vector<OrderRow>& lines, OrderField key)
{
    std::vector<OrderRow> groups;
    QString previous;
    for (const OrderRow& line : lines) {
        const QString lineKey = line[key].toString().trimmed();
        if (groups.empty() || !dao::SameText(lineKey, previous)) {
            groups.push_back(line);
            // The first line's unit price does not hold for the group; the last loop works it out
            // again once the sums are complete.
            groups.back()[PriceSellPerUnitField] = QVariant();
            previous = lineKey;
            continue;
        }
        OrderRow& group = groups.back();
        for (const int field : SummedFields) {
            // An empty value is skipped, so a sum stays empty if none of its lines has a value,
            // and becomes a number from the first that has one.
            if (line[field].isValid())
                group[field] = group[field].toDouble() + line[field].toDouble();
        }
    }
    for (OrderRow& group : groups) {
        // A selling price of 10 over a quantity of 3 gives 3.33. With a quantity of 0 or no
        // selling price the field keeps the empty value set above, which avoids a division by
        // zero.
        if (const double quantity = group[QuantityField].toDouble(); quantity != 0 && group[LineSellingPriceField].isValid())
            group[PriceSellPerUnitField] =
                startup::RoundToDecimals(group[LineSellingPriceField].toDouble() / quantity, 2);
    }
    return groups;
}

// Each group is passed as the parameter list of one insert, so its values must stand in the order
// of the field numbers.
void WriteGroups(const dao::Database& db, const QString& table, const std::vector<OrderRow>& groups)
{
    const QString insert = InsertRecordStatement(table);
    for (const OrderRow& group : groups)
        db.Execute(insert, group);
}

// An empty value gives an empty text, not a zero. Strings ignore the number format; numbers
// without a format get the general one.
QString GridText(const QVariant& value, const QString& numberFormat)
{
    if (!value.isValid())
        return {};
    const auto settings = sheet::FormatSettings::ForDecimalSeparator(startup::G().DecimalSeparator.at(0));
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime:
        return sheet::FormatValue(sheet::Value::number(SerialOf(value)), numberFormat, settings).text;
    default:
        break;
    }
    if (numberFormat.isEmpty())
        return sheet::FormatGeneral(value.toDouble(), settings);
    return sheet::FormatValue(sheet::Value::number(value.toDouble()), numberFormat, settings).text;
}

// Keeps the pointer and does not own the rows: the vector must outlive its use here, and show must
// be called again when its contents change, so that the views are told. Null rows give an empty
// grid.
void OrderGridModel::show(const std::vector<OrderRow>* rows, std::vector<GridColumn> columns)
{
    beginResetModel();
    rows_ = rows;
    columns_ = std::move(columns);
    endResetModel();
}

// A valid parent has no children, as the model is a flat table.
int OrderGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !rows_ ? 0 : int(rows_->size());
}

int OrderGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// Texts are formatted on each request and not stored, so a view sees the row's current values.
QVariant OrderGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !rows_)
        return {};
    const GridColumn& column = columns_[std::size_t(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment);
    if (role == Qt::BackgroundRole && (index.column() == FirstKeyColumn || index.column() == SecondKeyColumn))
        return QGuiApplication::palette().color(QPalette::Button); // the keys of the order stand out
    if (role != Qt::DisplayRole)
        return {};
    return GridText((*rows_)[std::size_t(index.row())][column.field], column.numberFormat);
}

// Vertical headers and sections out of range are left to the base class, which numbers the rows.
QVariant OrderGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[std::size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

} // namespace ordering
