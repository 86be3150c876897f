/*
 * Reads and writes a table of users and their rights as fixed-width records without line ends, and
 * answers which right the current user has. Text passes through Cp1252 one byte to one character,
 * so a column in the string is the same column in the file. Lookups compare trimmed, upper-case
 * names and fall back to "RO" once a rights file exists.
 */
#include "database/RightsFile.h"

#include "platform/sheet/Entry.h"
#include "platform/shell/Folders.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"

#include <QFile>
#include <QSaveFile>

namespace database {

namespace {

// Together with five rights of 5 this must make RightsRecordLength: 50 + 5 * 5 = 75.
constexpr int UserLength = 50;
constexpr int RightLength = 5;

QString Decode(const QByteArray& bytes)
{
    QString text(bytes.size(), QChar(u' '));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = sheet::Cp1252Char(static_cast<unsigned char>(bytes[i]));
    return text;
}

// A character without a Cp1252 code becomes "?", which keeps the length and so the columns after
// it.
QByteArray Encode(const QString& text)
{
    QByteArray bytes(text.size(), ' ');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = sheet::Cp1252Code(text[i]);
        bytes[i] = char(code < 0 ? '?' : code);
    }
    return bytes;
}

// Cuts a longer text and fills a shorter one with blanks, to exactly the given length.
QString Padded(const QString& text, int length)
{
    return text.left(length).leftJustified(length, u' ');
}

// The index into RightsRecord::rights, or -1 for another name; the comparison is case-sensitive.
int KindColumn(const QString& kind)
{
    if (kind == u"DISCOUNTS")
        return 0;
    if (kind == u"ARTICLES")
        return 1;
    if (kind == u"GROUPS")
        return 2;
    if (kind == u"VIRTUAL")
        return 3;
    return -1;
}

} // namespace

std::optional<std::vector<RightsRecord>> ReadRightsFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::vector<RightsRecord> records;
    while (int(records.size()) < MaxRightsRecords && !file.atEnd()) {
        const QByteArray bytes = file.read(RightsRecordLength);
        if (bytes.isEmpty())
            break;
        // A short last record is filled up with blanks, so its missing rights read as empty.
        const QString record = Padded(Decode(bytes), RightsRecordLength);
        RightsRecord entry;
        entry.user = record.left(UserLength).trimmed().toUpper();
        // For i = 2, the groups, the right is taken from column 50 + 2 * 5 = 60.
        for (int i = 0; i < 5; ++i)
            entry.rights[std::size_t(i)] = record.mid(UserLength + i * RightLength, RightLength).trimmed();
        records.push_back(entry);
    }
    // Tells a read error from the plain end of the file; records read so far are then discarded.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return records;
}

bool WriteRightsFile(const QString& path, const std::vector<RightsRecord>& records)
{
    QByteArray bytes;
    for (const RightsRecord& record : records) {
        QString line = Padded(record.user.trimmed(), UserLength).toUpper();
        for (const QString& right : record.rights) {
            const QString value = right.trimmed().toUpper();
            line += Padded(value.isEmpty() ? QStringLiteral("RW") : value, RightLength);
        }
        bytes += Encode(line);
    }
    // Writes to a temporary file that takes the place of the old one at commit, so a failed write
    // leaves the old file and returns false.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

QString GetDatabaseAccessRight(const QString& folder, const QString& kind)
{
    const QString path = shell::WithSeparator(folder) + QLatin1String(RightsFileName);
    // A missing file means no restrictions, whereas one that exists but cannot be read gives "RO"
    // below.
    if (!QFile::exists(path))
        return QStringLiteral("RW");
    const int column = KindColumn(kind);
    const std::optional<std::vector<RightsRecord>> records = ReadRightsFile(path);
    if (column < 0 || !records)
        return QStringLiteral("RO");
    const QString user = startup::G().CurrentUserName.trimmed().toUpper();
    for (const RightsRecord& record : *records) {
        if (record.user == user)
            return record.rights[std::size_t(column)].toUpper();
    }
    return QStringLiteral("RO");
}

QString RightsAdministrator()
{
    return startup::ReadRegistryString(startup::HKEY_LOCAL_MACHINE, QStringLiteral("admintr\\rights"),
                                       QStringLiteral("Administrator"), QStringLiteral("CHIEF"));
}

bool IsRightsAdministrator(const QString& user)
{
    const QString administrator = RightsAdministrator().trimmed();
    // An empty administrator name matches nobody; otherwise a blank user name would equal it.
    return !administrator.isEmpty() && user.trimmed().compare(administrator, Qt::CaseInsensitive) == 0;
}

} // namespace database
