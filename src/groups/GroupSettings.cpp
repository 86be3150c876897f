/*
 * Keeps two small text files per group base and directory: the window's settings and the filter
 * history. The path functions derive the file names from the base's name, and the readers treat an
 * unreadable file as an empty one. Settings are identified by line number alone, so
 * WriteGroupSettings and ReadGroupSettings must agree on the order. Values are brought into range
 * on reading, not on writing.
 */
#include "groups/GroupSettings.h"

#include "articles/ViewSettings.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QFileInfo>

namespace groups {

namespace {

// Twips kept between the window's top left corner and the screen's right and bottom edges: on a
// screen 19200 wide, `left` is at most 18200.
constexpr int OffScreenMargin = 1000;
constexpr int MaximumSplitter = 9000;

QString BaseFileName(const QString& basePath)
{
    const QString name = startup::GetFileNamePart(basePath);
    return name.isEmpty() ? QFileInfo(basePath).fileName() : name;
}

// Directory 3 gives " - 03".
QString DirectoryText(int directory)
{
    return QStringLiteral(" - %1").arg(directory, 2, 10, QLatin1Char('0'));
}

// 0 stands for no saved position and gives the default. Single pick mode takes other values as
// they are, while browse mode holds them within 500 to 9000, so 300 becomes 500.
int SplitterFor(int value, int mode)
{
    if (value == 0)
        return DefaultSplitter;
    if (mode == SinglePickMode)
        return value;
    return std::clamp(value, mode == EditMode ? 750 : 500, MaximumSplitter);
}

} // namespace

QString GroupSettingsPath(const QString& basePath, int directory)
{
    QString name = BaseFileName(basePath).trimmed();
    // The last four characters are taken as the extension without a look at them: "WALLS.GRP"
    // leaves "WALLS".
    name.chop(std::min<qsizetype>(4, name.size()));
    return startup::G().UserSettingsFolder +
           startup::ProperCase(name + DirectoryText(directory) + QStringLiteral(".STG"));
}

GroupWindowSettings ReadGroupSettings(const QString& path, int screenWidth, int screenHeight)
{
    using articles::SettingsFileNumber;
    const QStringList lines = startup::ReadTextLines(path).value_or(QStringList());
    GroupWindowSettings s;
    s.listOrder = SettingsFileNumber(lines, 1);
    if (s.listOrder < 0 || s.listOrder > 2)
        s.listOrder = 0;
    // The inner max keeps the upper bound from falling below 0 on a tiny screen, since std::clamp
    // needs its bounds in order.
    s.top = std::clamp(SettingsFileNumber(lines, 2), 0, std::max(0, screenHeight - OffScreenMargin));
    s.left = std::clamp(SettingsFileNumber(lines, 3), 0, std::max(0, screenWidth - OffScreenMargin));
    // Edit mode is not restored: a saved 1, like an unknown value, opens in browse mode.
    s.mode = SettingsFileNumber(lines, 4) == SinglePickMode ? SinglePickMode : BrowseMode;
    s.firstViewChoice = SettingsFileNumber(lines, 5) != 0;
    s.options = {SettingsFileNumber(lines, 6) != 0, SettingsFileNumber(lines, 7) != 0,
                 SettingsFileNumber(lines, 8) != 0, SettingsFileNumber(lines, 12) != 0};
    const int width = SettingsFileNumber(lines, 9);
    const int height = SettingsFileNumber(lines, 10);
    s.width = width >= MinimumWidth ? width : MinimumWidth;
    s.height = height >= MinimumHeight ? height : MinimumHeight;
    s.splitter = SplitterFor(SettingsFileNumber(lines, 11), s.mode);
    return s;
}

bool WriteGroupSettings(const QString& path, const GroupWindowSettings& s)
{
    using articles::SettingsFileText;
    // True is written as -1; the reader takes anything but 0 as true.
    const auto flag = [](bool value) { return SettingsFileText(value ? -1 : 0); };
    return startup::WriteTextLines(path,
                                   {SettingsFileText(s.listOrder), SettingsFileText(s.top), SettingsFileText(s.left),
                                    SettingsFileText(s.mode), flag(s.firstViewChoice), flag(s.options[0]),
                                    flag(s.options[1]), flag(s.options[2]), SettingsFileText(s.width),
                                    SettingsFileText(s.height), SettingsFileText(s.splitter), flag(s.options[3])});
}

QString FilterHistoryPath(const QString& basePath, int directory)
{
    QString name = BaseFileName(basePath);
    // The search starts at the second character, so a name that begins with "[" is not cut to
    // nothing. "Walls[2].GRP" and "Walls.GRP" both give "Walls".
    const qsizetype bracket = name.indexOf(QLatin1Char('['), 1);
    if (bracket > 0)
        name = name.left(bracket);
    else if (name.size() > 4)
        name.chop(4);
    return startup::G().UserSettingsFolder + name.trimmed() + DirectoryText(directory) + QStringLiteral(".FLG");
}

QStringList ReadFilterHistory(const QString& path, const QString& firstEntry)
{
    QStringList history;
    for (const QString& line : startup::ReadTextLines(path).value_or(QStringList())) {
        // The limit counts kept lines; those equal to `firstEntry` use up no slot.
        if (history.size() == FilterHistorySize)
            break;
        if (line.trimmed().compare(firstEntry.trimmed(), Qt::CaseInsensitive) != 0)
            history << line;
    }
    return history;
}

bool WriteFilterHistory(const QString& path, const QStringList& history, const QString& pattern)
{
    const QString wanted = pattern.trimmed();
    QStringList lines;
    bool present = false;
    // Stops at 25 lines to leave room for the pattern. A history of a, b, c with the new pattern d
    // is written as c, b, a, d.
    for (qsizetype slot = std::min<qsizetype>(history.size(), FilterHistorySize) - 1;
         slot >= 0 && lines.size() < FilterHistorySize - 1; --slot) {
        const QString entry = history.at(slot);
        if (entry.trimmed().isEmpty())
            continue;
        lines << entry;
        // The comparison ignores case and outer spaces, so "Door " already counts as "door".
        present = present || entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
    }
    if (!present)
        lines << pattern;
    startup::WriteTextLines(path, lines);
    return !present;
}

} // namespace groups
