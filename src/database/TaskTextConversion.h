// The conversion of task texts kept in the older word processor's rich text
// into task text records: lines, each with its alignment and font.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace database {

// One line of a task text record.
struct TaskTextLine {
    QString text;
    int alignment = 0; // left 2, centre 3, right 4, justified 6, else 0
    QString fontName;
    int fontSize = 200; // twentieths of a point
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// The lines of a text as (start, end) positions counted from 0, end past the
// line's last character: a line ends after its line feed, and a line reaching
// 255 characters is cut after its last blank among the 101 characters before,
// else just before them (its last character starts the next line again).
std::vector<std::pair<int, int>> CutTaskText(const QString& text);

// The record of `lines`: their count, then 14 items per line, each item
// followed by "|~|"; numbers and switches with a leading blank when not negative.
QString TaskTextRecord(const std::vector<TaskTextLine>& lines);

// The lines of a stored task text: a rich text read as HTML (`html`, converted
// by the office program) with each line's alignment and font, else the plain
// text of the stored value with `defaultFont`. Trailing empty lines are dropped,
// keeping one.
std::vector<TaskTextLine> TaskTextLines(const QString& stored, const QString& html, const QString& defaultFont);

// The plain text of a rich text: its groups of fonts, colours and styles
// skipped, paragraphs as line feeds, escaped characters read (code page 1252).
QString PlainTextOfRichText(const QString& rich);

// The record a task text stored as `stored` takes, as the conversion step
// writes it (the stored value trimmed, padded with blanks to whole pieces of
// 128 characters); none when it is a rich text, which needs the office program.
std::optional<QString> PlainTaskTextRecord(const QString& stored);

// The conversion step of the version upgrade for files up to 425.
void ConvertTaskTexts(const QString& path, bool& failed, bool& copyMade);

} // namespace database
