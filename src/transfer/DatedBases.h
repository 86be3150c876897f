// Supplier price lists dated in their file names: "Family [MMYY].TRB". The
// copies of one family lie side by side in a database directory; the newest
// stands for the family.
#pragma once

#include <QString>

namespace transfer {

// The month's name from the language table; "error" for a number outside 1..12.
QString GetLocalizedMonthName(int month);

// The file name (without folder) of the newest copy of the family of the
// dated base `path` in its folder, among the first 11 copies listed; years up
// to 80 are 20YY, later ones 19YY. `defaultName` when no copy is found. On
// return `path` holds the pattern over the family's copies.
QString FindNewestDatedBase(QString& path, const QString& defaultName);

} // namespace transfer
