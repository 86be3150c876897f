// Print groups of minute lines: the lines a printout keeps together, marked at
// FreeField position 3 ("F" the group's first line, "G" the further ones); and
// the quantities of selected lines scaled together.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <vector>

namespace minute {

// Lines first..last of `key` become one print group (first "F", the others
// "G"), or leave their group (blank); a "G" line right after separated lines
// then heads what is left of its group. EncodingFreeTextField is emptied on
// each line marked.
void SetPrintGrouping(const dao::Database& estimate, const QString& key, int first, int last, bool group);

// The quantities per unit (user field `perUnitField`) of a print group of
// lines first..last: 0 for its first line, each other line's quantity over the
// first line's quantity rounded to a whole number (`heading`, not 0).
void SetPrintGroupQuantitiesPerUnit(const dao::Database& estimate, const QString& key, int first, int last,
                                    int perUnitField, double heading);

// Multiplies the quantities of `lines` of `key` by `factor` (kept within
// -999999999999 .. 9999999999999); with `divisor` not 0, the quantity per unit
// (user field `perUnitField`) becomes the new quantity over it.
void ScaleMinuteQuantities(const dao::Database& estimate, const QString& key, const std::vector<int>& lines,
                           double factor, int perUnitField, double divisor);

} // namespace minute
