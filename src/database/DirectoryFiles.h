// Files of the numbered database directories: paths kept inside their
// directory, the write test, dated supplier copies, month names, last-use
// files, the clean-up of side files whose base is gone, and the running of the
// data-file windows' sub-dialogs.
#pragma once

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace database {

// DatabaseDirectories(n) with its trailing separator; empty outside 1..10.
QString DirectoryPath(int n);
// The directory number in two digits ("03").
QString TwoDigits(int n);

// The path of `fileName` in `folder`, or nothing when the name is not a plain
// file name (empty, "." or "..", or holding a separator) or would lead outside
// the folder.
std::optional<QString> PathInDirectory(const QString& folder, const QString& fileName);

// Creates `name` in `folder`, writes one line to it and deletes it again.
bool DirectoryWriteTest(const QString& folder, const QString& name);

// A dated supplier copy "Base [MMYY].EXT": the base name (trimmed), the month
// and year read from the brackets (DatedYear). Nothing when the name is not of
// that shape or MM or YY are not numbers.
//
// A two-digit year below 90 is 20YY, else 19YY: "[0350]" is March 2050.
constexpr int DatedYear(int twoDigitYear)
{
    return twoDigitYear < 90 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}
struct DatedName {
    QString baseName;
    int month = 0;
    int year = 0;
};
std::optional<DatedName> ReadDatedName(const QString& fileName);

// The month name of the language table for 1..12, "error" for any other.
QString GetLocalizedMonthName(int month);

// The last-use file of a base: in the user settings folder, the two-digit
// directory number, " - ", the file name without its last four characters and ".tim".
QString LastUseFilePath(int directory, const QString& fileName);

// Deletes the side files of `kind` ("stg", "sts" or "tim", any case) in the
// user settings folder whose base (article .TRB, group .GRP or virtual .VDB,
// names compared case-blind) no longer exists in its database directory:
// "Base - 03.sts" and "03 - Base.tim" belong to Base in directory 3. A name
// whose directory number cannot be read is deleted; the files of a directory
// that is not reachable are kept; nothing is reported.
void RemoveOrphanBaseFiles(const QString& kind);

// Centres the window on the screen at the size it will show at, no larger than the screen.
void CenterOnScreen(QWidget& window);

// Shows `dialog` modally through the hand-over's RunModal, else exec().
void RunModal(QDialog& dialog);

} // namespace database
