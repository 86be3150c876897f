/*
 * Keeps typed registry values in an INI file and answers questions about keys and values from its
 * lines. A root key selects the section, the escaped key path and value name form the entry, and
 * the value is stored as a type tag followed by its data. Reading goes the opposite way, through
 * ReadEntry and Decode. No contents are held in memory between calls, so each operation works on
 * the file as it is then. A key needs no line of its own while a value or a key below it has one.
 */
#include "platform/registry/Registry.h"

#include "platform/ini/IniFile.h"
#include "platform/shell/Folders.h"

#include <algorithm>
#include <limits>

namespace registry {

namespace {

constexpr QLatin1Char kValueSeparator('|');
constexpr QLatin1Char kKeySeparator('\\');

// An unknown root gives an empty name, which the public functions take as the sign to refuse the
// call.
QString SectionOf(Hkey root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    default: return {};
    }
}

// Percent-escapes what the INI format would change or read another way:
// "%", control characters, the separators "|" and "=", a leading "[" or ";",
// and blanks at either end.
QString Escape(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool atEnd = i == 0 || i == text.size() - 1;
        const bool special = c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('%') ||
                             c == kValueSeparator || c == QLatin1Char('=') || c == QLatin1Char('[') ||
                             c == QLatin1Char(';') || (atEnd && (c == QLatin1Char(' ') || c == QLatin1Char('\t')));
        // The characters chosen above are all below 0x80, so two hex digits are enough: "a=b"
        // becomes "a%3Db".
        if (special)
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString Unescape(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        const int code = text.at(i) == QLatin1Char('%') ? text.mid(i + 1, 2).toInt(&ok, 16) : 0;
        // Both digits must be present; otherwise the percent sign is kept as plain text, as in
        // "100%".
        if (ok && i + 2 < text.size()) {
            out += QChar(code);
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// The key path without empty parts: "a\\b\" is "a\b".
QString Normalized(const QString& subKey)
{
    return subKey.split(kKeySeparator, Qt::SkipEmptyParts).join(kKeySeparator);
}

// Escapes part by part, so that blanks at the ends of each part survive, while the backslashes
// between parts stay readable.
QString KeyEntry(const QString& subKey)
{
    const QStringList parts = Normalized(subKey).split(kKeySeparator, Qt::SkipEmptyParts);
    QStringList escaped;
    for (const QString& part : parts)
        escaped.append(Escape(part));
    return escaped.join(kKeySeparator);
}

// The separator is written even for an empty name, so that value's entry "path|" stays distinct
// from the key's own line "path".
QString ValueEntry(const QString& subKey, const QString& name)
{
    return KeyEntry(subKey) + kValueSeparator + Escape(name);
}

// The leading tag also protects quotes around a text, because the INI reader drops a pair only
// when it encloses the whole stored value. A dword of 255 is stored as "dword:000000ff", and other
// types carry their decimal number, as in "hex(3):0aff".
QString Encode(const Value& value)
{
    switch (value.type) {
    case REG_SZ: return QStringLiteral("sz:") + Escape(value.text);
    case REG_EXPAND_SZ: return QStringLiteral("expand_sz:") + Escape(value.text);
    case REG_DWORD: return QStringLiteral("dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
    default: return QStringLiteral("hex(%1):").arg(value.type) + QString::fromLatin1(value.bytes.toHex());
    }
}

std::optional<Value> Decode(const QString& stored)
{
    // Only the first colon ends the tag; later ones belong to the data. A missing entry or a key's
    // own line reads as empty, has no colon and so gives no value, whereas "sz:" is an existing
    // empty string.
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QString tag = stored.left(colon);
    const QString data = stored.mid(colon + 1);
    if (tag == QLatin1String("sz"))
        return Value::String(Unescape(data));
    if (tag == QLatin1String("expand_sz"))
        return Value::String(Unescape(data), REG_EXPAND_SZ);
    bool ok = false;
    if (tag == QLatin1String("dword")) {
        const std::uint32_t number = data.toUInt(&ok, 16);
        return ok && data.size() <= 8 ? std::optional(Value::Dword(number)) : std::nullopt;
    }
    if (tag.startsWith(QLatin1String("hex(")) && tag.endsWith(QLatin1Char(')'))) {
        const std::uint32_t type = tag.mid(4, tag.size() - 5).toUInt(&ok);
        // Types with a tag of their own are refused here, since their data belongs in text or
        // dword, not in bytes. For "hex(11)" the number cut out is 11.
        if (ok && type != REG_SZ && type != REG_EXPAND_SZ && type != REG_DWORD)
            return Value::Binary(type, QByteArray::fromHex(data.toLatin1()));
    }
    return std::nullopt;
}

// The key path of a line of the file (the part before the value name).
QString KeyPathOf(const QString& entry)
{
    // A key's own line has no separator; the index is then -1, for which left() returns the whole
    // line.
    return Unescape(QStringView(entry).left(entry.indexOf(kValueSeparator)));
}

// Looks at the entry names because a key's own line has an empty value, which ReadEntry could not
// tell from a missing one.
bool HasEntry(const QString& section, const QString& entry)
{
    const QStringList entries = ini::GetPrivateProfileKeys(section, RegistryFile());
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const QString& e) { return e.compare(entry, Qt::CaseInsensitive) == 0; });
}

QString ReadEntry(const QString& section, const QString& entry)
{
    // The largest possible size keeps long values from being cut.
    return ini::GetPrivateProfileString(section, entry, QString(), std::numeric_limits<int>::max(), RegistryFile());
}

} // namespace

QString RegistryFile()
{
    return shell::HomeRoot() + QStringLiteral("registry.ini");
}

bool KeyExists(Hkey root, const QString& subKey)
{
    const QString section = SectionOf(root);
    if (section.isEmpty())
        return false;
    const QString key = Normalized(subKey);
    if (key.isEmpty())
        return true;
    // The trailing backslash limits the match to whole parts: with only "Software\App|Name"
    // stored, "Software" and "Software\App" exist, but "Soft" does not.
    const QString below = key + kKeySeparator;
    const QStringList entries = ini::GetPrivateProfileKeys(section, RegistryFile());
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QString& entry) {
        const QString path = KeyPathOf(entry);
        return path.compare(key, Qt::CaseInsensitive) == 0 || path.startsWith(below, Qt::CaseInsensitive);
    });
}

