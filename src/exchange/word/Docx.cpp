/*
 * Holds a .docx package in memory with its main document and styles as XML trees, and edits both
 * so that headings, tables and a table of contents can be written and later rewritten. Load fills
 * the trees and Save packs them back among the other members. In between, a bookmark name is
 * turned into the index of the body child holding it, and edits work on those indexes, which go
 * stale once the body changes. Headings must be written before tables, because a table is placed
 * by its heading's bookmark. Asking for the id of a missing style adds that style.
 */
#include "exchange/word/Docx.h"

#include "platform/zip/Zip.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace word {

namespace {

const QString DocumentPartName = QStringLiteral("word/document.xml");
const QString StylesPartName = QStringLiteral("word/styles.xml");
const QString BookmarkStart = QStringLiteral("w:bookmarkStart");
const QString BookmarkEnd = QStringLiteral("w:bookmarkEnd");
const QString WordName = QStringLiteral("w:name");
const QString WordId = QStringLiteral("w:id");
const QString WordVal = QStringLiteral("w:val");

// The order of the run properties a word processor expects.
const QStringList RunPropertyOrder =
    QStringLiteral("w:rStyle w:rFonts w:b w:bCs w:i w:iCs w:caps w:smallCaps w:strike w:dstrike w:outline "
                   "w:shadow w:emboss w:imprint w:noProof w:snapToGrid w:vanish w:webHidden w:color w:spacing "
                   "w:w w:kern w:position w:sz w:szCs w:highlight w:u w:effect w:bdr w:shd w:fitText "
                   "w:vertAlign w:rtl w:cs w:em w:lang w:eastAsianLayout w:specVanish w:oMath")
        .split(QLatin1Char(' '));

// Accepts "T" followed by one or more digits: "T12" passes, "T" and "TABLE1" do not. WriteHeadings
// removes stale paragraphs by this test, so bookmarks with other names, such as "bottom", do not
// make their paragraph stale.
bool IsTaskBookmarkName(const QString& name)
{
    if (name.size() < 2 || name.at(0) != QLatin1Char('T'))
        return false;
    return std::all_of(name.begin() + 1, name.end(), [](QChar c) { return c.isDigit(); });
}

// Gives an empty string for a node that is not a bookmark start, so a search by name must use a
// name that is not empty, or ordinary nodes would match.
QString BookmarkNameOf(const XmlNode& node)
{
    return node.isElement(BookmarkStart) ? node.attribute(WordName).value_or(QString()) : QString();
}

// The bookmark names a node holds, its own included.
void CollectBookmarks(const XmlNode& node, QStringList& names)
{
    if (node.isElement(BookmarkStart))
        names.push_back(BookmarkNameOf(node));
    for (const XmlNode& child : node.children)
        CollectBookmarks(child, names);
}

XmlNode ValueElement(const QString& name, const QString& value)
{
    return XmlNode::element(name, {{WordVal, value}});
}

// A paragraph of one run: a page break, or a field with its instruction.
XmlNode RunParagraph(std::vector<XmlNode> runs)
{
    XmlNode paragraph = XmlNode::element(QStringLiteral("w:p"));
    for (XmlNode& run : runs)
        paragraph.append(std::move(run));
    return paragraph;
}

XmlNode RunOf(XmlNode content)
{
    XmlNode run = XmlNode::element(QStringLiteral("w:r"));
    run.append(std::move(content));
    return run;
}

// Without xml:space="preserve" a word processor may drop spaces at either end of the text, which
// task names and the field instruction " TOC ... " can have.
XmlNode TextElement(const QString& name, const QString& text)
{
    XmlNode element = XmlNode::element(name, {{QStringLiteral("xml:space"), QStringLiteral("preserve")}});
    element.append(XmlNode::textNode(text));
    return element;
}

// A field is spelled out as runs in a fixed order: a "begin" mark, the instruction text, a
// "separate" mark, the result, an "end" mark.
XmlNode FieldChar(const QString& type)
{
    return XmlNode::element(QStringLiteral("w:fldChar"), {{QStringLiteral("w:fldCharType"), type}});
}

// A property missing from the list ranks after the known ones. With a stable sort such properties
// keep their own order at the end.
int RunPropertyRank(const XmlNode& node)
{
    const int rank = int(RunPropertyOrder.indexOf(node.name));
    return rank < 0 ? int(RunPropertyOrder.size()) : rank;
}

// An on/off property counts as on by its mere presence: no element is off, an element without
// w:val is on, and the values 0, false and off turn it off.
bool IsOn(const XmlNode* flag)
{
    if (!flag)
        return false;
    const QString value = flag->attribute(WordVal).value_or(QStringLiteral("true"));
    return value != QLatin1String("0") && value != QLatin1String("false") && value != QLatin1String("off");
}

// Table measures in twentieths of a point: the description column is 350 points less the
// heading's indent, unit and quantity 70 each; the rows are indented 2 points past the heading.
constexpr int DescriptionWidth = 350 * 20;
constexpr int NarrowColumnWidth = 70 * 20;
constexpr int RowIndentPastHeading = 2 * 20;
// Indexed by TableCell::alignment, 0 to 2. Other values write no w:jc, which leaves the alignment
// to the paragraph style.
const char* const Alignments[] = {"left", "center", "right"};

XmlNode Twips(const QString& name, int value)
{
    return XmlNode::element(name, {{QStringLiteral("w:w"), QString::number(value)},
                                   {QStringLiteral("w:type"), QStringLiteral("dxa")}});
}

// An empty paragraph in the style, or one of the cell's text.
XmlNode StyledParagraph(const QString& styleId, const TableCell& cell = {})
{
    XmlNode paragraph = XmlNode::element(QStringLiteral("w:p"));
    XmlNode& properties = paragraph.append(XmlNode::element(QStringLiteral("w:pPr")));
    properties.append(ValueElement(QStringLiteral("w:pStyle"), styleId));
    if (cell.alignment >= 0 && cell.alignment <= 2)
        properties.append(ValueElement(QStringLiteral("w:jc"), QLatin1String(Alignments[cell.alignment])));
    if (cell.text.isEmpty())
        return paragraph;
    XmlNode& run = paragraph.append(XmlNode::element(QStringLiteral("w:r")));
    // The properties go in as b, i, color, u, the sequence they have in RunPropertyOrder; a new
    // one must be put at its place there, as nothing sorts them here.
    if (cell.bold || cell.italic || cell.underline || cell.red) {
        XmlNode& properties = run.append(XmlNode::element(QStringLiteral("w:rPr")));
        if (cell.bold)
            properties.append(XmlNode::element(QStringLiteral("w:b")));
        if (cell.italic)
            properties.append(XmlNode::element(QStringLiteral("w:i")));
        if (cell.red)
            properties.append(ValueElement(QStringLiteral("w:color"), QStringLiteral("FF0000")));
        if (cell.underline)
            properties.append(ValueElement(QStringLiteral("w:u"), QStringLiteral("single")));
    }
    run.append(TextElement(QStringLiteral("w:t"), cell.text));
    return paragraph;
}

// The cell properties must be the first child of the cell. A span above 1 makes the cell cover
// that many grid columns, and `width` must then be the sum of their widths.
XmlNode TableCellOf(int width, std::vector<XmlNode> content, int span = 1)
{
    XmlNode cell = XmlNode::element(QStringLiteral("w:tc"));
    XmlNode& properties = cell.append(XmlNode::element(QStringLiteral("w:tcPr")));
    properties.append(Twips(QStringLiteral("w:tcW"), width));
    if (span > 1)
        properties.append(ValueElement(QStringLiteral("w:gridSpan"), QString::number(span)));
    // A cell ends with a paragraph.
    if (content.empty() || !content.back().isElement(QStringLiteral("w:p")))
        content.push_back(XmlNode::element(QStringLiteral("w:p")));
    for (XmlNode& node : content)
        cell.append(std::move(node));
    return cell;
}

} // namespace

