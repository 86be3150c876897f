// The composite texts of the management records: a client's address (street, postcode
// and town joined by " | ") and contact (civility, one blank, the name).
#pragma once

#include <QString>
#include <QStringList>

namespace management {

// The six civilities, in the order the civility lists show them.
QStringList Civilities();

struct Address {
    QString street;
    QString postcode;
    QString town;
    bool barred = false; // the text held a "|": postcode and town were read from it
};

// Street, " | ", postcode, " | ", town, each part trimmed.
QString ComposeAddress(const QString& street, const QString& postcode, const QString& town);
// Split at the first "|" (the part before it, trimmed, is the street), the rest at its first
// "|" into postcode and town, each trimmed. Without a "|" the whole text is the street, as
// stored, and `barred` is false.
Address SplitAddress(const QString& address);

struct Contact {
    QString civility; // in proper case; empty when the first word is no civility
    QString name;
    bool hasBlank = false; // a blank at position 2 or later: the text could carry a civility
};

// Civility and name, each trimmed, joined by one blank.
QString ComposeContact(const QString& civility, const QString& name);
// A first word that is one of the civilities (compared in upper case) is the civility and
// the rest, trimmed, the name; otherwise the whole text is the name.
Contact SplitContact(const QString& contact);

} // namespace management
