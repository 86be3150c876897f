/*
 * Builds, from the kind of base and the user's right, two lists that describe the sheet in edit
 * mode: which field feeds each column, and which columns are locked. Both are worked out from the
 * base alone and keep no state, so they must be asked for again when its kind or right changes.
 */
#include "articles/ArticleRowLayout.h"

namespace articles {

namespace {

// Both ends are included: 2 to 9 adds eight columns.
void AddColumnRange(std::vector<int>& columns, int first, int last)
{
    for (int col = first; col <= last; ++col)
        columns.push_back(col);
}

} // namespace

std::vector<EditColumn> EditColumnsOf(const ArticleBase& base)
{
    // Each entry gives column, field, text or number, and format. Column and field often differ:
    // column 7 shows field 5.
    std::vector<EditColumn> columns{
        {7, 5, true, ""},     {8, 10, false, "0.000"},  {9, 6, base.directCurrencyData, ""},
        {10, 7, false, "00"}, {12, 8, false, "0.0000"}, {13, 9, false, "00"},
    };
    if (!base.codeRemiseIsExternal)
        columns.push_back({11, 11, false, "0.00"});
    const BaseKind& kind = base.kind;
    if (kind.extended) {
        columns.push_back({14, 24, false, "0.000"});
        columns.push_back({25, 25, false, "0.0000"});
        columns.push_back({26, 26, false, "0.0000"});
        columns.push_back({27, 27, true, ""});
        // Column and field numbers agree here; those from 88 on are texts.
        for (int col = FirstExtendedColumn; col <= LastExtendedColumn; ++col)
            columns.push_back({col, col, col >= 88, ""});
    } else if (kind.virtualBase) {
        columns.push_back({14, 24, false, "0.000"});
        columns.push_back({15, 25, false, "00"});
        columns.push_back({16, 26, true, ""});
    } else if (kind.forcedPrice) {
        columns.push_back({14, 24, false, "0.000"});
    } else if (kind.priceBook) {
        columns.push_back({15, 24, false, "0.000"});
        columns.push_back({16, 25, false, "0.0000"});
    }
    return columns;
}

std::vector<int> LockedColumnsOf(const ArticleBase& base)
{
    std::vector<int> columns;
    const QString& right = base.accessRight;
    if (right == QLatin1String("RO")) {
        AddColumnRange(columns, 2, 16);
        if (base.kind.extended)
            AddColumnRange(columns, 27, 99);
    } else if (right == QLatin1String("RWEP")) {
        // This right leaves columns 12, 13, 15 and 16 unlocked on a virtual base, and 10, 12 and
        // 13 among the first sixteen on others, column 1 aside.
        AddColumnRange(columns, 2, 9);
        if (base.kind.virtualBase) {
            AddColumnRange(columns, 10, 11);
            columns.push_back(14);
        } else {
            columns.push_back(11);
            AddColumnRange(columns, 14, 16);
            if (base.kind.extended)
                AddColumnRange(columns, 27, 99);
        }
    } else if (base.kind.virtualBase) {
        AddColumnRange(columns, 2, 9);
        columns.push_back(11);
    }
    return columns;
}

} // namespace articles
