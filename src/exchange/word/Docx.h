// The estimate's text document as a .docx package: its parts read into
// memory, the main document and the styles edited as XML trees, the package
// written back whole. Headings are body paragraphs in a heading style, each
// covered by a bookmark of its own.
#pragma once

#include "exchange/word/XmlTree.h"
#include "platform/zip/Members.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace word {

// The fonts of one heading style.
struct HeadingFont {
    int points = 0;
    bool bold = false;
    QString underline;      // "single", "thick"...
    QString color;          // RRGGBB
    QString underlineColor; // RRGGBB
};

class Docx {
public:
    // The package at `path`; none, with `error` set, when it is no readable document.
    static std::optional<Docx> Load(const QString& path, QString& error);
    // Writes the package at `path` (replaced once complete); false with `error` set.
    bool Save(const QString& path, QString& error) const;

    bool HasBookmark(const QString& name);
    // The names of every bookmark, in document order.
    QStringList BookmarkNames();
    // The text of the body paragraph that holds the bookmark; empty when none.
    QString ParagraphTextOf(const QString& bookmark);
    // The heading level of the body paragraph that holds the bookmark; 0 when none.
    int HeadingLevelOf(const QString& bookmark);

    // Writes the task headings in their order. A heading whose bookmark is in the document
    // is rewritten in place; another is placed before the next heading of the list whose
    // bookmark is, else at the end of the text (before the paragraph of the bookmark
    // "bottom" when there is one). With `removeStale`, the paragraphs of the other task
    // bookmarks of the document ("T" and a number) go. One pass over the body.
    struct Heading {
        QString bookmark;
        QString text;
        int level = 1; // 1 to 7
    };
    void WriteHeadings(const std::vector<Heading>& headings, bool removeStale);

    // Removes what lies between the start and the end of a bookmark in its paragraph;
    // false when there was nothing.
    bool EmptyBookmark(const QString& name);
    // A table of contents field and a page break after the paragraph of the bookmark.
    void InsertTableOfContentsAt(const QString& name);
    // The document holds a table of contents field.
    bool HasTableOfContents();

    // The run fonts of the heading style of `level` (1-7), the style added when missing.
    void SetHeadingFont(int level, const HeadingFont& font);
    // The run fonts of that heading style as stored; none when the style is missing.
    std::optional<HeadingFont> HeadingFontOf(int level);

private:
    XmlNode& Body();
    // The index in the body of the paragraph that holds the bookmark; -1 when none.
    int BodyIndexOf(const QString& bookmark);
    // Each body child's index by the bookmarks it holds, upper case.
    QHash<QString, int> BodyIndexByBookmark();
    // Where new headings go by default.
    int EndOfTextIndex();
    // The style id of the heading of `level`, the style added when missing.
    QString HeadingStyleId(int level);
    XmlNode* HeadingStyle(int level);
    XmlNode HeadingParagraph(const QString& bookmark, const QString& text, int level);
    int NextBookmarkId();
    int nextBookmarkId_ = -1;
    bool stylesEdited_ = false; // the styles part is written back only when edited

    QList<zip::Member> members_;
    XmlPart document_;
    XmlPart styles_;
};

} // namespace word
