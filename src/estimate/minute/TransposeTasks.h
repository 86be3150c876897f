// The lowest tasks turned into groups of minute lines: a leaf task whose parent
// chapter holds only leaves becomes a group of the chapter's minute and is
// deleted; any other leaf keeps its task, its own minute made one group under
// a heading line that carries the task's wording, quantity and price.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <vector>

namespace minute {

// A task row of the estimate sheet as the transposition reads it.
struct TransposedTaskRow {
    QString key;
    QString item; // the item number
    QString label;
    QString unit;
    double quantity = 0;
    double unitPrice = 0; // the unit selling price
};

// Lines of one minute stay below this number.
inline constexpr int TransposedLineLimit = 9999;

// Transposes the leaves of `rows` (the estimate sheet's task rows, in screen order)
// in one transaction of `workspace`; `perUnitField` is the quantity-per-unit
// column's field (empty when there is none). False, after its message and with
// nothing changed, when a chapter's minute would pass TransposedLineLimit lines or
// the estimate refused a write.
bool TransposeLeafTasks(const dao::Database& db, dao::Workspace workspace, const std::vector<TransposedTaskRow>& rows,
                        const QString& perUnitField);

} // namespace minute
