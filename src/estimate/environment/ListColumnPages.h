// The list-column sheets (20 to 37) that the global collection fills line by
// line: one row per list value of a user list column, the totals of its two
// summary fields and its optional breakdown.
#pragma once

#include "platform/dao/Dao.h"
#include "startup/ColumnDefinition.h"
#include "startup/WindowSlots.h"

#include <QStringList>

#include <array>
#include <vector>

namespace sheet {
class Workbook;
}

namespace environment {

class EnvironmentWindow;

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

// The user column (36 to 95) whose values break down list-column sheet `page` for
// breakdown choice `choice` (2 and more): the (choice - 1)-th list column summed
// on another sheet; 0 when there is none.
int BreakdownListColumn(const ListColumnPages::ColumnDefs& columns, int page, int choice);

// Lays out list-column sheet `number` (20 to 37; others are left alone): the column's
// caption in A1, text 4441 and the two headings in B3:D3, the list values of B4:B503
// kept (formulas as formulas), rows numbered 1 to 499, the totals in row 504 and the
// breakdown choice of A505 kept. A choice from 1 to `listColumnCount` lays out the
// breakdown columns E to GV (1: by supply and labour kind; more: by the values of
// `BreakdownListColumn`). Unless forced, a sheet whose caption, headings and labels
// are already in place is left as it is. B5:B503 stay locked when the sheet's
// character of `lockString` is not a blank. True when the sheet was laid out: its
// totals wait for the next collection.
bool BuildListColumnSheet(sheet::Workbook& book, int number, const QString& caption, const QString& headingOne,
                          const QString& headingTwo, bool forced, const QString& lockString,
                          const ListColumnPages::ColumnDefs& columns, int listColumnCount);

// The shown list column (36 to 95) summed on sheet `page`; 0 when the sheet is no list-column sheet.
int ListColumnOfSheet(const ListColumnPages::ColumnDefs& columns, int page);
// Whether sheet `page` sums one of the user columns 36 to 95, a list column or not.
bool IsUserColumnSummarySheet(const ListColumnPages::ColumnDefs& columns, int page);

// The breakdown choices of list-column sheet `page`, as Combo2 offers them: none
// (text 8296), by kinds (8297), then one per other list column: text 8298, the name
// of its sheet and, in brackets, what its sheet sums first.
QStringList BreakdownChoices(const sheet::Workbook& book, const ListColumnPages::ColumnDefs& columns, int page);

// Combo2's choice for the window's current list-column sheet: stored in A505; a new
// choice clears the kinds-breakdown option, marks the estimate modified, lays the
// sheet out again and asks for a refresh. True when the choice changed.
bool ChooseListBreakdown(EnvironmentWindow& window, int choice);

// The list-column sheets of a rebuild of the environment: with `kindsBreakdown` every
// sheet first takes the kinds breakdown, then each shown list column's sheet is laid
// out when it is not current. True when a sheet was laid out.
bool BuildListColumnSheets(sheet::Workbook& book, const ListColumnPages::ColumnDefs& columns, int listColumnCount,
                           bool kindsBreakdown, const QString& lockString);

} // namespace environment
