// Small program-wide helpers: rounding, local number texts, text cleaning,
// spreadsheet column letters, path parts, dialog centring, INI reading,
// task-key depth, delimited text files, file checks and task-tree paths.
// They hold no state of their own.
#pragma once

#include "platform/ui/Ui.h"

#include <QString>
#include <QtGlobal>

#include <utility>

class QTreeWidget;

namespace startup {

using ui::WaitSeconds;

// Rounds to `decimals` decimals (at most 7) after a 1e-8 nudge away from zero,
// halves to even; a negative count rounds to tens, hundreds...
double RoundToDecimals(double value, int decimals);

// Reads the leading number of a text written with DecimalSeparator: blanks,
// tabs and line feeds are ignored, reading stops at the first other
// character; 0 when the text does not begin with a number.
double ParseLocalNumber(const QString& text);

// Reads a number the user typed, with DecimalSeparator, "," or "." before its
// decimals, its digits grouped by three as shown or not; false for anything
// else, "nan" and "inf" included.
bool ReadTypedNumber(const QString& text, double& number);
// A number written with "." whatever the user's decimal separator.
QString WithDecimalPoint(QString text);

// The text with every double quote replaced by an apostrophe.
QString ReplaceQuotesWithApostrophes(const QString& text);
// Same, on the variable itself; returns its new text.
QString ReplaceQuotesWithApostrophesInVariant(QString& text);

// Remove carriage returns (then line feeds, then double quotes). Each removal
// keeps at most 255 characters of what followed the removed one, and at most
// 501 characters of each kind are removed.
QString RemoveCarriageReturns(const QString& text);
QString RemoveLineBreaksAndQuotes(const QString& text);

// Spreadsheet column names: 1 -> "A", 27 -> "AA", 256 -> "IV"; empty outside 1..702.
QString ColumnNumberToLetters(int column);
// The column 1..256 of a name (trimmed, case-blind); 0 when unknown.
int ColumnLettersToNumber(const QString& name);

// The folder part of a path up to and including its last "/"; empty when the
// path is blank or has no "/".
QString GetFolderPart(const QString& path);
// The trimmed file-name part after the last "/"; empty when the path is blank
// or has no "/".
QString GetFileNamePart(const QString& path);
// A file dialog starts on `lastFile` when there is one, else in the estimates
// folder unless that is the temporary folder.
void StartOpenDialogAt(ui::FileDialogRequest& request, const QString& lastFile);

// Top (left) of a window centred in an area, in twips; never below 10.
qint16 GetCenteredTop(int areaTop, int areaHeight, int windowHeight);
qint16 GetCenteredLeft(int areaLeft, int areaWidth, int windowWidth);

// The value of `key` in `section` of an INI file, at most 254 characters;
// empty when the file, section or key is absent.
QString ReadIniValue(const QString& section, const QString& key, const QString& path);

// Number of used levels (0..8) of a 16-character task key; a key of another
// length is shown in two boxes and gives 0.
int GetTaskIndexDepth(const QString& key);

// The leading pairs of a 16-character task key up to its first "00": the prefix
// every key of its branch starts with.
QString TaskBranchPrefix(const QString& key);

// Turns a ";" or "|" delimited text file into a tab-separated copy in the
// temporary folder and returns its path; returns the path itself when the
// file is already tab-separated; empty on failure.
QString DetectColumnSeparator(const QString& path);

// Name (without folder) of the first file matching a path whose name part may
// hold "*" and "?" (case-blind); empty when none matches.
QString GetFirstMatchingFile(const QString& pattern);

// True when the file is in use (another holder has its lock) or cannot be read.
bool IsFileLocked(const QString& path);

// Deletes a file when present; true when a present file could not be deleted
// (after an error box unless `quiet`). A file another holder has locked is
// never deleted.
bool DeleteFileIfExists(const QString& path, bool quiet);

// Exchanges two values.
template <typename T> void SwapVariants(T& a, T& b)
{
    using std::swap;
    swap(a, b);
}

// The colour of a Windows display element (COLOR_BTNFACE = 15 ...) from the
// application palette, as 0x00BBGGRR; 0 for an unknown index.
quint32 GetSystemColor(int index);
constexpr int SystemColorButtonFace = 15;

// 1-based position of `searched` in `text`, case-sensitive; 0 when absent.
int GetTextPosition(const QString& text, const QString& searched);

// First letter of each word upper case, the rest lower case; words are
// separated by blanks, tabs, line and page breaks and NUL characters. For
// display only, never for real paths.
QString ProperCase(const QString& text);
// The same written at `out` (text.size() characters); returns the end of what it wrote.
QChar* WriteProperCase(QStringView text, QChar* out);

// "..." and the last length - 3 characters of a path longer than that, for a
// caption, its letters as on disk; "?" for a length below 4.
QString ShortenPathForCaption(const QString& path, int length);
// An estimate window's caption: its file's name without the folders, shortened
// as above.
QString EstimateCaption(const QString& path, int length);

// The first line of a text, printable characters only, at most `length`
// characters, cut back to the last whole word.
QString ShortenTextAtWord(const QString& text, int length);

// Removes every "[...]" code, then the blanks it leaves at the end; a "["
// without a "]" after it stays.
QString RemoveBracketedCodes(const QString& text);

// Path of the task tree node whose key (Qt::UserRole data of column 0) is
// `position` in digits followed by "A": the texts of the node and its
// ancestors joined by `separator`, without bracketed codes. Empty for
// positions of 20000 and above or when no node has that key.
QString GetTaskPathWithoutCodes(const QTreeWidget& tree, int position, const QString& separator);

// Value 0..255 of one or two upper-case hexadecimal digits; other characters count 0.
int HexToByte(QStringView digits);

} // namespace startup
