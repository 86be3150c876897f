/*
 * Reads and writes TRV.INI, the store behind the recent files, hidden tools, toolbar options,
 * default fonts and task labels. Single values go through ReadUserInterfaceValue and
 * WriteUserInterfaceValue, which look up the path anew on each call, and the typed readers turn
 * the text into numbers, flags or defaults. RemoveHiddenToolsFromSettings works differently: it
 * filters the raw bytes of the file, so that lines it does not drop stay exactly as they were.
 */
#include "toolbars/UserInterfaceSettings.h"

#include "platform/ini/IniFile.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace toolbars {

namespace {

const QString FileName = QStringLiteral("TRV.INI");

// Blanks around the number are allowed: " 12 " gives 12, while "1.5" and an empty text give
// nothing, which lets callers tell a missing value from 0.
std::optional<int> ParseInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The upper-cased start of a line, padded with blanks to `length`.
QByteArray Head(const QByteArray& line, int length)
{
    // Padding gives a short line the full length, so the comparison with a fixed word simply
    // fails.
    return line.left(length).leftJustified(length, ' ').toUpper();
}

} // namespace

QString UserInterfaceSettingsPath()
{
    const QString folder = startup::G().UserSettingsFolder;
    const QString exact = folder + FileName;
    // The exact name is tried first, so it wins where the file system allows several spellings
    // side by side.
    if (QFile::exists(exact))
        return exact;
    const QStringList names = QDir(folder).entryList({FileName}, QDir::Files); // name filters are case-blind
    return names.isEmpty() ? exact : folder + names.first();
}

QString ReadUserInterfaceValue(const QString& section, const QString& key)
{
    return startup::ReadIniValue(section, key, UserInterfaceSettingsPath());
}

bool WriteUserInterfaceValue(const QString& section, const QString& key, const QString& value)
{
    return ini::WritePrivateProfileString(section, key, value, UserInterfaceSettingsPath());
}

QStringList ReadRecentFiles()
{
    QStringList files;
    for (int n = 1; n <= RecentFileCount; ++n)
        files << ReadUserInterfaceValue(RecentFilesSection, QStringLiteral("RecentFile%1").arg(n));
    return files;
}

QStringList ReadHiddenToolsList()
{
    QStringList ids;
    for (int n = 1;; ++n) {
        // Numbering must have no gaps: with items 1, 2 and 4 stored, the empty item 3 ends the
        // list and 4 is never reached.
        const QString id = ReadUserInterfaceValue(HiddenToolsSection, HiddenToolKey + QString::number(n));
        if (id.isEmpty())
            return ids;
        ids << id;
    }
}

void WriteHiddenToolsList(const QStringList& toolIds)
{
    int n = 1;
    for (const QString& id : toolIds)
        WriteUserInterfaceValue(HiddenToolsSection, HiddenToolKey + QString::number(n++), id);
    // Two IDs write items 1 and 2 and empty item 3. Items 4 and up from a longer earlier list may
    // remain, but reading stops at 3.
    WriteUserInterfaceValue(HiddenToolsSection, HiddenToolKey + QString::number(n), QString());
}

std::optional<bool> ParseBooleanText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Numbers count as flags: "-1" gives true and "0.0" false. An empty text fails to convert, so
    // an absent key yields nothing rather than false.
    const double number = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

ToolbarOptions ReadToolbarOptions()
{
    auto read = [](const char* key) { return ReadUserInterfaceValue(ToolbarOptionsSection, QString::fromUtf8(key)); };
    ToolbarOptions options;
    read("PersonalizedMenus"); // read in turn with the others; the mode is never applied
    options.largeIcons = ParseBooleanText(read("LargeIcons"));
    options.showToolTips = ParseBooleanText(read("ShowToolTips"));
    options.showShortcutsInToolTips = ParseBooleanText(read("ShowShortcutsInToolTips"));
    options.menuAnimations = ParseInteger(read("MenuAnimations"));
    return options;
}

