// The row format string of a task (WPRDataMemo): the texts, alignment and
// fonts of its description rows on the bordereau, kept in 128-character pieces.
#pragma once

#include "platform/dao/Dao.h"
#include "platform/sheet/CellFormat.h"

#include <QString>
#include <QStringMatcher>

namespace sheet {
class Sheet;
}

namespace tasks {

inline const QString RowFormatSeparator = QStringLiteral("|~|");
inline const QString DefaultRowFormatString =
    QStringLiteral("1|~| |~| 2|~|-1|~| 3|~| 0|~|Arial|~| 200|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~| ");
constexpr int RowFormatPiece = 128;
constexpr int RowFormatCompactionLimit = 16383;

// The default row format string with `text` as the text of its one row.
QString OneRowFormatString(const QString& text);

// Writes `text` (the default string when blank) into the memo field of the
// current record of `records`, which the caller has in add or edit mode and
// saves: 128-character pieces, the last one filled with blanks. Errors ignored.
void StoreRowFormatString(dao::Recordset& records, const QString& text);

// The stored string of the current record: the pieces up to the first piece of
// 128 blanks; empty when the field is empty. A stored value over 16,383
// characters is compacted in place (`compacted` tells). Errors ignored.
QString ReadRowFormatString(dao::Recordset& records, bool* compacted = nullptr);

// Applies a row format string to column B (and column A of the rows after the
// first) of the bordereau from `row` on, and advances `row` past its rows.
// A string holding `optionHeading` (text 5139, any case) counts as the default.
void ApplyRowFormatString(sheet::Sheet& bordereau, int& row, QString formatString, const QString& optionHeading);

// ApplyRowFormatString for the rows of many tasks: the option heading is matched
// through one case-blind matcher, and a row whose values (alignment and font)
// are written as those of the last row read, over the same format, takes the
// format they gave without reading them again.
class RowFormatWriter {
public:
    explicit RowFormatWriter(const QString& optionHeading);
    void apply(sheet::Sheet& bordereau, int& row, QString formatString);

private:
    QStringMatcher optionHeading_;
    QString lastValues_; // empty: none read yet
    sheet::CellFormat lastFrom_;
    sheet::CellFormat lastTo_;
};

// The row format string of the bordereau rows first..last (column B: text,
// alignment and font; column A of the rows after the first), and in
// `description` their trimmed texts, each followed by CR LF, while it is
// shorter than 240 characters. Another sheet gives its own two columns.
QString RecordRowFormatString(const sheet::Sheet& bordereau, int first, int last, QString* description,
                              int textColumn = 2, int extraColumn = 1);

// Stores a description in WPRThirdLines of the current record of `task`
// (tabs and backspaces as blanks, at most 110 characters, shortened by 10 at
// a time down to 40 when the field is narrower) and writes the label with its
// first words into the header line of the task's minute. Errors ignored.
void WriteTaskDescription(dao::Recordset& task, const dao::Database& database, QString text);

// A number written with its sign position: " 2", "-1".
QString SignedNumber(qint64 number);

} // namespace tasks
