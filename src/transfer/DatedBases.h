// Supplier price lists dated in their file names: "Family [MMYY].TRB". The
// copies of one family lie side by side in a database directory; the newest
// stands for the family.
#pragma once

#include <QString>

namespace transfer {

// The month's name from the language table; "error" for a number outside 1..12.
QString GetLocalizedMonthName(int month);

// The year of a two-digit stamp year: 00 to 89 are 2000 to 2089, later ones 19YY.
int DatedStampYear(int twoDigitYear);

// The file name (without folder) of the newest copy of the family of the
// dated base `path` in its folder, among the first 11 copies listed (years
// as DatedStampYear). `defaultName` when no copy is found. On
// return `path` holds the pattern over the family's copies.
QString FindNewestDatedBase(QString& path, const QString& defaultName);

} // namespace transfer
