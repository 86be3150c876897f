/*
 * Reads the temporary file Update.TMP into an UpdateParameters: the first 21 lines fill Choices
 * and the rest go to Lines, with the flags of the range lines joined into Ranges on the way.
 */
#include "estimate/calc/UpdateParameters.h"

#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QFileInfo>

namespace calc {

namespace {

const QString kFirstRangeMarker = QStringLiteral("([01-40])");
constexpr int kRangeMarkerLength = 9;
constexpr int kRangeFlagsLength = 40;

QString RangeFlags(const QString& line)
{
    return line.mid(kRangeMarkerLength, kRangeFlagsLength);
}

} // namespace

bool ReadUpdateParameters(UpdateParameters& parameters)
{
    const QString path = startup::G().TempFolder + QStringLiteral("Update.TMP");
    if (!QFileInfo(path).isFile())
        return false;
    const std::optional<QStringList> read = startup::ReadTextLines(path);
    if (!read)
        return false;
    const QStringList& lines = *read;
    qsizetype at = 0;
    // A file with fewer than 21 lines leaves the remaining choices empty.
    for (QString& choice : parameters.Choices)
        choice = at < lines.size() ? lines.at(at++) : QString();
    parameters.Lines.clear();
    while (at < lines.size()) {
        QString line = lines.at(at++);
        if (line.left(kRangeMarkerLength) == kFirstRangeMarker) {
            parameters.Ranges = RangeFlags(line);
            // The two range lines that follow, when the file holds them.
            for (int next = 0; next < 2 && at < lines.size(); ++next) {
                line = lines.at(at++);
                // Joined in order, full lines of 40 flags put column n at index n - 1, so column
                // 81 is at 80.
                parameters.Ranges += RangeFlags(line);
            }
        }
        parameters.Lines << line;
    }
    return true;
}

} // namespace calc
