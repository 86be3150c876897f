#include "estimate/environment/ListColumnPages.h"

#include "estimate/environment/GlobalCollection.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/LanguageTable.h"

#include <algorithm>
#include <cmath>

namespace environment {

namespace {

constexpr int SellingPriceField = 28;
constexpr int LastUserColumn = FirstUserColumn + UserColumnCount - 1;
constexpr int FirstBreakdownCol = 5;
constexpr int LabourBreakdownCol = 105;
constexpr int LastBreakdownCol = 204;
constexpr int CrossValueCount = 200;

// Layout of a list-column sheet: title rows, widths (twips) and texts.
constexpr int ListHeadingRow = 3;
constexpr int ListValueCol = 2;
constexpr int ListTotalsLabelText = 6328;
constexpr int ListValueHeadingText = 4441;
constexpr std::array<int, 4> ListColumnWidths{2000, 16000, 4000, 4000};
// Rows of the labour and supply pages copied as the heading and totals rows.
constexpr int PageHeadingLastRow = 4;

bool ListColumnQualifies(const startup::ColumnDefinition& def)
{
    return def.PositionOfField > 0 && def.ListBox && def.SummarySheet >= FirstFreeSheet &&
           def.SummarySheet <= SheetCount;
}

bool IsUserColumnField(int field)
{
    return field >= FirstUserColumn && field <= LastUserColumn;
}

// A value field the breakdown may read: a cost field or a user number column.
bool IsSummableField(int field)
{
    return field == 10 || field == 15 || field == 17 || field == SellingPriceField || IsUserColumnField(field);
}

} // namespace

int SummaryCodeField(int code)
{
    switch (code) {
    case 1: return 10;
    case 2: return 15;
    case 3: return 17;
    case 4: return SellingPriceField;
    default: return code >= 5 && code <= 64 ? code + 31 : 0;
    }
}

ListColumnPages::ListColumnPages(sheet::Workbook& book, const ColumnDefs& columns, int listColumnCount,
                                 bool sellingPass)
    : book_(book)
{
    for (int c = FirstUserColumn; c <= LastUserColumn && entries_.size() < std::size_t(UserColumnCount); ++c) {
        const startup::ColumnDefinition& def = columns[std::size_t(c)];
        if (!ListColumnQualifies(def) || def.SummarySheet > book.sheetCount())
            continue;
        sheet::Sheet& page = book.sheet(def.SummarySheet);
        Entry entry{c, def.SummarySheet, SummaryCodeField(def.SummaryDataOne), SummaryCodeField(def.SummaryDataTwo)};
        const int detail = int(std::lround(page.number(ListDetailRow, 1)));
        if (detail > 1 && detail <= listColumnCount) {
            int count = 1;
            for (int other = FirstUserColumn; other <= LastUserColumn; ++other) {
                const startup::ColumnDefinition& o = columns[std::size_t(other)];
                if (!o.ListBox || o.SummarySheet == def.SummarySheet)
                    continue;
                if (++count == detail) {
                    entry.crossColumn = other;
                    entry.crossValueField = SummaryCodeField(o.SummaryDataOne);
                    break;
                }
            }
        }
        if (!sellingPass) {
            const int lastCol = page.number(ListDetailRow, 1) > 0 ? LastBreakdownCol : 4;
            page.clear({ListFirstRow, 3, ListLastRow, lastCol});
            page.setFormula(ListTotalsRow, 3, QStringLiteral("SUM(C4:C503)"));
            page.setFormula(ListTotalsRow, 4, QStringLiteral("SUM(D4:D503)"));
        } else {
            if (def.SummaryDataOne > 3)
                page.clear({ListFirstRow, 3, ListLastRow, 3});
            if (def.SummaryDataTwo > 3)
                page.clear({ListFirstRow, 4, ListLastRow, 4});
        }
        entries_.push_back(entry);
    }
}

void ListColumnPages::AddTo(int sheet, int row, int col, double amount)
{
    sheet::Sheet& page = book_.sheet(sheet);
    page.setNumber(row, col, page.number(row, col) + amount);
}

void ListColumnPages::AddValue(const dao::Recordset& line, int sheet, int row, int col, int field, double iq,
                               bool sellingPass)
{
    if (field == 0)
        return;
    if (sellingPass) {
        if (field != SellingPriceField && !IsUserColumnField(field))
            return;
    } else if (field == SellingPriceField) {
        // The selling prices are not known yet: the selling-price pass sums them.
        book_.sheet(sheet).setFormula(row, col, QStringLiteral("NA()"));
        return;
    }
    const QVariant value = line(field).Value();
    if (!value.isNull())
        AddTo(sheet, row, col, iq * value.toDouble());
}

void ListColumnPages::AddLine(const dao::Recordset& line, double iq, bool sellingPass)
{
    const auto number = [&](int field, bool& isNull) {
        const QVariant v = line(field).Value();
        isNull = v.isNull();
        return v.toDouble();
    };
    for (const Entry& e : entries_) {
        bool isNull = false;
        const double key = number(e.keyField, isNull);
        const int row = ListFirstRow + (isNull ? 0 : std::clamp(int(std::lround(key)), 0, ListLastRow - ListFirstRow));
        if (!sellingPass) {
            const double detail = book_.sheet(e.sheet).number(ListDetailRow, 1);
            if (std::lround(detail) == 1) {
                bool kindNull = false;
                const int k = int(std::lround(number(7, kindNull)));
                if (!kindNull && k >= 0 && k < startup::KindCount)
                    AddTo(e.sheet, row, FirstBreakdownCol + k, iq * number(10, kindNull));
                const int t = int(std::lround(number(13, kindNull)));
                if (!kindNull && t >= 0 && t < startup::KindCount)
                    AddTo(e.sheet, row, LabourBreakdownCol + t, iq * number(15, kindNull));
            } else if (detail > 1 && IsUserColumnField(e.crossColumn) && IsSummableField(e.crossValueField)) {
                bool crossNull = false, valueNull = false;
                const int v = int(std::lround(number(e.crossColumn, crossNull)));
                const double amount = number(e.crossValueField, valueNull);
                if (!crossNull && !valueNull && v >= 0 && v < CrossValueCount)
                    AddTo(e.sheet, row, FirstBreakdownCol + v, iq * amount);
            }
        }
        AddValue(line, e.sheet, row, 3, e.firstField, iq, sellingPass);
        AddValue(line, e.sheet, row, 4, e.secondField, iq, sellingPass);
    }
}

void BuildListColumnSheet(sheet::Workbook& book, int number, const QString& caption, const QString& headingOne,
                          const QString& headingTwo, bool forced, const QString& lockString)
{
    if (number < FirstFreeSheet || number > SheetCount || number > book.sheetCount())
        return;
    sheet::Sheet& page = book.sheet(number);
    const bool current = page.text(ListTotalsRow, ListValueCol) == startup::Text(ListTotalsLabelText) &&
                         page.text(ListHeadingRow, ListValueCol) == startup::Text(ListValueHeadingText) &&
                         page.text(1, 1) == caption && page.text(ListHeadingRow, 3) == headingOne &&
                         page.text(ListHeadingRow, 4) == headingTwo;
    if (current && !forced)
        return;
    std::vector<std::pair<QString, sheet::Value>> values; // formula, value
    for (int row = ListFirstRow; row <= ListLastRow; ++row)
        values.emplace_back(page.formula(row, ListValueCol), page.value(row, ListValueCol));
    const double choice = page.number(ListDetailRow, 1);
    const bool wasProtected = page.isProtected();
    page.setProtected(false);
    page.clear(sheet::Range::wholeSheet());
    page.setFrozen(ListHeadingRow, 0);
    sheet::PasteRange(page, sheet::CopyRange(book.sheet(LabourSheet), {1, 1, PageHeadingLastRow, 4}), 1, 1);
    sheet::PasteRange(page, sheet::CopyRange(book.sheet(SupplySheet), {TotalsRow, 1, TotalsRow, 4}), ListTotalsRow, 1);
    for (int row = ListFirstRow; row <= ListLastRow; ++row) {
        const auto& [formula, value] = values[std::size_t(row - ListFirstRow)];
        if (!formula.trimmed().isEmpty())
            page.setFormula(row, ListValueCol, formula);
        else if (!value.isEmpty())
            page.setValue(row, ListValueCol, value);
    }
    page.modifyFormat({1, 1, ListTotalsRow, 4}, [](sheet::CellFormat& f) { f.locked = true; });
    page.modifyFormat({ListFirstRow, 3, ListTotalsRow, 4}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Right;
        f.alignment.vertical = sheet::VAlign::Top;
        f.numberFormat = QStringLiteral("#,##0.00");
    });
    const QChar lock = lockString.size() >= number ? lockString.at(number - 1) : QLatin1Char(' ');
    page.modifyFormat({ListFirstRow + 1, ListValueCol, ListLastRow, ListValueCol}, [&](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = LightOrange;
        f.locked = lock != QLatin1Char(' ');
        f.alignment.horizontal = sheet::HAlign::Left;
        f.alignment.vertical = sheet::VAlign::Top;
        f.alignment.wrap = true;
    });
    page.modifyFormat({ListFirstRow, 1, ListTotalsRow, 1}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Top;
        f.numberFormat = QStringLiteral("000");
    });
    for (int col = 1; col <= int(ListColumnWidths.size()); ++col)
        page.setColWidth(col, col, ListColumnWidths[std::size_t(col - 1)]);
    page.setText(ListHeadingRow, ListValueCol, startup::Text(ListValueHeadingText));
    page.setText(1, 1, caption);
    page.setText(ListHeadingRow, 3, headingOne);
    page.setText(ListHeadingRow, 4, headingTwo);
    page.setText(2, 1, QString());
    page.setRowHidden(1, ListTotalsRow, false);
    for (int row = ListFirstRow + 1; row <= ListLastRow; ++row)
        page.setNumber(row, 1, row - ListFirstRow);
    page.setText(ListTotalsRow, 1, QString());
    page.setText(ListTotalsRow, ListValueCol, startup::Text(ListTotalsLabelText));
    page.setFormula(ListTotalsRow, 3, QStringLiteral("SUM(C4:C503)"));
    page.setFormula(ListTotalsRow, 4, QStringLiteral("SUM(D4:D503)"));
    page.setNumber(ListDetailRow, 1, choice);
    page.setRowCount(ListTotalsRow);
    page.setSelection(sheet::Range::cell(ListFirstRow, 1));
    page.setTopLeft(1, 1);
    page.setProtected(wasProtected);
}

} // namespace environment
