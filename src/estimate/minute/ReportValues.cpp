/*
 * Shows the editable columns of the selected minute lines in a two-column grid and writes the
 * changed values back to their records. Form_Load lists the columns, finds for each the value the
 * lines share, and grays it when they differ. F1Book1_SelChange places Combo1 over list rows, and
 * Combo1_Change copies the choice into the grid. Nothing reaches the records before
 * Command1_Click, which runs Changed and then WriteRow on each grid row. Index i of rows_ is grid
 * row i + 1 throughout, and loading_ silences the two handlers while code moves the selection or
 * fills the list.
 */
#include "estimate/minute/ReportValues.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/WindowSlots.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace minute {

using startup::Text;

namespace {

constexpr int ValueGridTaskKeyLength = 16;
constexpr int LastUserListEntry = 499;
constexpr int LastKindNumber = 99;
constexpr double HighestGridAmount = 9999999999999.0;
constexpr double LowestGridQuantity = -999999999999.0;
constexpr int GridFirstListSheet = 20;
constexpr int GridLastListSheet = 37;
constexpr int GridListFirstRowOffset = 4;
constexpr int GridListTextColumn = 2;
constexpr int GridCaptionColumn = 1;
constexpr int GridValueColumn = 2;
constexpr int GridRowTwips = 255;
constexpr sheet::Color CaptionFill = 12640511;
constexpr sheet::Color GrayedFill = 14737632;
constexpr sheet::Color WhiteFill = 0xFFFFFF;
constexpr sheet::Color GridBorderColour = 12632256;

// The kind of row of `field` in the grid; nothing when the column is not listed.
// DataTextString holds the zipped attachment and is never offered as text.
std::optional<ValueRowKind> ValueRowKindOf(int field, bool rowsInColumns, const startup::ColumnDefinition& def)
{
    // User columns are tested first because they stay available while rows are shown as columns;
    // the fixed columns below are then left out.
    if (field >= startup::FirstUserColumnSlot && field < startup::MinuteFieldCount)
        return def.ListBox ? ValueRowKind::List : ValueRowKind::Number;
    if (rowsInColumns)
        return std::nullopt;
    switch (field) {
    case SlotDescription:
    case SlotUnit:
    case SlotSupplier:
    case SlotReference:
    case SlotFamilly:
    case SlotUserDefinedField:
    case SlotFreeDouble2: return ValueRowKind::Text;
    case SlotQuantity:
    case SlotPricePerUnit:
    case SlotPriceOff:
    case SlotCoeffOnPrice:
    case SlotTimePerUnit:
    case SlotCoeffOnTime: return ValueRowKind::Number;
    case SlotLocalDouble:
    case SlotSupplyKind:
    case SlotTimeKind: return ValueRowKind::List;
    default: return std::nullopt;
    }
}

QString ValueGridCellText(const sheet::Sheet& sheet, int row, int column, ValueRowKind kind)
{
    // Numbers are turned into text with 15 significant digits, so lines are compared by value and
    // not by their cell format: 2 and 2.00 count as equal. A list cell showing 0 is treated as
    // blank, which matches the empty first entry of the list.
    if (kind == ValueRowKind::Number)
        return QString::number(sheet.number(row, column), 'g', 15);
    const QString text = sheet.text(row, column);
    return kind == ValueRowKind::List && text == QLatin1String("0") ? QString() : text;
}

} // namespace

bool IsValueGridLineRow(const sheet::Sheet& minuteSheet, int row)
{
    return !minuteSheet.rowHidden(row) && minuteSheet.rowHeight(row) > 0;
}

std::vector<ValueGridRow> ListValueGridRows(const sheet::Sheet& minuteSheet, const ColumnMap& map, int slot)
{
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
    std::vector<ValueGridRow> rows;
    const int last = std::min(minuteSheet.lastCol(), MapColumnCount - 1);
    // A column is left out when it has no field, cannot be seen, is computed by a formula, has no
    // position in the view or is locked for entry. The upper bound keeps c within
    // ColumnContentCodes even when the sheet is wider than the map.
    for (int c = WholeIndexColumn + 3; c <= last; ++c) {
        const int field = map.ColumnContentCodes[std::size_t(c)];
        if (field < 0 || field >= startup::MinuteFieldCount || minuteSheet.colHidden(c) || minuteSheet.colWidth(c) <= 0)
            continue;
        const startup::ColumnDefinition& def = defs[std::size_t(field)];
        if (!def.ColumnFormula.isEmpty() || def.PositionOfField <= 0 || EntryLocked(def.AllowEntry, map))
            continue;
        if (const auto kind = ValueRowKindOf(field, map.ThereAreRowInColsShown, def))
            rows.push_back({field, c, *kind, def.ShownFieldName, QString(), false});
    }
    return rows;
}

