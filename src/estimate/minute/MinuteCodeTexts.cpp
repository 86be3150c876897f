/*
 * Builds the "05 - EUR" and "EUR [05]" texts and the picker lists made of them. KindListItems
 * forms each item through CodeText, so both list orders share one spelling.
 */
#include "estimate/minute/MinuteCodeTexts.h"

#include <algorithm>
#include <vector>

namespace minute {

QString CodeText(int number, const QString& name, bool nameFirst, int digits)
{
    // The width only pads: 5 with two digits gives "05", while 123 stays "123".
    const QString code = QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
    if (nameFirst)
        return name + QStringLiteral(" [") + code + QLatin1Char(']');
    return code + QStringLiteral(" - ") + name;
}

QStringList KindListItems(const std::array<QString, 100>& names, const std::array<bool, 100>& present, bool nameFirst)
{
    QStringList items;
    if (!nameFirst) {
        // Two passes, present numbers before the others, keep number order within each part.
        for (const bool wanted : {true, false})
            for (int n = 1; n < 100; ++n)
                if (present[std::size_t(n)] == wanted)
                    items << CodeText(n, names[std::size_t(n)], false);
        return items;
    }
    std::vector<std::pair<QString, int>> named;
    for (int n = 1; n < 100; ++n)
        if (!names[std::size_t(n)].trimmed().isEmpty())
            named.emplace_back(names[std::size_t(n)].trimmed(), n);
    // Names differing only in case compare equal; the stable sort then leaves them in number
    // order.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, n] : named)
        items << CodeText(n, name, true);
    return items;
}

} // namespace minute
