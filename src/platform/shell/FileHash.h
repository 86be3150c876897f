// The fingerprint of a file's content, to tell a changed work copy.
#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

// The SHA-256 of the file's content; empty when it cannot be read.
QByteArray FileContentHash(const QString& path);

} // namespace shell