void WriteToolbarOptions(const toolbar::ToolBarModel& model)
{
    // These are the two words that ParseBooleanText accepts, so written options read back
    // unchanged.
    auto boolean = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    auto write = [](const char* key, const QString& value) {
        WriteUserInterfaceValue(ToolbarOptionsSection, QString::fromUtf8(key), value);
    };
    write("PersonalizedMenus", QString::number(model.personalizedMenus()));
    write("LargeIcons", boolean(model.largeIcons()));
    write("ShowToolTips", boolean(model.showToolTips()));
    write("ShowShortcutsInToolTips", boolean(model.showShortcutsInToolTips()));
    write("MenuAnimations", QString::number(model.menuAnimation()));
}

DefaultFont ReadDefaultFont(int slot)
{
    DefaultFont font;
    const QString value = ReadUserInterfaceValue(QStringLiteral("Police"), QStringLiteral("Police%1").arg(slot));
    // Six fields, then the colour as the rest of the value.
    QStringList fields = value.split(QLatin1Char(';'));
    // With "F;10;True;False;False;1;255;9" there are eight parts; the last two are joined again to
    // "255;9", which is no integer, so the colour becomes 0.
    if (fields.size() > 7)
        fields = fields.mid(0, 6) << QStringList(fields.mid(6)).join(QLatin1Char(';'));
    for (QString& field : fields)
        field = field.trimmed();
    // Counts from 1 and gives an empty text past the end, so a short or absent value leads to the
    // zero and false defaults.
    auto field = [&](int n) { return fields.value(n - 1); };
    auto isTrue = [](const QString& text) { return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; };
    font.name = field(1);
    font.size = ParseInteger(field(2)).value_or(0);
    font.bold = isTrue(field(3));
    font.italic = isTrue(field(4));
    font.underline = isTrue(field(5));
    font.alignment = ParseInteger(field(6)).value_or(0);
    bool ok = false;
    const qint32 color = field(7).toInt(&ok);
    font.color = ok ? color : 0;
    return font;
}

NewTaskLabels ReadNewTaskLabels()
{
    NewTaskLabels labels{ReadUserInterfaceValue(QStringLiteral("NewTask"), QStringLiteral("TextTask")),
                         ReadUserInterfaceValue(QStringLiteral("NewTask"), QStringLiteral("TextSTask"))};
    if (labels.task.isEmpty())
        labels.task = QStringLiteral("A");
    if (labels.subTask.isEmpty())
        labels.subTask = QStringLiteral(".1");
    return labels;
}

bool RemoveHiddenToolsFromSettings()
{
    const QString path = UserInterfaceSettingsPath();
    QFile source(path);
    if (!source.exists() || !source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = source.readAll();
    source.close();

    const QString copy = startup::G().UserSettingsFolder + QStringLiteral("Temp.Ini");
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(copy);
    QFile::copy(path, copy);

    // Lines keep their own endings; only the two kinds of hidden-tool lines go.
    QByteArray kept;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        // The end lies just past the newline, or at the end of the content for a last line without
        // one.
        end = end < 0 ? content.size() : end + 1;
        const QByteArray line = content.mid(start, end - start);
        QByteArray bare = line;
        while (bare.endsWith('\n') || bare.endsWith('\r'))
            bare.chop(1);
        // "NoVisibleItem12=..." is cut to 13 bytes and upper-cased, so any item number and letter
        // case match.
        if (Head(bare, 13) != "NOVISIBLEITEM" && Head(bare, 15) != "[NOVISIBLEMENU]")
            kept += line;
        start = end;
    }
    // The new file replaces the old one only once it is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // After cancelWriting, commit discards the new data and returns false, which leaves the old
    // file in place.
    if (file.write(kept) != kept.size() || !file.flush())
        file.cancelWriting();
    return file.commit();
}

} // namespace toolbars
