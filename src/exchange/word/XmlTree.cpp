/*
 * Reads XML bytes into a tree of XmlNode values, offers lookups and edits on it, and writes it
 * back. Names are handled as literal qualified names in both directions, so a prefix is matched as
 * text and not resolved to its namespace. Each node owns its children by value in a vector, so a
 * pointer or reference to a child holds only until that vector changes. Visiting, collecting text
 * and writing are recursive, which is why ParseXmlPart limits the depth.
 */
#include "exchange/word/XmlTree.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace word {

XmlNode XmlNode::element(const QString& name, QList<QPair<QString, QString>> attributes)
{
    XmlNode node;
    node.name = name;
    node.attributes = std::move(attributes);
    return node;
}

XmlNode XmlNode::textNode(const QString& text)
{
    XmlNode node;
    node.kind = Kind::Text;
    node.text = text;
    return node;
}

// The optional tells an absent attribute from one that is present with an empty value.
std::optional<QString> XmlNode::attribute(const QString& qualifiedName) const
{
    for (const auto& [key, value] : attributes)
        if (key == qualifiedName)
            return value;
    return std::nullopt;
}

void XmlNode::setAttribute(const QString& qualifiedName, const QString& value)
{
    // An existing attribute is changed in place and keeps its position; a new one goes to the end.
    for (auto& [key, existing] : attributes) {
        if (key == qualifiedName) {
            existing = value;
            return;
        }
    }
    attributes.push_back({qualifiedName, value});
}

// Looks at direct children only. The pointer goes into `children`, so a later append to this node
// can invalidate it.
XmlNode* XmlNode::child(const QString& qualifiedName)
{
    for (XmlNode& node : children)
        if (node.isElement(qualifiedName))
            return &node;
    return nullptr;
}

// The reference holds until the next append to the same node, which may move the children in
// memory.
XmlNode& XmlNode::append(XmlNode node)
{
    children.push_back(std::move(node));
    return children.back();
}

QString XmlNode::innerText() const
{
    if (kind == Kind::Text || kind == Kind::CData)
        return text;
    // Comments and instructions have no children and so add nothing: an element holding the text
    // x, a comment y and a child element with the text z gives xz.
    QString all;
    for (const XmlNode& node : children)
        all += node.innerText();
    return all;
}

namespace {

bool VisitFrom(XmlNode& node, std::vector<XmlNode*>& path,
               const std::function<bool(XmlNode&, std::vector<XmlNode*>&)>& visit)
{
    // The node is visited before it joins the path, so the path holds its ancestors alone. Its
    // children are walked afterwards, so `visit` may change them, and added ones are visited too.
    // Changing the children of an ancestor breaks the loop running over them, unless `visit` then
    // answers true and ends the walk.
    if (visit(node, path))
        return true;
    path.push_back(&node);
    for (XmlNode& child : node.children)
        if (VisitFrom(child, path, visit))
            return true;
    path.pop_back();
    return false;
}

void WriteNode(QXmlStreamWriter& out, const XmlNode& node)
{
    // Only an element goes on to attributes and children. Node text holds plain characters, and
    // the writer does the escaping.
    switch (node.kind) {
    case XmlNode::Kind::Text: out.writeCharacters(node.text); return;
    case XmlNode::Kind::CData: out.writeCDATA(node.text); return;
    case XmlNode::Kind::Comment: out.writeComment(node.text); return;
    case XmlNode::Kind::Instruction: out.writeProcessingInstruction(node.name, node.text); return;
    case XmlNode::Kind::Element: break;
    }
    out.writeStartElement(node.name);
    for (const auto& [key, value] : node.attributes)
        out.writeAttribute(key, value);
    for (const XmlNode& child : node.children)
        WriteNode(out, child);
    out.writeEndElement();
}

} // namespace

bool VisitNodes(XmlNode& node, const std::function<bool(XmlNode&, std::vector<XmlNode*>& path)>& visit)
{
    std::vector<XmlNode*> path;
    return VisitFrom(node, path, visit);
}

namespace {

// The walks of a tree follow its depth on the stack: a deeper part is refused as unreadable.
// Office documents nest tables in tables a few levels at most.
constexpr std::size_t MaxDepth = 512;

} // namespace

std::optional<XmlPart> ParseXmlPart(const QByteArray& bytes)
{
    QXmlStreamReader in(bytes);
    // With namespace processing off, prefixes need not be declared for the part to be read, and
    // names keep the form they had in the source.
    in.setNamespaceProcessing(false);
    XmlPart part;
    // The chain of elements not yet closed, the root first. These pointers stay valid because
    // children are appended only to the last one, so no vector holding an open element grows.
    std::vector<XmlNode*> open;
    bool rootSeen = false;
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument: part.standalone = in.isStandaloneDocument(); break;
        case QXmlStreamReader::StartElement: {
            XmlNode node = XmlNode::element(in.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration& declaration : in.namespaceDeclarations()) {
                const QString prefix = declaration.prefix().toString();
                node.attributes.push_back(
                    {prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                     declaration.namespaceUri().toString()});
            }
            // Skips a name already taken from the declarations, so that an xmlns entry reported in
            // both lists is not written twice.
            for (const QXmlStreamAttribute& attribute : in.attributes())
                if (!node.attribute(attribute.qualifiedName().toString()))
                    node.attributes.push_back({attribute.qualifiedName().toString(), attribute.value().toString()});
            // Elements nested 512 deep are accepted; a 513th level gives up the whole part.
            if (open.size() == MaxDepth)
                return std::nullopt;
            if (open.empty()) {
                if (rootSeen)
                    return std::nullopt;
                rootSeen = true;
                part.root = std::move(node);
                open.push_back(&part.root);
            } else {
                open.push_back(&open.back()->append(std::move(node)));
            }
            break;
        }
        case QXmlStreamReader::EndElement: open.pop_back(); break;
        case QXmlStreamReader::Characters:
            // White space outside the root has no node to belong to and is dropped; so are
            // comments and instructions there.
            if (!open.empty()) {
                XmlNode text = XmlNode::textNode(in.text().toString());
                if (in.isCDATA())
                    text.kind = XmlNode::Kind::CData;
                open.back()->append(std::move(text));
            }
            break;
        case QXmlStreamReader::Comment:
            if (!open.empty()) {
                XmlNode comment;
                comment.kind = XmlNode::Kind::Comment;
                comment.text = in.text().toString();
                open.back()->append(std::move(comment));
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (!open.empty()) {
                XmlNode instruction;
                instruction.kind = XmlNode::Kind::Instruction;
                instruction.name = in.processingInstructionTarget().toString();
                instruction.text = in.processingInstructionData().toString();
                open.back()->append(std::move(instruction));
            }
            break;
        default: break;
        }
    }
    // The loop also ends on a syntax error, with a partly built tree that must not be returned.
    if (in.hasError() || !rootSeen)
        return std::nullopt;
    return part;
}

QByteArray WriteXmlPart(const XmlPart& part)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Automatic formatting is off by default in this writer, so no indentation is added that would
    // be read back as text.
    QXmlStreamWriter out(&buffer);
    out.writeStartDocument(QStringLiteral("1.0"), part.standalone);
    WriteNode(out, part.root);
    out.writeEndDocument();
    return bytes;
}

} // namespace word