// Reads the members of the package, then parses the two parts that get edited. On failure `error`
// is either "zip" with the unzip code or the name of the part that could not be used, and no Docx
// is returned.
std::optional<Docx> Docx::Load(const QString& path, QString& error)
{
    Docx docx;
    const int code = zip::ReadMembers(path, docx.members_);
    if (code != zip::UnzipOk) {
        error = QStringLiteral("zip %1").arg(code);
        return std::nullopt;
    }
    std::optional<XmlPart> document;
    std::optional<XmlPart> styles;
    for (const zip::Member& member : docx.members_) {
        if (member.name == DocumentPartName)
            document = ParseXmlPart(member.data);
        else if (member.name == StylesPartName)
            styles = ParseXmlPart(member.data);
    }
    // Body() dereferences w:body without a check, so a document without it has to be refused here.
    if (!document || !document->root.child(QStringLiteral("w:body"))) {
        error = DocumentPartName;
        return std::nullopt;
    }
    if (!styles) {
        error = StylesPartName;
        return std::nullopt;
    }
    docx.document_ = std::move(*document);
    docx.styles_ = std::move(*styles);
    return docx;
}

// Works on a copy of the member list, leaving the loaded one as it was. The document part is
// written from its tree each time; the styles part only when stylesEdited_ is set, otherwise its
// original bytes go back. A method that changes styles_ must therefore set that flag, or its
// change is lost on saving.
bool Docx::Save(const QString& path, QString& error) const
{
    QList<zip::Member> members = members_;
    for (zip::Member& member : members) {
        if (member.name == DocumentPartName)
            member.data = WriteXmlPart(document_);
        else if (member.name == StylesPartName && stylesEdited_)
            member.data = WriteXmlPart(styles_);
    }
    const int code = zip::WriteMembers(path, members);
    if (code != zip::ZipOk)
        error = QStringLiteral("zip %1").arg(code);
    return code == zip::ZipOk;
}

