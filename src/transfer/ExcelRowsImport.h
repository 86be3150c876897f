// Whole rows of an import sheet made into lines of the open minute, or of the
// tasks a task-label column names, each field filled from the column whose
// mapping-row label names it; a panel lets the user stop between rows.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace sheet {
class Sheet;
struct Selection;
} // namespace sheet

namespace transfer {

// The minute the rows go into; the estimate window implements it.
class ExcelRowsMinute {
public:
    virtual ~ExcelRowsMinute() = default;
    virtual dao::Database RowsEstimate() = 0;
    // The window's slot: its column definitions tell the locked and the user columns.
    virtual int RowsWindowSlot() const = 0;
    virtual QString RowsOpenTask() const = 0;
    virtual int RowsCurrentLine() const = 0;
    // The greatest line number of the minute of `key`.
    virtual int RowsLastLine(const QString& key) = 0;
    // Opens room for `count` lines before `line` of the minute of `key`, moving the lines from there down.
    virtual void RowsOpenLines(const QString& key, int line, int count) = 0;
    // Writes lines from `firstLine` of the minute of `key`, one per entry of `rows`: each an empty
    // line whose `fields` take the entry's values (an empty entry leaves it empty).
    virtual void RowsWriteLines(const QString& key, int firstLine, const QStringList& fields,
                                const std::vector<QVariantList>& rows) = 0;
    // Lines `first` to `last` of the minute of `key`, just written, looked up by the base
    // prefixes their marked texts carry.
    virtual void RowsLookUpLines(const QString& key, int first, int last) = 0;
    // Closes the open minute and opens the one of `key`.
    virtual void RowsOpenTaskMinute(const QString& key) = 0;
    // The fields Quantity, PricePerUnit, TimePerUnit and FreeDouble2 are written to (0: their own).
    virtual std::vector<int> RowsSubstitutionSlots() const = 0;
    // The run is over: the minute recalculated and marked changed; `failed`: everything it
    // wrote is taken back.
    virtual void RowsImportEnded(bool failed) = 0;
};

// The labels of the mapping row, in the field list's order: the fixed fields, the task
// label, then one "[caption] - " entry per user column shown without formula in `windowSlot`.
QStringList RowsImportLabels(int windowSlot);
// The labels a new mapping row starts with, columns 1 to 16.
QStringList DefaultRowsMapping();

struct RowRange {
    int first = 0;
    int last = 0;
};

// "$A$2:$IV$4,$A$8:$IV$8": the ranges up to the first part that is no whole-row range.
std::vector<RowRange> ParseRowRanges(const QString& selection);
// The selection's areas written as whole-row ranges, as ParseRowRanges reads them.
QString WholeRowsSelectionText(const sheet::Selection& selection);

// Inserts the rows of `selection` of `importSheet` (row 1 its mapping row) into the minute;
// true when it refused (nothing usable, too many lines), after its own message.
bool InsertExcelRowsIntoMinute(const QString& selection, sheet::Sheet& importSheet, ExcelRowsMinute& minute);

} // namespace transfer
