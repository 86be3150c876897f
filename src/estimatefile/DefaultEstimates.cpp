/*
 * Parses and writes the template list as plain text lines. Reading and writing share one file name
 * and one separator, so a change to either must cover both, and lists already stored would no
 * longer split.
 */
#include "estimatefile/DefaultEstimates.h"

#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QFileInfo>

namespace estimatefile {

namespace {

const QString Separator = QStringLiteral("/;/");
constexpr int MaxDescription = 255;

QString FileNameOf(const QString& path)
{
    // QFileInfo splits at backslashes only on Windows, so they become slashes first:
    // C:\Jobs\House.txt gives House.txt.
    const QString slashed = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(slashed).fileName();
}

} // namespace

DefaultEstimate DefaultEstimateFor(const QString& path)
{
    return {path, FileNameOf(path).left(MaxDescription)};
}

QString DefaultEstimatesFile()
{
    return startup::G().UserSettingsFolder + QStringLiteral("DefaultEstimates.ini");
}

QList<DefaultEstimate> ReadDefaultEstimates()
{
    QList<DefaultEstimate> entries;
    const auto lines = startup::ReadTextLines(DefaultEstimatesFile());
    if (!lines)
        return entries;
    for (const QString& line : *lines) {
        if (entries.size() >= MaxDefaultEstimateLines)
            break;
        DefaultEstimate entry;
        if (!line.trimmed().isEmpty()) {
            const qsizetype at = line.indexOf(Separator);
            // The first separator splits the line: in a.txt/;/House it is at 5, so the path is
            // a.txt and the description starts at 8. At 0 nothing precedes it, and the rest counts
            // as a path alone.
            if (at > 0) {
                entry.path = line.left(at).trimmed();
                entry.description = line.mid(at + Separator.size()).trimmed().left(MaxDescription);
            } else {
                entry = DefaultEstimateFor((at == 0 ? line.mid(Separator.size()) : line).trimmed());
            }
        }
        entries << entry;
    }
    return entries;
}

bool WriteDefaultEstimates(const QList<DefaultEstimate>& entries)
{
    QStringList lines;
    for (const DefaultEstimate& entry : entries) {
        if (entry.path.trimmed().isEmpty())
            continue;
        const QString description = entry.description.trimmed();
        lines << (description.isEmpty() ? entry.path : entry.path + Separator + description);
    }
    return startup::WriteTextLines(DefaultEstimatesFile(), lines);
}

} // namespace estimatefile