XmlNode& Docx::Body()
{
    return *document_.root.child(QStringLiteral("w:body"));
}

QStringList Docx::BookmarkNames()
{
    QStringList names;
    CollectBookmarks(Body(), names);
    return names;
}

// Ignores case, as word processors do for bookmark names; the index lookups get the same effect by
// upper-casing both sides.
bool Docx::HasBookmark(const QString& name)
{
    return BookmarkNames().contains(name, Qt::CaseInsensitive);
}

// Maps each bookmark name, upper-cased, to the index of the direct body child that holds it at
// whatever depth; a bookmark inside a table cell gives the table's index. If a name occurs twice,
// the later child wins. Inserting or removing body children makes the map stale.
QHash<QString, int> Docx::BodyIndexByBookmark()
{
    QHash<QString, int> index;
    const std::vector<XmlNode>& children = Body().children;
    for (int i = 0; i < int(children.size()); ++i) {
        QStringList names;
        CollectBookmarks(children[i], names);
        for (const QString& name : names)
            index.insert(name.toUpper(), i);
    }
    return index;
}

// Builds the whole map for one lookup. Code that places many bookmarks takes the map once instead.
int Docx::BodyIndexOf(const QString& bookmark)
{
    return BodyIndexByBookmark().value(bookmark.toUpper(), -1);
}

// Returns the text of the whole body child holding the bookmark, not just the bookmarked part. An
// empty result can mean a missing bookmark or a paragraph without text.
QString Docx::ParagraphTextOf(const QString& bookmark)
{
    const int index = BodyIndexOf(bookmark);
    return index < 0 ? QString() : Body().children[index].innerText();
}

// Goes from the paragraph's style id back to a level by comparing it with the ids of the heading
// styles in this document. The result is 0 when the bookmark is missing or its paragraph is not in
// one of the seven heading styles.
int Docx::HeadingLevelOf(const QString& bookmark)
{
    const int index = BodyIndexOf(bookmark);
    if (index < 0)
        return 0;
    XmlNode* properties = Body().children[index].child(QStringLiteral("w:pPr"));
    XmlNode* style = properties ? properties->child(QStringLiteral("w:pStyle")) : nullptr;
    const QString id = style ? style->attribute(WordVal).value_or(QString()) : QString();
    for (int level = 1; level <= 7; ++level)
        if (XmlNode* heading = HeadingStyle(level);
            heading && heading->attribute(QStringLiteral("w:styleId")).value_or(QString()) == id)
            return level;
    return 0;
}

// The index new content goes before: the child holding the bookmark "bottom", or else the section
// properties, or else the end of the body.
int Docx::EndOfTextIndex()
{
    const std::vector<XmlNode>& children = Body().children;
    if (const int bottom = BodyIndexOf(QStringLiteral("bottom")); bottom >= 0)
        return bottom;
    // The section properties of the last section must stay the last child of the body, so text is
    // added in front of them.
    for (int i = int(children.size()) - 1; i >= 0; --i)
        if (children[i].isElement(QStringLiteral("w:sectPr")))
            return i;
    return int(children.size());
}

// The first call scans the body for the highest id in use, and later calls just count on. With ids
// 0, 3 and 7 present it returns 8, then 9. A negative nextBookmarkId_ means the scan is still to
// be done.
int Docx::NextBookmarkId()
{
    if (nextBookmarkId_ < 0) {
        nextBookmarkId_ = 0;
        VisitNodes(Body(), [this](XmlNode& node, std::vector<XmlNode*>&) {
            if (node.isElement(BookmarkStart))
                nextBookmarkId_ = std::max(nextBookmarkId_, node.attribute(WordId).value_or(QString()).toInt() + 1);
            return false;
        });
    }
    return nextBookmarkId_++;
}

// The bookmark start and end share one id and enclose the heading's text inside the paragraph.
// This is what lets BodyIndexByBookmark find the heading again on the next refresh. The heading
// style is added to the styles if the document lacks it.
XmlNode Docx::HeadingParagraph(const QString& bookmark, const QString& text, int level)
{
    const QString id = QString::number(NextBookmarkId());
    XmlNode paragraph = XmlNode::element(QStringLiteral("w:p"));
    XmlNode& properties = paragraph.append(XmlNode::element(QStringLiteral("w:pPr")));
    properties.append(ValueElement(QStringLiteral("w:pStyle"), HeadingStyleId(level)));
    paragraph.append(XmlNode::element(BookmarkStart, {{WordId, id}, {WordName, bookmark}}));
    paragraph.append(RunOf(TextElement(QStringLiteral("w:t"), text)));
    paragraph.append(XmlNode::element(BookmarkEnd, {{WordId, id}}));
    return paragraph;
}

