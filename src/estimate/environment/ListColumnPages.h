// The list-column sheets (20 to 37) that the global collection fills line by
// line: one row per list value of a user list column, the totals of its two
// summary fields and its optional breakdown.
#pragma once

#include "platform/dao/Dao.h"
#include "startup/ColumnDefinition.h"
#include "startup/WindowSlots.h"

#include <array>
#include <vector>

namespace sheet {
class Workbook;
}

namespace environment {

// Rows of a list-column sheet.
constexpr int ListFirstRow = 4;  // list value 0
constexpr int ListLastRow = 503; // list value 499
constexpr int ListTotalsRow = 504;
constexpr int ListDetailRow = 505; // A505: the sheet's breakdown option

class ListColumnPages {
public:
    using ColumnDefs = std::array<startup::ColumnDefinition, startup::MinuteFieldCount>;

    // The entries of the shown list columns summed on a sheet 20..37, and
    // their sheets emptied for the pass (the selling-price pass empties only
    // the columns it sums again).
    ListColumnPages(sheet::Workbook& book, const ColumnDefs& columns, int listColumnCount, bool sellingPass);

    bool empty() const { return entries_.empty(); }
    // Adds the current line of `line` (a Minute recordset), times the task's quantity.
    void AddLine(const dao::Recordset& line, double iq, bool sellingPass);

private:
    struct Entry {
        int keyField = 0;
        int sheet = 0;
        int firstField = 0;
        int secondField = 0;
        int crossColumn = 0;
        int crossValueField = 0;
    };
    void AddTo(int sheet, int row, int col, double amount);
    void AddValue(const dao::Recordset& line, int sheet, int row, int col, int field, double iq, bool sellingPass);

    sheet::Workbook& book_;
    std::vector<Entry> entries_;
};

// The Minute field of a summary field code (0 for none or a code outside 0..64).
int SummaryCodeField(int code);

// Lays out list-column sheet `number` (20 to 37; others are left alone): the column's
// caption in A1, text 4441 and the two headings in B3:D3, the list values of B4:B503
// kept (formulas as formulas), rows numbered 1 to 499, the totals in row 504 and the
// breakdown choice of A505 kept. Unless forced, a sheet whose caption, headings and
// labels are already in place is left as it is. B5:B503 stay locked when the sheet's
// character of `lockString` is not a blank.
void BuildListColumnSheet(sheet::Workbook& book, int number, const QString& caption, const QString& headingOne,
                          const QString& headingTwo, bool forced, const QString& lockString);

} // namespace environment
