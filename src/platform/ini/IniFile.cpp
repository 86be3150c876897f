#include "platform/ini/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace ini {

namespace {

// The file as lines, with what is needed to write it back the way it was.
struct Document {
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    QByteArray original; // the bytes read; empty for a missing file
};

// The file's lines; an empty document when the file does not exist, nothing
// when it exists but cannot be read.
std::optional<Document> Load(const QString& path)
{
    Document doc;
    QFile file(path);
    if (!file.exists())
        return doc;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    doc.original = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(doc.original);
    if (utf8.hasError())
        text = QString::fromLatin1(doc.original);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r'))
        doc.lineEnd = QStringLiteral("\r\n");
    doc.lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        doc.lines.removeLast();
    for (QString& line : doc.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return doc;
}

// Writes the document through a temporary file beside `path`, renamed over the
// old file once complete; an unchanged document is not written again.
bool Save(const Document& doc, const QString& path)
{
    QString text;
    for (const QString& line : doc.lines)
        text += line + doc.lineEnd;
    const QByteArray bytes = text.toUtf8();
    if (!doc.original.isEmpty() && bytes == doc.original)
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Qt 6.4's commit() renames a file whose buffered write failed: flush and
    // check first, so that a short file never replaces the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        file.cancelWriting();
    return file.commit();
}

// Blanks are the ASCII white space only: a no-break space is part of a value.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v') ||
           c == QLatin1Char('\f');
}

QStringView TrimBlanks(QStringView s)
{
    while (!s.isEmpty() && IsBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && IsBlank(s.back()))
        s.chop(1);
    return s;
}

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section a header line opens, or nothing for another line.
std::optional<QStringView> SectionOf(QStringView line)
{
    line = TrimBlanks(line);
    if (!line.startsWith(QLatin1Char('[')))
        return std::nullopt;
    line = line.mid(1);
    const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
    return TrimBlanks(close >= 0 ? line.left(close) : line);
}

// The key of a "key=value" line, or nothing for a comment or a line without "=".
std::optional<QStringView> KeyOf(QStringView line)
{
    const QStringView trimmed = TrimBlanks(line);
    if (trimmed.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return TrimBlanks(line.left(equals));
}

QString ValueOf(QStringView line)
{
    QStringView value = TrimBlanks(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

// Calls `visit(index, key)` for each key line of every block of `section`, and
// gives the header of the first block and the last non-blank line of the last.
struct SectionSpan {
    int header = -1;
    int lastContent = -1;
};

template <typename Visit> SectionSpan WalkSection(const Document& doc, const QString& section, Visit visit)
{
    SectionSpan span;
    const QStringView wanted = TrimBlanks(section);
    bool inside = false;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const QString& line = doc.lines.at(i);
        if (const auto name = SectionOf(line)) {
            inside = SameName(*name, wanted);
            if (inside && span.header < 0)
                span.header = i;
            if (inside)
                span.lastContent = i;
            continue;
        }
        if (!inside)
            continue;
        if (!TrimBlanks(line).isEmpty())
            span.lastContent = i;
        if (const auto key = KeyOf(line))
            visit(i, *key);
    }
    return span;
}

// Line breaks, and characters that would read back as another section or key,
// would change the structure of the file.
bool CanWrite(const QString& section, const QString& key, const QString& value)
{
    const auto hasBreak = [](const QString& s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    const QStringView name = TrimBlanks(key);
    return !hasBreak(section) && !hasBreak(key) && !hasBreak(value) && !section.contains(QLatin1Char(']')) &&
           !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'));
}

} // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue, int size,
                                const QString& path)
{
    if (size <= 0)
        return {};
    std::optional<QString> found;
    if (const auto doc = Load(path)) {
        const QString wanted = TrimBlanks(key).toString();
        WalkSection(*doc, section, [&](int index, QStringView name) {
            if (!found && SameName(name, wanted))
                found = ValueOf(doc->lines.at(index));
        });
    }
    QString value;
    if (found) {
        value = *found;
    } else {
        value = defaultValue;
        while (value.endsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char('\t')))
            value.chop(1);
    }
    return value.left(size - 1);
}

QStringList GetPrivateProfileKeys(const QString& section, const QString& path)
{
    QStringList keys;
    if (const auto doc = Load(path))
        WalkSection(*doc, section, [&](int, QStringView name) { keys.append(name.toString()); });
    return keys;
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& path)
{
    if (path.isEmpty() || !CanWrite(section, key, value))
        return false;
    auto doc = Load(path);
    if (!doc)
        return false;
    const QString wanted = TrimBlanks(key).toString();
    int keyLine = -1;
    const SectionSpan span = WalkSection(*doc, section, [&](int index, QStringView name) {
        if (keyLine < 0 && SameName(name, wanted))
            keyLine = index;
    });
    if (keyLine >= 0) {
        const QString spelling = KeyOf(doc->lines.at(keyLine))->toString();
        doc->lines[keyLine] = spelling + QLatin1Char('=') + value;
    } else if (span.header >= 0) {
        doc->lines.insert(span.lastContent + 1, wanted + QLatin1Char('=') + value);
    } else {
        doc->lines.append(QLatin1Char('[') + TrimBlanks(section).toString() + QLatin1Char(']'));
        doc->lines.append(wanted + QLatin1Char('=') + value);
    }
    return Save(*doc, path);
}

bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& path)
{
    auto doc = Load(path);
    if (!doc)
        return false;
    const QString wanted = TrimBlanks(key).toString();
    QList<int> keyLines;
    WalkSection(*doc, section, [&](int index, QStringView name) {
        if (SameName(name, wanted))
            keyLines.append(index);
    });
    if (keyLines.isEmpty())
        return true;
    for (auto it = keyLines.crbegin(); it != keyLines.crend(); ++it)
        doc->lines.removeAt(*it);
    return Save(*doc, path);
}

} // namespace ini
