// An XML part of an office document held as a tree that keeps what it read:
// element names with their prefixes, attributes and namespace declarations
// in order, text (white space included), comments and instructions.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace word {

struct XmlNode {
    enum class Kind { Element, Text, CData, Comment, Instruction };
    Kind kind = Kind::Element;
    QString name;                              // an element's qualified name ("w:p"); an instruction's target
    QString text;                              // text, comment or instruction data
    QList<QPair<QString, QString>> attributes; // qualified name and value, declarations included
    std::vector<XmlNode> children;

    static XmlNode element(const QString& name, QList<QPair<QString, QString>> attributes = {});
    static XmlNode textNode(const QString& text);

    bool isElement(const QString& qualifiedName) const { return kind == Kind::Element && name == qualifiedName; }
    // The value of an attribute; none when absent.
    std::optional<QString> attribute(const QString& qualifiedName) const;
    void setAttribute(const QString& qualifiedName, const QString& value);
    // The first child element of that name; null when none.
    XmlNode* child(const QString& qualifiedName);
    // Appends a child and gives it back.
    XmlNode& append(XmlNode node);
    // The text of every text node under this one, in order.
    QString innerText() const;
};

// Visits `node` and every node under it, depth first, until `visit` answers true.
// The path holds the ancestors of the visited node, the root first.
bool VisitNodes(XmlNode& node, const std::function<bool(XmlNode&, std::vector<XmlNode*>& path)>& visit);

struct XmlPart {
    XmlNode root;
    bool standalone = true;
};

// The part read from its bytes; none when it is not well-formed XML or nests elements
// deeper than the walks of a tree can follow.
std::optional<XmlPart> ParseXmlPart(const QByteArray& bytes);
// The part written as UTF-8, with its declaration.
QByteArray WriteXmlPart(const XmlPart& part);

} // namespace word