bool CreateKey(Hkey root, const QString& subKey)
{
    const QString section = SectionOf(root);
    if (section.isEmpty())
        return false;
    // Avoids a rewrite when any line already implies the key; this also covers an empty path,
    // which stands for the root itself.
    if (KeyExists(root, subKey))
        return true;
    if (!shell::EnsureFolder(shell::HomeRoot()))
        return false;
    return ini::WritePrivateProfileString(section, KeyEntry(subKey), QString(), RegistryFile());
}

bool SetValue(Hkey root, const QString& subKey, const QString& name, const Value& value)
{
    const QString section = SectionOf(root);
    if (section.isEmpty() || !shell::EnsureFolder(shell::HomeRoot()))
        return false;
    // One line holds the value and makes its key exist: a single rewrite.
    return ini::WritePrivateProfileString(section, ValueEntry(subKey, name), Encode(value), RegistryFile());
}

std::optional<Value> QueryValue(Hkey root, const QString& subKey, const QString& name)
{
    const QString section = SectionOf(root);
    if (section.isEmpty())
        return std::nullopt;
    return Decode(ReadEntry(section, ValueEntry(subKey, name)));
}

bool DeleteValue(Hkey root, const QString& subKey, const QString& name)
{
    const QString section = SectionOf(root);
    if (section.isEmpty())
        return false;
    const QString entry = ValueEntry(subKey, name);
    // A value that is already absent counts as deleted, without writing the file.
    if (!HasEntry(section, entry))
        return true;
    // The key outlives its last value: give it its own line first.
    const QString key = KeyEntry(subKey);
    if (!HasEntry(section, key) && !ini::WritePrivateProfileString(section, key, QString(), RegistryFile()))
        return false;
    // Removed last: if this rewrite fails, the value is still there and the added key line changes
    // nothing about which keys exist.
    return ini::DeletePrivateProfileKey(section, entry, RegistryFile());
}

} // namespace registry
