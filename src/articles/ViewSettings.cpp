/*
 * Keeps a window's settings in a text file of nine lines, one value to a line, known only by their
 * position. Reading brings each value into its permitted range, so a damaged or missing file still
 * gives usable settings; writing stores the values as they are.
 */
#include "articles/ViewSettings.h"

#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QFileInfo>

#include <cmath>

namespace articles {

namespace {

constexpr int ViewSettingsOffScreenMargin = 1000;

} // namespace

int SettingsFileNumber(const QStringList& lines, int line)
{
    if (line < 1 || line > lines.size())
        return 0;
    bool ok = false;
    const double value = lines.at(line - 1).trimmed().toDouble(&ok);
    // Reading through a double lets "2.6" give 3. The bounds keep the conversion within int and
    // also turn away infinities and NaN, which then read 0.
    return ok && value > -1e9 && value < 1e9 ? int(std::lround(value)) : 0;
}

QString SettingsFileText(int value)
{
    return (value >= 0 ? QStringLiteral(" ") : QString()) + QString::number(value);
}

QString ViewSettingsPath(const QString& basePath, int directory)
{
    QString name = startup::GetFileNamePart(basePath);
    if (name.isEmpty())
        name = QFileInfo(basePath).fileName();
    // Drops a dot and a three-letter extension by length alone; a name of four characters or fewer
    // becomes empty. Directory 3 then gives the ending " - 03.Sts".
    name.chop(std::min<qsizetype>(4, name.size()));
    return startup::G().UserSettingsFolder + startup::ProperCase(name) +
           QStringLiteral(" - %1.Sts").arg(directory, 2, 10, QLatin1Char('0'));
}

ViewSettings ReadViewSettings(const QString& path, int screenWidth, int screenHeight)
{
    ViewSettings s;
    const QStringList lines = startup::ReadTextLines(path).value_or(QStringList());
    s.sortKey = SettingsFileNumber(lines, 1);
    if (s.sortKey < 0 || s.sortKey > 4)
        s.sortKey = 0;
    // A screen 12000 twips high allows a top of 0 to 11000. The inner max keeps the upper bound
    // from falling below 0 on a small screen, as std::clamp needs ordered bounds.
    s.top = std::clamp(SettingsFileNumber(lines, 2), 0, std::max(0, screenHeight - ViewSettingsOffScreenMargin));
    s.left = std::clamp(SettingsFileNumber(lines, 3), 0, std::max(0, screenWidth - ViewSettingsOffScreenMargin));
    s.mode = SettingsFileNumber(lines, 4) == ReducedMode ? ReducedMode : BrowseMode;
    s.treeShown = SettingsFileNumber(lines, 5) == 1;
    const int virtualMode = SettingsFileNumber(lines, 6);
    s.virtualMode = virtualMode >= 0 && virtualMode <= 7 ? virtualMode : 0;
    s.withDocuments = SettingsFileNumber(lines, 7) != 0;
    s.withWorkbooks = SettingsFileNumber(lines, 8) != 0;
    s.language = std::clamp(SettingsFileNumber(lines, 9), 0, 5);
    return s;
}

bool WriteViewSettings(const QString& path, const ViewSettings& s)
{
    // The order must match the line numbers in ReadViewSettings. The tree flag is written as 1
    // because the reader tests for exactly 1, while the last two flags are written as -1 and read
    // as true for any non-zero value.
    return startup::WriteTextLines(path,
                                   {SettingsFileText(s.sortKey), SettingsFileText(s.top), SettingsFileText(s.left),
                                    SettingsFileText(s.mode), s.treeShown ? QStringLiteral("1") : QStringLiteral("0"),
                                    QString::number(s.virtualMode), SettingsFileText(s.withDocuments ? -1 : 0),
                                    SettingsFileText(s.withWorkbooks ? -1 : 0), QString::number(s.language)});
}

} // namespace articles
