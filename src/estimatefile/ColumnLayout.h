// Storage of an estimate's column layouts: MinColsDefinition (the 96 column
// definitions of the minute view, rows 0..95, and of the nomenclature view,
// rows 100..195) and MinColsAttribs (the ten kind columns of the minute).
#pragma once

#include "platform/dao/Dao.h"
#include "startup/ColumnDefinition.h"

#include <array>

namespace estimatefile {

using ColumnDefinitions = std::array<startup::ColumnDefinition, startup::ColumnDefinitionCount>;

// True when one column of the set at `offset` (0 the minute, 100 the
// nomenclature) shows: a place among the shown columns and a width. A set that
// shows none (the Description column is never removed from a layout) is a
// broken one.
bool ShowsAColumn(const ColumnDefinitions& defs, int offset);

// Which column sets were found incomplete: the caller gives them the defaults.
struct ColumnDefaultMarks {
    bool minuteDefaults = false;
    bool nomenclatureDefaults = false;
};

// Reads the stored layouts of the open estimate into the column arrays of
// `slot`. A missing row (or a table that cannot be read) marks its set for
// the defaults, as does a set in which no column shows. Without
// `afterColWidthZero` ("EstimateAfterColWidthZero"), a column stored with
// width 0 loads with HAlign 6.
void LoadStoredColumnDefinitions(const dao::Database& database, int slot, bool afterColWidthZero,
                                 ColumnDefaultMarks& marks);

// Writes the kind columns and the column definitions of `slot` into the open
// estimate, creating the tables when missing and bringing an older
// MinColsDefinition up to the current fields. Values cut to their field are
// cut in the slot's arrays too. Nothing is reported; a failing row is written
// as a new one and the rest goes on.
void SaveColumnLayouts(const dao::Database& database, int slot);

} // namespace estimatefile
