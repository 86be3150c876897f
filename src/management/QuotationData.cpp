#include "management/QuotationData.h"

#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace management {

QStringList Civilities()
{
    QStringList civilities;
    for (int n : {4775, 4549, 4550, 4643, 4641, 4642})
        civilities << startup::Text(n);
    return civilities;
}

QString ComposeAddress(const QString& street, const QString& postcode, const QString& town)
{
    return street.trimmed() + QStringLiteral(" | ") + postcode.trimmed() + QStringLiteral(" | ") + town.trimmed();
}

Address SplitAddress(const QString& address)
{
    const qsizetype bar = address.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {address, {}, {}, false};
    Address parts{address.left(bar).trimmed(), {}, {}, true};
    const QString rest = address.mid(bar + 1).left(255).trimmed();
    const qsizetype second = rest.indexOf(QLatin1Char('|'));
    if (second < 0) {
        parts.postcode = rest;
    } else {
        parts.postcode = rest.left(second).trimmed();
        parts.town = rest.mid(second + 1).trimmed();
    }
    return parts;
}

QString ComposeContact(const QString& civility, const QString& name)
{
    return civility.trimmed() + QLatin1Char(' ') + name.trimmed();
}

Contact SplitContact(const QString& contact)
{
    const qsizetype blank = contact.indexOf(QLatin1Char(' '));
    if (blank < 1)
        return {{}, contact, false};
    const QString word = contact.left(blank).toUpper();
    for (const QString& civility : Civilities()) {
        if (civility.toUpper() == word)
            return {startup::ProperCase(word), contact.mid(blank).trimmed(), true};
    }
    return {{}, contact, true};
}

} // namespace management
