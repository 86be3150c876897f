// Helpers of the settings-folder tests.
#pragma once

#include "TestSupport.h"

#include <QString>
#include <QStringList>

namespace settingstest {

// The lines of a text file written with CR LF ends.
inline QStringList FileLines(const QString& path)
{
    const QString text = QString::fromUtf8(testsupport::ReadFile(path));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace settingstest
