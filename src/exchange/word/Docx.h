// The estimate's text document as a .docx package: its parts read into
// memory, the main document and the styles edited as XML trees, the package
// written back whole. Headings are body paragraphs in a heading style, each
// covered by a bookmark of its own.
#pragma once

#include "exchange/word/WordAutomation.h"
#include "exchange/word/XmlTree.h"
#include "platform/zip/Members.h"

#include <QHash>
#include <QList>
#include <QSet>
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

class Docx : public WordAutomation {
public:
    // The package at `path`; none, with `error` set, when it is no readable document.
    static std::optional<Docx> Load(const QString& path, QString& error);
    // Writes the package at `path` (replaced once complete); false with `error` set.
    bool Save(const QString& path, QString& error) const;

    bool HasBookmark(const QString& name) override;
    QStringList BookmarkNames() override;
    // The text of the body paragraph that holds the bookmark; empty when none.
    QString ParagraphTextOf(const QString& bookmark);
    // The heading level of the body paragraph that holds the bookmark; 0 when none.
    int HeadingLevelOf(const QString& bookmark);
    // The cell texts of the first table after the paragraph of the bookmark and before
    // the next paragraph; a merged row gives one text. Empty when there is none.
    std::vector<QStringList> TableTextsAfter(const QString& bookmark);

    void WriteHeadings(const std::vector<Heading>& headings, bool removeStale) override;
    void WriteTables(const std::vector<TaskTable>& tables) override;
    bool EmptyBookmark(const QString& name) override;
    // A table of contents field and a page break after the paragraph of the bookmark.
    void InsertTableOfContentsAt(const QString& name) override;
    // The document holds a table of contents field.
    bool HasTableOfContents();
    bool UpdateTablesOfContents() override;
    void SetHeadingFont(int level, const HeadingFont& font) override;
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
    // The paragraph style of that name, a plain one added when missing; its id.
    XmlNode* StyleNamed(const QString& name);
    QString StyleIdNamed(const QString& name);
    // The style of the paragraph that follows a minute-line table, by the heading's level:
    // "TM 1" to "TM 7"; the ids of those the document has.
    static QString TableSpacingStyleName(int level);
    QSet<QString> TableSpacingStyleIds();
    XmlNode TableOf(const std::vector<TableRow>& rows, int level, const QString& textStyle, bool priced);
    // The body paragraphs of the document at `path`; none when it cannot be read.
    std::optional<std::vector<XmlNode>> BodyOfFile(const QString& path);
    int NextBookmarkId();
    int nextBookmarkId_ = -1;
    bool stylesEdited_ = false; // the styles part is written back only when edited

    QList<zip::Member> members_;
    XmlPart document_;
    XmlPart styles_;
};

} // namespace word