// Rewrites known headings where they stand and collects new ones in `before`, then rebuilds the
// body in one pass, so the indexes in `where` stay valid until that pass. `headings` must be in
// document order, since the place of a new heading comes from the one that follows it in the list.
void Docx::WriteHeadings(const std::vector<Heading>& headings, bool removeStale)
{
    const QHash<QString, int> where = BodyIndexByBookmark();
    const int endOfText = EndOfTextIndex();
    std::vector<XmlNode>& children = Body().children;
    // New paragraphs by the body index they go before; rewritten ones in place.
    std::vector<std::vector<XmlNode>> before(children.size() + 1);
    QSet<int> written;
    int target = endOfText;
    // Walking from the last heading up, `target` is the position of the nearest following heading
    // that already exists. With T1 at 5, T3 at 9 and T2 new, T3 sets the target to 9, T2 is queued
    // before 9 and so lands after the text under T1, and T1 is rewritten at 5.
    for (auto heading = headings.rbegin(); heading != headings.rend(); ++heading) {
        const int index = where.value(heading->bookmark.toUpper(), -1);
        // A bookmark held by something other than a paragraph, such as a table, does not lead to
        // an overwrite; its heading is added as a new paragraph. A rewritten paragraph is replaced
        // whole, including formatting and other bookmarks in it.
        if (index >= 0 && children[index].isElement(QStringLiteral("w:p"))) {
            children[index] = HeadingParagraph(heading->bookmark, heading->text, heading->level);
            written.insert(index);
            target = index;
        } else {
            before[target].push_back(HeadingParagraph(heading->bookmark, heading->text, heading->level));
        }
    }
    QSet<int> stale;
    if (removeStale) {
        // Staleness is judged by position, not by name: a paragraph just rewritten stays even if
        // another task bookmark had pointed at it.
        for (auto it = where.begin(); it != where.end(); ++it)
            if (IsTaskBookmarkName(it.key()) && !written.contains(it.value()))
                stale.insert(it.value());
        // The tables right under a heading that goes go with it, each with its spacing paragraph.
        const QSet<QString> spacers = TableSpacingStyleIds();
        // Needs both the spacing style and no text, so a paragraph in that style into which
        // someone has typed is kept.
        const auto isSpacer = [&spacers](XmlNode& node) {
            XmlNode* properties = node.isElement(QStringLiteral("w:p")) ? node.child(QStringLiteral("w:pPr")) : nullptr;
            XmlNode* style = properties ? properties->child(QStringLiteral("w:pStyle")) : nullptr;
            return style && spacers.contains(style->attribute(WordVal).value_or(QString())) &&
                   node.innerText().isEmpty();
        };
        // Loops over a copy because `stale` grows inside the loop. With a stale heading at 4, a
        // table at 5, its spacer at 6 and plain text at 7, the entries 4, 5 and 6 go; the loop
        // stops at 7 because it is not a table.
        for (const int heading : QSet<int>(stale))
            for (int i = heading + 1; i < int(children.size()) && children[i].isElement(QStringLiteral("w:tbl")); ++i) {
                stale.insert(i);
                if (i + 1 < int(children.size()) && isSpacer(children[i + 1]))
                    stale.insert(++i);
            }
    }
    std::vector<XmlNode> body;
    body.reserve(children.size() + headings.size());
    // Runs one step past the last child, since headings queued at children.size() belong after it.
    for (int i = 0; i <= int(children.size()); ++i) {
        // Gathered from the last heading up: put back in list order.
        for (auto paragraph = before[i].rbegin(); paragraph != before[i].rend(); ++paragraph)
            body.push_back(std::move(*paragraph));
        if (i < int(children.size()) && !stale.contains(i))
            body.push_back(std::move(children[i]));
    }
    children = std::move(body);
}

