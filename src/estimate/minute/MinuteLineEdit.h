// The line commands of the minute that delete lines and fill a column down.
#pragma once

#include "estimate/minute/MinuteLineRecalc.h"
#include "platform/dao/Dao.h"

#include <QString>

namespace minute {

struct DeletedMinuteLines {
    int Count = 0;             // lines deleted
    MinuteTotalsOfTask Totals; // what they held
};

// Deletes up to `count` lines of `taskIndex` from line `first` on (cut at the
// minute's last line), closes the gap and adds an empty line 1 when none is
// left. The minute totals drop by the returned sums.
DeletedMinuteLines DeleteMinuteLines(const dao::Database& estimate, const QString& taskIndex, int first, int count);

// What filling down a column does to its field.
enum class FillDownKind {
    Refused,     // computed, internal or the source base: nothing is filled
    Text,        // filled as it stands
    Recalculated // filled, then the minute is recalculated
};
FillDownKind FillDownKindOf(int slot);

// Flags that keep a line from taking a filled value.
struct FillDownLocks {
    bool GroupChangeIsLocked = false;
    bool PriceColumn = false; // the column shows PricePerUnit, PriceOff or TimePerUnit
};

struct FillDownResult {
    int Filled = 0;
    bool Skipped = false;             // a locked line kept its value
    bool WorkbookLineSkipped = false; // one of them is driven by a calculation workbook
};

// Copies field `slot` of line `line` into the up to `count` lines that follow
// it in the minute of `taskIndex`; locked lines keep their value but count.
FillDownResult FillMinuteColumnDown(const dao::Database& estimate, const QString& taskIndex, int line, int slot,
                                    int count, const FillDownLocks& locks);

} // namespace minute