// The kind decides first, then the field's text rule, then its numeric range. A text row whose
// field has no length limit therefore falls through and is read as a number.
QVariant ConvertGridValue(int field, ValueRowKind kind, const QString& text)
{
    if (kind == ValueRowKind::List) {
        const int high = field >= startup::FirstUserColumnSlot ? LastUserListEntry : LastKindNumber;
        // The number leads the entry, with three digits for user lists and two for kinds. "012 -
        // Paint" gives 12, and "07 - Paint" gives "07 " and, trimmed, 7. A blank or unreadable
        // entry gives 0, the value for no choice.
        return std::clamp(text.left(3).trimmed().toInt(), 0, high);
    }
    if (const TextColumnRule rule = FindTextColumnRule(field, false); rule.limit > 0)
        return text.left(rule.limit);
    // Values out of range are moved to the nearest bound and not refused: a coefficient of 7 is
    // stored as 5 and one of 0 as 0.1, while a price of -5 becomes 0.
    const double value = ReadUserNumber(text);
    switch (field) {
    case SlotPricePerUnit:
    case SlotTimePerUnit: return std::clamp(value, 0.0, HighestGridAmount);
    case SlotFreeDouble2: return std::clamp(value, -1.0, HighestGridAmount);
    case SlotPriceOff: return std::clamp(value, 0.0, 99.99);
    case SlotCoeffOnPrice:
    case SlotCoeffOnTime: return std::clamp(value, 0.1, 5.0);
    default: return std::clamp(value, LowestGridQuantity, HighestGridAmount);
    }
}

