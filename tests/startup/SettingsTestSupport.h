// Helpers of the settings-folder tests.
#pragma once

#include "TestSupport.h"

#include <QString>
#include <QStringList>

#include <unistd.h>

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

// File permissions do not stop the superuser: read-only cases are skipped then.
inline bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace settingstest
