// What a word-processing document made by the program says: its main part, its paragraphs
// and table rows as text, and amounts as the user writes them.
#pragma once

#include "TestSupport.h"

#include "exchange/word/XmlTree.h"
#include "platform/zip/Members.h"
#include "startup/Globals.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace mainwindowtest {

// The main part of the document at `path`; empty when it has none.
inline QByteArray DocumentPart(const QString& path)
{
    QList<zip::Member> members;
    zip::ReadMembers(path, members);
    for (const zip::Member& member : members)
        if (member.name == "word/document.xml")
            return member.data;
    return {};
}

inline QString ShownCents(double value)
{
    return QString::number(value, 'f', 2).replace('.', startup::G().DecimalSeparator);
}

// The paragraphs of a document part outside its tables, and its table rows with their
// cells joined by "|".
struct DocumentTexts {
    QStringList paragraphs;
    QStringList rows;
};

inline DocumentTexts TextsOf(const QByteArray& part)
{
    std::optional<word::XmlPart> xml = word::ParseXmlPart(part);
    DocumentTexts texts;
    if (!xml)
        return texts;
    word::VisitNodes(xml->root, [&](word::XmlNode& node, std::vector<word::XmlNode*>& path) {
        if (node.isElement("w:tr")) {
            QStringList cells;
            for (const word::XmlNode& cell : node.children)
                if (cell.isElement("w:tc"))
                    cells.push_back(cell.innerText());
            texts.rows.push_back(cells.join('|'));
            return false;
        }
        const bool inTable =
            std::any_of(path.begin(), path.end(), [](word::XmlNode* n) { return n->isElement("w:tbl"); });
        if (node.isElement("w:p") && !inTable)
            texts.paragraphs.push_back(node.innerText());
        return false;
    });
    return texts;
}

} // namespace mainwindowtest
