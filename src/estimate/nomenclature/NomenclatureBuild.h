// The nomenclature build: the minute lines of every task read by one query,
// filtered, ordered by the two sort keys, gathered into articles and key
// groups, and written into the nomenclature sheet.
#pragma once

#include "estimate/nomenclature/NomenclatureRows.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace dao {
class Database;
}

namespace nomview {

// The user's choices that shape the view.
struct BuildChoices {
    int keyOne = 0;        // 0..66; out of range: 0
    int keyTwo = 0;        // 0..67, 0 none; out of range: 0
    bool lineMode = false; // each line with its own values, no totals
    int grouping = GroupLines;
    bool showGrid = false;                // hairlines under the rows
    int displayWhat = 0;                  // line filter 0..11
    QString colour = QStringLiteral(" "); // highlighter letter the lines carry, blank: any
    QString branch;                       // task key of the branch shown; empty or the root: the whole estimate
    bool withHatMinute = false;
};

struct NomenclatureQuery {
    QString sql; // the lines
    QVariantList parameters;
    std::vector<int> fields;     // the field slot of each column of `sql` the rows read, from the first
    std::vector<int> keyColumns; // the columns of `sql` the lines are ordered by
};

// The query of `choices` over table Minute of the estimate of `slot`, whose
// sheet columns `map` lays out, and the order of its lines; every value it
// compares is a bound parameter.
NomenclatureQuery BuildNomenclatureQuery(const BuildChoices& choices, int slot, const minute::ColumnMap& map);

// The task key prefix of a branch: the key before its first "00" pair; the whole
// key without one; empty for the whole estimate.
QString BranchPrefix(const QString& branch);

// The key-one value of `line`, as its group shows it; null
// when the field is null.
QVariant KeyValueOfLine(const LineValues& line, int keyOne, const RowContext& context);

struct BuildOutcome {
    bool stopped = false;     // a stop was asked: the rows written so far stay
    int lastRow = 0;          // the last row of the view
    int lineRows = 0;         // line rows written
    bool taskMissing = false; // a line's task was not found
};

// Writes the view into `sheet` (cleared first). `goOn` is asked once the lines
// are counted and after every line, with the line rows written and the lines
// selected; false stops the build.
BuildOutcome BuildNomenclatureRows(const dao::Database& db, sheet::Sheet& sheet, const BuildChoices& choices,
                                   const RowContext& context, const std::function<bool(int, int)>& goOn);

} // namespace nomview
