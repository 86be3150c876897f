// What the estimate's document generation does to a document, by operation.
// The .docx model carries it out on the work file; tests record it.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace word {

struct HeadingFont;

// One cell of a minute-line table.
struct TableCell {
    QString text;
    int alignment = -1; // 0 left, 1 centre, 2 right; -1 the document's own
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool red = false;
};

// One row: a cell per column (three, or five with the selling prices), or one merged
// cell holding a document inserted from `insertFile` (or, when there is none or it
// cannot be read, the first cell).
struct TableRow {
    std::array<TableCell, 5> cells;
    bool merged = false;
    QString insertFile;
};

// The table under a task's heading. Tables already between that heading and
// `nextBookmark` (the end of the text when empty) are replaced: the new one
// takes the place of the last of them, else comes right after the heading,
// followed by an empty paragraph in the style "TM " and the level.
struct TaskTable {
    QString bookmark;
    QString nextBookmark;
    int level = 1; // the heading's level, 1 to 7
    std::vector<TableRow> rows;
    QString textStyle;   // the name of the paragraph style of the table's text
    bool priced = false; // five columns: description, unit, quantity, unit and total selling prices
};

struct Heading {
    QString bookmark;
    QString text;
    int level = 1; // 1 to 7
};

class WordAutomation {
public:
    virtual ~WordAutomation() = default;

    virtual bool HasBookmark(const QString& name) = 0;
    // The names of every bookmark, in document order.
    virtual QStringList BookmarkNames() = 0;
    // Writes the task headings in their order. A heading whose bookmark is in the document
    // is rewritten in place; another is placed before the next heading of the list whose
    // bookmark is, else at the end of the text (before the paragraph of the bookmark
    // "bottom" when there is one). With `removeStale`, the paragraphs of the other task
    // bookmarks of the document ("T" and a number) go, with the tables right under them.
    virtual void WriteHeadings(const std::vector<Heading>& headings, bool removeStale) = 0;
    // The tables under their headings, in document order, one pass.
    virtual void WriteTables(const std::vector<TaskTable>& tables) = 0;
    // Removes what lies between the start and the end of a bookmark in its paragraph;
    // false when there was nothing.
    virtual bool EmptyBookmark(const QString& name) = 0;
    // A table of contents field and a page break after the paragraph of the bookmark.
    virtual void InsertTableOfContentsAt(const QString& name) = 0;
    // Every table of contents marked for update when the document is next opened;
    // false when there is none.
    virtual bool UpdateTablesOfContents() = 0;
    // The run fonts of the heading style of `level` (1-7), the style added when missing.
    virtual void SetHeadingFont(int level, const HeadingFont& font) = 0;
};

} // namespace word
