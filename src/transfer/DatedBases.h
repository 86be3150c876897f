// Supplier price lists dated in their file names: "Family [MMYY].TRB". The
// copies of one family lie side by side in a database directory; the newest
// stands for the family.
#pragma once

#include <QString>

#include <optional>

namespace transfer {

// The month's name from the language table; "error" for a number outside 1..12.
QString GetLocalizedMonthName(int month);

// The stamp of a dated base name, "Name [MMYY].TRB" (any letter case, more than 10
// characters): YY 00 to 89 stands for 2000 to 2089, 90 to 99 for 1990 to 1999.
struct DatedStamp {
    int month = 0; // 1..12
    int year = 0;  // four digits
    int key() const { return year * 100 + month; }
};
// nullopt when the name is not dated or its month lies outside 1..12.
std::optional<DatedStamp> DatedNameStamp(const QString& fileName);

// The file name (without folder) of the newest copy of the family of the
// dated base `path` in its folder, among the first 11 copies listed. `defaultName` when no copy is found. On
// return `path` holds the pattern over the family's copies.
QString FindNewestDatedBase(QString& path, const QString& defaultName);

} // namespace transfer