// Builds a fixed-layout table without borders: three columns, or five when `priced`. A merged row
// becomes one cell across the full width, holding the body of another document or the text of its
// first cell. Other rows must have a cell for each column, as cells are read by column index.
XmlNode Docx::TableOf(const std::vector<TableRow>& rows, int level, const QString& textStyle, bool priced)
{
    // Asked for before a heading style is looked up, because it may add a style, and that can move
    // the styles a pointer from StyleNamed refers to.
    const QString styleId = StyleIdNamed(textStyle);
    int headingIndent = 0;
    if (XmlNode* style = HeadingStyle(level))
        if (XmlNode* paragraph = style->child(QStringLiteral("w:pPr")))
            if (XmlNode* indent = paragraph->child(QStringLiteral("w:ind")))
                headingIndent = indent->attribute(QStringLiteral("w:left")).value_or(QString()).toInt();
    // The selling prices take their two columns from the description: the table keeps its width.
    const int prices = priced ? 2 : 0;
    // With a heading indent of 400, an unpriced table has 6600 + 1400 + 1400 = 9400. A priced one
    // has 3800 and four times 1400, again 9400.
    std::vector<int> widths = {DescriptionWidth - headingIndent - prices * NarrowColumnWidth, NarrowColumnWidth,
                               NarrowColumnWidth};
    widths.insert(widths.end(), size_t(prices), NarrowColumnWidth);
    const int tableWidth = std::accumulate(widths.begin(), widths.end(), 0);
    XmlNode table = XmlNode::element(QStringLiteral("w:tbl"));
    // The properties are completed before the grid is appended: adding a child to the table can
    // move its children and leave this reference dangling. The same goes for `borders` and the
    // layout element after it.
    XmlNode& properties = table.append(XmlNode::element(QStringLiteral("w:tblPr")));
    properties.append(Twips(QStringLiteral("w:tblW"), tableWidth));
    properties.append(Twips(QStringLiteral("w:tblInd"), headingIndent + RowIndentPastHeading));
    XmlNode& borders = properties.append(XmlNode::element(QStringLiteral("w:tblBorders")));
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        borders.append(ValueElement(QStringLiteral("w:") + QLatin1String(side), QStringLiteral("nil")));
    properties.append(
        XmlNode::element(QStringLiteral("w:tblLayout"), {{QStringLiteral("w:type"), QStringLiteral("fixed")}}));
    XmlNode& grid = table.append(XmlNode::element(QStringLiteral("w:tblGrid")));
    for (const int width : widths)
        grid.append(XmlNode::element(QStringLiteral("w:gridCol"), {{QStringLiteral("w:w"), QString::number(width)}}));
    for (const TableRow& row : rows) {
        XmlNode& line = table.append(XmlNode::element(QStringLiteral("w:tr")));
        if (row.merged) {
            // Stays empty when no file is named or the file cannot be loaded; the row then shows
            // its own text instead.
            std::optional<std::vector<XmlNode>> inserted;
            if (!row.insertFile.isEmpty())
                inserted = BodyOfFile(row.insertFile);
            std::vector<XmlNode> content;
            if (inserted)
                content = std::move(*inserted);
            else
                content.push_back(StyledParagraph(styleId, row.cells[0]));
            line.append(TableCellOf(tableWidth, std::move(content), int(widths.size())));
            continue;
        }
        for (size_t column = 0; column < widths.size(); ++column) {
            std::vector<XmlNode> content;
            content.push_back(StyledParagraph(styleId, row.cells[column]));
            line.append(TableCellOf(widths[column], std::move(content)));
        }
    }
    return table;
}

// Loads the file as a Docx of its own and hands over its body children, so the file must pass the
// same checks as in Load. The error text is dropped; the caller just learns that there is no
// content.
std::optional<std::vector<XmlNode>> Docx::BodyOfFile(const QString& path)
{
    QString error;
    std::optional<Docx> inserted = Load(path, error);
    if (!inserted)
        return std::nullopt;
    std::vector<XmlNode> body = std::move(inserted->Body().children);
    // Section properties belong to a document's body and have no place in a table cell, where this
    // content goes.
    std::erase_if(body, [](const XmlNode& node) { return node.isElement(QStringLiteral("w:sectPr")); });
    // Its bookmarks would clash with ours.
    for (XmlNode& node : body)
        VisitNodes(node, [](XmlNode& parent, std::vector<XmlNode*>&) {
            std::erase_if(parent.children, [](const XmlNode& child) {
                return child.isElement(BookmarkStart) || child.isElement(BookmarkEnd);
            });
            return false;
        });
    return body;
}

// Puts each task's table under its heading, replacing the tables found between that heading and
// the next one. As in WriteHeadings, removals and insertions are noted against the old indexes and
// carried out in one pass at the end. A task whose bookmark is not in the document is skipped.
void Docx::WriteTables(const std::vector<TaskTable>& tables)
{
    const QHash<QString, int> where = BodyIndexByBookmark();
    const int endOfText = EndOfTextIndex();
    std::vector<XmlNode>& children = Body().children;
    std::vector<std::vector<XmlNode>> before(children.size() + 1);
    std::vector<bool> removed(children.size(), false);
    for (const TaskTable& task : tables) {
        const int heading = where.value(task.bookmark.toUpper(), -1);
        if (heading < 0)
            continue;
        // The task's stretch ends at the next task's heading. If there is no next task, its
        // bookmark is missing, or it stands before this heading, the stretch runs to the end of
        // the text.
        int end = task.nextBookmark.isEmpty() ? endOfText : where.value(task.nextBookmark.toUpper(), endOfText);
        if (end <= heading)
            end = endOfText;
        int at = -1;
        // Marks every table directly in the stretch and remembers the last one. With the heading
        // at 4, tables at 5 and 8 and the next heading at 10, both are removed and the new table
        // goes in at 8; text between them stays.
        for (int i = heading + 1; i < end && i < int(children.size()); ++i) {
            if (children[i].isElement(QStringLiteral("w:tbl"))) {
                removed[size_t(i)] = true;
                at = i;
            }
        }
        // A first table comes right under its heading, followed by a paragraph of the spacing
        // style of its depth; a later one takes the place of the last table it replaces.
        const bool first = at < 0;
        if (first)
            at = heading + 1;
        before[size_t(at)].push_back(TableOf(task.rows, task.level, task.textStyle, task.priced));
        // Only a first table brings a spacing paragraph. On a replacement the existing one is
        // still there, since just the tables were marked for removal.
        if (first)
            before[size_t(at)].push_back(StyledParagraph(StyleIdNamed(TableSpacingStyleName(task.level))));
    }
    std::vector<XmlNode> body;
    body.reserve(children.size() + tables.size());
    // The extra step past the last child places a table whose heading ends the body.
    for (int i = 0; i <= int(children.size()); ++i) {
        for (XmlNode& table : before[size_t(i)])
            body.push_back(std::move(table));
        if (i < int(children.size()) && !removed[size_t(i)])
            body.push_back(std::move(children[i]));
    }
    children = std::move(body);
}

