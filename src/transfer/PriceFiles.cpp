#include "transfer/PriceFiles.h"

#include <QFile>

namespace transfer {

QString ReadPriceFileLanguage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the first line is read: price files run to a million lines.
    const QString line = QString::fromLatin1(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QLatin1String marker("LANG:");
    const QString code = line.toUpper().startsWith(marker) ? line.mid(marker.size(), 2) : line.left(2);
    return code.trimmed().toUpper();
}

} // namespace transfer