// The signals are connected before Form_Load runs, which is why it has to set loading_ before it
// touches the grid. Form_Load needs the widgets and buttons to exist, since it also places them.
ReportValues::ReportValues(MinuteStoreWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), window_(window)
{
    F1Book1 = new sheet::SheetView(this);
    Combo1 = new QComboBox(this);
    Command1 = new QPushButton(Text(340), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    connect(F1Book1, &sheet::SheetView::SelChange, this, &ReportValues::F1Book1_SelChange);
    connect(Combo1, &QComboBox::currentTextChanged, this, &ReportValues::Combo1_Change);
    connect(Command1, &QPushButton::clicked, this, &ReportValues::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void ReportValues::Form_Load()
{
    setWindowTitle(Text(7791));
    loading_ = true;
    Combo1->hide();
    // The first area of the selection is the one used. Its row numbers are kept, so WriteRow later
    // goes over the same rows that were compared here.
    const sheet::Sheet& minuteSheet = window_.MinuteBook().sheet(1);
    const sheet::Range selected = minuteSheet.selection().areas.front();
    firstRow_ = selected.row1;
    lastRow_ = selected.row2;
    rows_ = ListValueGridRows(minuteSheet, window_.MinuteState().Map, window_.MinuteSlot());
    sheet::Sheet& grid = F1Book1->sheet();
    // The grid keeps one row even when no column can be edited; F1Book1_SelChange checks its index
    // against rows_ for that reason.
    grid.setRowCount(std::max<int>(1, int(rows_.size())));
    grid.setColCount(GridValueColumn);
    grid.setColWidthChars256(GridCaptionColumn, GridCaptionColumn, 5800);
    grid.setColWidthChars256(GridValueColumn, GridValueColumn, 12000);
    int rowToSelect = 1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        ValueGridRow& r = rows_[i];
        const int gridRow = int(i) + 1;
        // The grid opens on the column the user was in on the minute sheet, or on the first row if
        // that column is not listed.
        if (r.column == minuteSheet.activeCell().col)
            rowToSelect = gridRow;
        grid.setText(gridRow, GridCaptionColumn, r.caption);
        grid.modifyFormat(sheet::Range::cell(gridRow, GridCaptionColumn), [](sheet::CellFormat& f) {
            f.alignment.horizontal = sheet::HAlign::Right;
            f.fill = {1, CaptionFill, CaptionFill};
        });
        bool first = true;
        // The first visible line sets the shared value and the first different one ends the
        // search. Lines with 4, 4 and 5 turn gray at the third; hidden lines are not compared.
        for (int row = firstRow_; row <= lastRow_ && !r.grayed; ++row) {
            if (!IsValueGridLineRow(minuteSheet, row))
                continue;
            const QString value = ValueGridCellText(minuteSheet, row, r.column, r.kind);
            r.grayed = !first && value != r.shared;
            if (first)
                r.shared = value;
            first = false;
        }
        // A grayed row starts blank, so Changed can take any text found there as typed by the
        // user.
        if (r.grayed)
            r.shared.clear();
        const QString format = minuteSheet.format(firstRow_, r.column).numberFormat;
        const sheet::Color fill = r.grayed ? GrayedFill : WhiteFill;
        grid.modifyFormat(sheet::Range::cell(gridRow, GridValueColumn), [&](sheet::CellFormat& f) {
            f.numberFormat = format;
            f.fill = {1, fill, fill};
        });
        if (r.kind == ValueRowKind::Number && !r.grayed)
            grid.setNumber(gridRow, GridValueColumn, r.shared.toDouble());
        else
            grid.setText(gridRow, GridValueColumn, r.shared);
    }
    grid.modifyFormat(sheet::Range{1, 1, grid.rowCount(), GridValueColumn}, [](sheet::CellFormat& f) {
        for (auto* border : {&f.borders.left, &f.borders.right, &f.borders.top, &f.borders.bottom})
            *border = {sheet::LineStyle::Thin, GridBorderColour};
    });
    qint32 width = 7335;
    // Both heights are worked out in twips before the conversion, which changes its arguments in
    // place. Ten rows give 255 * 10 + 40 = 2590 for the grid and 3420 for the form.
    qint32 gridHeight = GridRowTwips * grid.rowCount() + 40;
    qint32 formHeight = gridHeight + 830;
    startup::TwipsToPixels(width, gridHeight);
    // TwipsToPixels converts a width and a height together, so the second height goes in with a
    // dummy width.
    qint32 unused = 0;
    startup::TwipsToPixels(unused, formHeight);
    F1Book1->setGeometry(0, 0, width, gridHeight);
    Command1->move(width / 2 - Command1->sizeHint().width() - 8, gridHeight + 4);
    Command2->move(width / 2 + 8, gridHeight + 4);
    setFixedSize(width, formHeight);
    grid.setSelection(sheet::Range::cell(rowToSelect, GridValueColumn));
    grid.setActiveCell(rowToSelect, GridValueColumn);
    loading_ = false;
    // Called by hand once loading_ is off, because the selection made above was ignored; this
    // shows the list if the starting row needs one.
    F1Book1_SelChange();
}

void ReportValues::F1Book1_SelChange()
{
    if (loading_)
        return;
    loading_ = true;
    sheet::Sheet& grid = F1Book1->sheet();
    // Whatever cell is clicked, the selection is moved to the value column of its row, so the
    // caption column cannot become the active cell.
    const int gridRow = std::max(1, grid.selection().areas.front().row1);
    grid.setSelection(sheet::Range::cell(gridRow, GridValueColumn));
    grid.setActiveCell(gridRow, GridValueColumn);
    const auto index = std::size_t(gridRow - 1);
    if (index < rows_.size() && rows_[index].kind == ValueRowKind::List) {
        FillList(rows_[index]);
        Combo1->setGeometry(F1Book1->x() + F1Book1->width() / 3, F1Book1->y() + (gridRow - 1) * 17, 330, 20);
        Combo1->show();
        // Text that is not in the list gives -1 and selects the blank entry. As loading_ is still
        // set, this does not overwrite the cell.
        Combo1->setCurrentIndex(std::max(0, Combo1->findText(grid.text(gridRow, GridValueColumn).trimmed())));
    } else {
        Combo1->hide();
    }
    loading_ = false;
}

void ReportValues::FillList(const ValueGridRow& row)
{
    const auto& e = startup::G().Estimates;
    const auto slot = std::size_t(window_.MinuteSlot());
    Combo1->clear();
    // The blank entry comes first, so entry n stands at index n and index 0 means no choice.
    Combo1->addItem(QString());
    const auto add = [&](int n, int digits, const QString& label) {
        Combo1->addItem(
            (QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0')) + QStringLiteral(" - ") + label).trimmed());
    };
    if (row.field < startup::FirstUserColumnSlot) {
        for (int n = 1; n <= LastKindNumber; ++n) {
            const auto k = std::size_t(n);
            add(n, 2,
                row.field == SlotLocalDouble  ? e.CurrencyCodes[slot][k].text()
                : row.field == SlotSupplyKind ? e.SupplyKindNames[slot][k]
                                              : e.HoursRateNames[slot][k]);
        }
        return;
    }
    const int listSheet = e.ViewColumnDefs[slot][std::size_t(row.field)].SummarySheet;
    // A column whose SummarySheet is outside 20 to 37 gets a list with just the blank entry.
    if (listSheet < GridFirstListSheet || listSheet > GridLastListSheet)
        return;
    const sheet::Sheet& list = window_.EnvironWorkbook().sheet(listSheet);
    // Entry n is read from row n + 4, so entry 1 comes from row 5. The number is padded to three
    // digits to suit the three characters ConvertGridValue reads.
    for (int n = 1; n <= LastUserListEntry; ++n)
        add(n, 3, list.text(n + GridListFirstRowOffset, GridListTextColumn));
}

void ReportValues::Combo1_Change()
{
    if (loading_)
        return;
    sheet::Sheet& grid = F1Book1->sheet();
    grid.setText(grid.activeCell().row, GridValueColumn, Combo1->currentText().trimmed());
    F1Book1->setFocus();
}

// A grayed row counts as changed as soon as it holds text, even if that equals the value of some
// lines. An emptied number counts too, since its cell would otherwise read as 0 and look the same
// as a shared 0.
bool ReportValues::Changed(int index) const
{
    const ValueGridRow& r = rows_[std::size_t(index)];
    const sheet::Sheet& grid = F1Book1->sheet();
    const QString typed = grid.entryText(index + 1, GridValueColumn).trimmed();
    if (r.grayed)
        return !typed.isEmpty();
    if (r.kind == ValueRowKind::Number)
        return grid.number(index + 1, GridValueColumn) != r.shared.toDouble() || typed.isEmpty();
    return grid.text(index + 1, GridValueColumn) != r.shared;
}

// Converts the typed value once and stores it in the record of each selected visible line. Just
// the records are written here; the minute sheet is read for the keys, the line numbers and the
// protection.
void ReportValues::WriteRow(int index)
{
    const ValueGridRow& r = rows_[std::size_t(index)];
    const sheet::Sheet& minuteSheet = window_.MinuteBook().sheet(1);
    const RowProtectionSettings& protection = window_.MinuteSettings().Protection;
    const QVariant value = ConvertGridValue(r.field, r.kind, F1Book1->sheet().entryText(index + 1, GridValueColumn));
    dao::Recordset& table = window_.MinuteState().TableRecordset;
    for (int row = firstRow_; row <= lastRow_; ++row) {
        if (!IsValueGridLineRow(minuteSheet, row))
            continue;
        const sheet::CellFormat& format = minuteSheet.format(row, r.column);
        // A cell is passed over if it is locked or if its fill is one of the two protection
        // colours, so changing those colours also changes which lines can be written.
        if (format.locked || format.fill.foreground == protection.ProtectedCellColor ||
            format.fill.foreground == protection.LockedColumnColor)
            continue;
        const QString key = minuteSheet.text(row, TaskKeyColumn);
        // A row without a full task key ends the loop, not just this turn of it.
        if (key.size() != ValueGridTaskKeyLength)
            break;
        try {
            // The record is found by task key and line number and not by sheet position; a row
            // with no such record is skipped.
            if (table.Seek("=", {key, int(minuteSheet.number(row, LineNumberSheetColumn))}); table.NoMatch())
                continue;
            table.Edit();
            table(r.field).setValue(value);
            table.Update();
        } catch (const std::exception&) {
        }
    }
}

void ReportValues::Command1_Click()
{
    for (int i = 0; i < int(rows_.size()); ++i)
        if (Changed(i))
            WriteRow(i);
    // DialogReply is emptied before the dialog closes, so no reply of an earlier dialog is left
    // for the caller to read.
    startup::G().DialogReply.clear();
    accept();
}

} // namespace minute
