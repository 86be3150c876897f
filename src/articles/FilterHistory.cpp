/*
 * Keeps an article base's filter patterns in a text file of the user's settings folder. The path
 * is worked out first, the offered patterns are read from it, and saving writes them back with the
 * newest one last.
 */
#include "articles/FilterHistory.h"

#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

namespace articles {

using startup::Text;

namespace {

bool SamePattern(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString FilterHistoryPath(const QString& basePath, int directory)
{
    QString name = startup::GetFileNamePart(basePath);
    // "Parts[2].mdb" with directory 3 gives "Parts - 03.FLT"; a name that starts with "[" only
    // loses its last four characters.
    if (const qsizetype bracket = name.indexOf(QLatin1Char('[')); bracket > 0)
        name.truncate(bracket);
    else if (name.size() > 4)
        name.chop(4);
    return startup::G().UserSettingsFolder + name.trimmed() +
           QStringLiteral(" - %1.FLT").arg(directory, 2, 10, QLatin1Char('0'));
}

QStringList ReadFilterHistory(const QString& path)
{
    const QStringList lines = startup::ReadTextLines(path).value_or(QStringList()).mid(0, FilterHistoryRead);
    QStringList patterns;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.trimmed() == Text(6342))
            continue;
        if (patterns.size() < FilterHistoryListed)
            patterns << line;
    }
    return patterns;
}

bool SaveFilterHistory(const QString& path, const QStringList& remembered, const QString& requested)
{
    QStringList lines;
    for (const QString& pattern : remembered)
        if (!pattern.trimmed().isEmpty() && !SamePattern(pattern, requested))
            lines << pattern;
    if (!requested.trimmed().isEmpty())
        lines << requested;
    // The cut takes lines from the front, so the oldest patterns go first: of 27 lines the first 2
    // are dropped.
    return startup::WriteTextLines(path, lines.mid(std::max<qsizetype>(0, lines.size() - FilterHistoryListed)));
}

} // namespace articles
