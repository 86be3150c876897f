#include "estimate/tasks/TaskKeys.h"

#include "startup/GeneralUtilities.h"

#include <charconv>

namespace tasks {

int ReturnIndent(const QString& key)
{
    int depth = 0;
    for (int pair = 0; pair < 8; ++pair) {
        const QStringView digits = QStringView(key).mid(2 * pair, 2);
        // The value first: the case-blind comparison is left for the pair that ends the key.
        const bool used =
            (!digits.isEmpty() && startup::HexToByte(digits) > 0) || digits.compare(u"FF", Qt::CaseInsensitive) == 0;
        if (!used)
            break;
        ++depth;
    }
    return depth;
}

bool IsBufferKey(const QString& key)
{
    return key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive) ||
           key.startsWith(QLatin1String("ZZ"), Qt::CaseInsensitive);
}

QString NodeKey(int position)
{
    // One per tree node: the digits without the locale-aware number formatting.
    char key[16];
    char* end = std::to_chars(key, key + sizeof key - 1, position).ptr;
    *end++ = 'A';
    return QString::fromLatin1(key, end - key);
}

int NodePosition(const QString& nodeKey)
{
    int end = 0;
    while (end < nodeKey.size() && nodeKey[end].isDigit())
        ++end;
    return nodeKey.left(end).toInt();
}

} // namespace tasks