// Reads back the table standing directly after the bookmark's body child, one list of cell texts
// per row. With any other element in between the result is empty. A merged row gives a single
// text.
std::vector<QStringList> Docx::TableTextsAfter(const QString& bookmark)
{
    std::vector<QStringList> rows;
    const int index = BodyIndexOf(bookmark);
    std::vector<XmlNode>& children = Body().children;
    if (index < 0 || index + 1 >= int(children.size()) || !children[index + 1].isElement(QStringLiteral("w:tbl")))
        return rows;
    for (const XmlNode& row : children[index + 1].children) {
        if (!row.isElement(QStringLiteral("w:tr")))
            continue;
        QStringList cells;
        for (const XmlNode& cell : row.children)
            if (cell.isElement(QStringLiteral("w:tc")))
                cells.push_back(cell.innerText());
        rows.push_back(cells);
    }
    return rows;
}

// Removes what lies between the bookmark's two marks but keeps the marks, so the name can still be
// used as a place. Both marks must be children of the same parent. Returns false when the bookmark
// is missing, already empty, or ends under another parent.
bool Docx::EmptyBookmark(const QString& name)
{
    bool emptied = false;
    VisitNodes(Body(), [&name, &emptied](XmlNode& parent, std::vector<XmlNode*>&) {
        auto& children = parent.children;
        const auto start = std::find_if(children.begin(), children.end(), [&name](const XmlNode& node) {
            return BookmarkNameOf(node).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (start == children.end())
            return false;
        const QString id = start->attribute(WordId).value_or(QString());
        const auto end = std::find_if(start + 1, children.end(), [&id](const XmlNode& node) {
            return node.isElement(BookmarkEnd) && node.attribute(WordId).value_or(QString()) == id;
        });
        if (end != children.end() && end != start + 1) {
            children.erase(start + 1, end);
            emptied = true;
        }
        // Returning true ends the walk, so the first bookmark with that name is the one handled.
        return true;
    });
    return emptied;
}

// Adds two paragraphs after the bookmark's body child: the contents field, then a page break. The
// field is written without a result and has to be filled in by the word processor. Does nothing if
// the bookmark is missing, and shifts the indexes of the body children behind it.
void Docx::InsertTableOfContentsAt(const QString& name)
{
    const int index = BodyIndexOf(name);
    if (index < 0)
        return;
    std::vector<XmlNode> field;
    field.push_back(RunOf(FieldChar(QStringLiteral("begin"))));
    // A field marked dirty is refreshed by the word processor when it opens the document.
    field.back().children.back().setAttribute(QStringLiteral("w:dirty"), QStringLiteral("true"));
    // The range 1-7 matches the seven heading levels used here.
    field.push_back(RunOf(TextElement(QStringLiteral("w:instrText"), QStringLiteral(" TOC \\o \"1-7\" \\h \\z \\u "))));
    field.push_back(RunOf(FieldChar(QStringLiteral("separate"))));
    field.push_back(RunOf(FieldChar(QStringLiteral("end"))));
    std::vector<XmlNode> pageBreak;
    pageBreak.push_back(
        RunOf(XmlNode::element(QStringLiteral("w:br"), {{QStringLiteral("w:type"), QStringLiteral("page")}})));
    std::vector<XmlNode>& children = Body().children;
    // Both insertions use the same position, so the one made second, the field, ends up first.
    children.insert(children.begin() + index + 1, RunParagraph(std::move(pageBreak)));
    children.insert(children.begin() + index + 1, RunParagraph(std::move(field)));
}

// A field can be stored in two forms: as instruction text in runs, or as a w:fldSimple element
// with the instruction in an attribute. Both are checked.
bool Docx::HasTableOfContents()
{
    const auto isContents = [](const QString& instruction) {
        return instruction.trimmed().startsWith(QLatin1String("TOC"));
    };
    return VisitNodes(Body(), [&isContents](XmlNode& node, std::vector<XmlNode*>&) {
        if (node.isElement(QStringLiteral("w:instrText")))
            return isContents(node.innerText());
        return node.isElement(QStringLiteral("w:fldSimple")) &&
               isContents(node.attribute(QStringLiteral("w:instr")).value_or(QString()));
    });
}

// Computes no entries itself: it marks the contents fields dirty so that the word processor
// rebuilds them, and returns whether it found one.
bool Docx::UpdateTablesOfContents()
{
    const auto isContents = [](const QString& instruction) {
        return instruction.trimmed().startsWith(QLatin1String("TOC"));
    };
    bool found = false;
    VisitNodes(Body(), [&](XmlNode& paragraph, std::vector<XmlNode*>&) {
        if (!paragraph.isElement(QStringLiteral("w:p")))
            return false;
        // The begin mark and the instruction usually sit in different runs, so the latest begin
        // mark is carried along. When an instruction starting with TOC turns up, that mark is the
        // one to flag. It is reset for each paragraph.
        XmlNode* begin = nullptr; // the start mark of the field being read
        for (XmlNode& run : paragraph.children) {
            if (run.isElement(QStringLiteral("w:fldSimple")) &&
                isContents(run.attribute(QStringLiteral("w:instr")).value_or(QString()))) {
                run.setAttribute(QStringLiteral("w:dirty"), QStringLiteral("true"));
                found = true;
            }
            if (XmlNode* mark = run.child(QStringLiteral("w:fldChar"));
                mark && mark->attribute(QStringLiteral("w:fldCharType")) == QStringLiteral("begin"))
                begin = mark;
            if (XmlNode* instruction = run.child(QStringLiteral("w:instrText"));
                begin && instruction && isContents(instruction->innerText())) {
                begin->setAttribute(QStringLiteral("w:dirty"), QStringLiteral("true"));
                found = true;
            }
        }
        return false;
    });
    return found;
}

// Looks the style up by name because built-in styles keep the name "heading 1" in the file, while
// their ids can differ with the language of the program that made it.
XmlNode* Docx::HeadingStyle(int level)
{
    return StyleNamed(QStringLiteral("heading %1").arg(level));
}

// Returns the id used by the document's own style, or adds a plain bold heading style when there
// is none. Adding one can move the other styles, so pointers taken from HeadingStyle or StyleNamed
// must not be kept across this call.
QString Docx::HeadingStyleId(int level)
{
    if (XmlNode* style = HeadingStyle(level))
        return style->attribute(QStringLiteral("w:styleId")).value_or(QString());
    const QString id = QStringLiteral("Heading%1").arg(level);
    stylesEdited_ = true;
    XmlNode& style = styles_.root.append(
        XmlNode::element(QStringLiteral("w:style"),
                         {{QStringLiteral("w:type"), QStringLiteral("paragraph")}, {QStringLiteral("w:styleId"), id}}));
    style.append(ValueElement(WordName, QStringLiteral("heading %1").arg(level)));
    style.append(XmlNode::element(QStringLiteral("w:qFormat")));
    XmlNode& paragraph = style.append(XmlNode::element(QStringLiteral("w:pPr")));
    paragraph.append(XmlNode::element(QStringLiteral("w:keepNext")));
    // Outline levels count from 0, so heading 1 gets 0 and heading 7 gets 6.
    paragraph.append(ValueElement(QStringLiteral("w:outlineLvl"), QString::number(level - 1)));
    style.append(XmlNode::element(QStringLiteral("w:rPr"))).append(XmlNode::element(QStringLiteral("w:b")));
    return id;
}

QString Docx::TableSpacingStyleName(int level)
{
    return QStringLiteral("TM %1").arg(level);
}

XmlNode* Docx::StyleNamed(const QString& name)
{
    for (XmlNode& style : styles_.root.children) {
        if (!style.isElement(QStringLiteral("w:style")))
            continue;
        const XmlNode* styleName = style.child(WordName);
        if (styleName && styleName->attribute(WordVal).value_or(QString()).compare(name, Qt::CaseInsensitive) == 0)
            return &style;
    }
    return nullptr;
}

// Finds the style by name, or adds an empty paragraph style with that name and a new id. The
// returned id can therefore be used in a paragraph without a further check.
QString Docx::StyleIdNamed(const QString& name)
{
    if (XmlNode* style = StyleNamed(name))
        return style->attribute(QStringLiteral("w:styleId")).value_or(QString());
    QSet<QString> ids;
    for (const XmlNode& style : styles_.root.children)
        if (style.isElement(QStringLiteral("w:style")))
            ids.insert(style.attribute(QStringLiteral("w:styleId")).value_or(QString()));
    QString base = name;
    base.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    if (base.isEmpty())
        base = QStringLiteral("Style");
    QString id = base;
    // A new "TM 1" gets the id TM1. If another style already has that id, a number is added to the
    // base: TM12, then TM13.
    for (int n = 2; ids.contains(id); ++n)
        id = base + QString::number(n);
    stylesEdited_ = true;
    XmlNode& style = styles_.root.append(XmlNode::element(
        QStringLiteral("w:style"), {{QStringLiteral("w:type"), QStringLiteral("paragraph")},
                                    {QStringLiteral("w:customStyle"), QStringLiteral("1")},
                                    {QStringLiteral("w:styleId"), id}}));
    style.append(ValueElement(WordName, name));
    style.append(XmlNode::element(QStringLiteral("w:qFormat")));
    return id;
}

// Collects the spacing styles that exist and adds none, so a document without them gives an empty
// set and WriteHeadings recognizes no spacer.
QSet<QString> Docx::TableSpacingStyleIds()
{
    QSet<QString> ids;
    for (int level = 1; level <= 7; ++level)
        if (const XmlNode* style = StyleNamed(TableSpacingStyleName(level)))
            ids.insert(style->attribute(QStringLiteral("w:styleId")).value_or(QString()));
    return ids;
}

// Replaces bold, italic, color, size and underline of the heading style and leaves its other run
// properties, such as the font name, in place.
void Docx::SetHeadingFont(int level, const HeadingFont& font)
{
    // Called for its side effect: it adds the style if needed, so the dereference of HeadingStyle
    // below has something to point to.
    HeadingStyleId(level);
    stylesEdited_ = true;
    XmlNode& style = *HeadingStyle(level);
    XmlNode* run = style.child(QStringLiteral("w:rPr"));
    if (!run) {
        // After the paragraph properties, before any table style properties.
        auto at = std::find_if(style.children.begin(), style.children.end(), [](const XmlNode& node) {
            return node.kind == XmlNode::Kind::Element && node.name.startsWith(QLatin1String("w:t"));
        });
        run = &*style.children.insert(at, XmlNode::element(QStringLiteral("w:rPr")));
    }
    static const QSet<QString> replaced = {QStringLiteral("w:b"),    QStringLiteral("w:bCs"),   QStringLiteral("w:i"),
                                           QStringLiteral("w:iCs"),  QStringLiteral("w:color"), QStringLiteral("w:sz"),
                                           QStringLiteral("w:szCs"), QStringLiteral("w:u")};
    // Clears the old values first so that no property occurs twice, and drops text nodes, such as
    // white space, which would get in the way of the sort.
    std::erase_if(run->children, [](const XmlNode& node) {
        return node.kind != XmlNode::Kind::Element || replaced.contains(node.name);
    });
    const QString off = QStringLiteral("0");
    // Bold and italic are written as an explicit 0 rather than left out; without the element, the
    // value of the style this one is based on would show through.
    run->append(font.bold ? XmlNode::element(QStringLiteral("w:b")) : ValueElement(QStringLiteral("w:b"), off));
    run->append(ValueElement(QStringLiteral("w:i"), off));
    run->append(ValueElement(QStringLiteral("w:color"), font.color));
    // Sizes are stored in half points: 12 points are written as 24.
    run->append(ValueElement(QStringLiteral("w:sz"), QString::number(font.points * 2)));
    run->append(ValueElement(QStringLiteral("w:szCs"), QString::number(font.points * 2)));
    run->append(XmlNode::element(QStringLiteral("w:u"),
                                 {{WordVal, font.underline}, {QStringLiteral("w:color"), font.underlineColor}}));
    // The new properties were appended at the end, so they are sorted in among those that were
    // kept.
    std::stable_sort(run->children.begin(), run->children.end(),
                     [](const XmlNode& a, const XmlNode& b) { return RunPropertyRank(a) < RunPropertyRank(b); });
}

// Reads what the style itself states, without following the style it is based on. No style gives
// no value; a style without run properties, or lacking some of them, leaves those fields at the
// defaults of HeadingFont.
std::optional<HeadingFont> Docx::HeadingFontOf(int level)
{
    XmlNode* style = HeadingStyle(level);
    if (!style)
        return std::nullopt;
    HeadingFont font;
    XmlNode* run = style->child(QStringLiteral("w:rPr"));
    if (!run)
        return font;
    font.bold = IsOn(run->child(QStringLiteral("w:b")));
    // Half points back to whole points, rounded down: 24 gives 12, and so does 25.
    if (const XmlNode* size = run->child(QStringLiteral("w:sz")))
        font.points = size->attribute(WordVal).value_or(QString()).toInt() / 2;
    if (const XmlNode* color = run->child(QStringLiteral("w:color")))
        font.color = color->attribute(WordVal).value_or(QString());
    if (const XmlNode* underline = run->child(QStringLiteral("w:u"))) {
        font.underline = underline->attribute(WordVal).value_or(QString());
        font.underlineColor = underline->attribute(QStringLiteral("w:color")).value_or(QString());
    }
    return font;
}

} // namespace word
