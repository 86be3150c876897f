#include "estimate/environment/ListColumnPages.h"

#include "estimate/environment/GlobalCollection.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/Workbook.h"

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

} // namespace environment
