/*
 * Feeds an opened file to SHA-256 as a device, so its content is never held in memory whole.
 */
#include "platform/shell/FileHash.h"

#include <QCryptographicHash>
#include <QFile>

namespace shell {

QByteArray FileContentHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace shell
