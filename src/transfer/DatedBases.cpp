/*
 * Reads month and year stamps out of base file names and picks the newest copy of a family. A
 * catalogue lists its folder once, on construction, and keeps one file per family, so later
 * look-ups do not touch the disk and do not see files added since. Family names are compared in
 * upper case.
 */
#include "transfer/DatedBases.h"

#include "database/DirectoryFiles.h"

#include <QDir>
#include <QFileInfo>

namespace transfer {

namespace {

constexpr int DatedSuffixLength = 9;    // "????].TRB"
constexpr int StampedSuffixLength = 10; // "[????].TRB"

struct DatedCopy {
    QString family;
    DatedStamp stamp;
};

std::optional<DatedCopy> ReadDatedCopy(const QString& fileName)
{
    // The ending is tested before the name is parsed; a month outside 1..12 or an empty family
    // name also counts as undated.
    if (!fileName.endsWith(QLatin1String("].TRB"), Qt::CaseInsensitive))
        return std::nullopt;
    const std::optional<database::DatedName> dated = database::ReadDatedName(fileName);
    if (!dated || dated->month < 1 || dated->month > 12 || dated->baseName.isEmpty())
        return std::nullopt;
    return DatedCopy{dated->baseName, DatedStamp{dated->month, dated->year}};
}

} // namespace

std::optional<DatedStamp> DatedNameStamp(const QString& fileName)
{
    const std::optional<DatedCopy> copy = ReadDatedCopy(fileName);
    return copy ? std::optional(copy->stamp) : std::nullopt;
}

// In "Tubes [0124].TRB" the brackets lie at 6 and 11. The four characters are not examined, so
// "[~WEB]" passes too.
bool HasFourCharacterStamp(const QString& name)
{
    const qsizetype open = name.indexOf(QLatin1Char('['));
    return open >= 0 && name.indexOf(QLatin1Char(']')) == open + 5;
}

bool IsDatedDirectoryName(const QString& name, int directory)
{
    // A blank and a stamp with its extension, " [0124].TRB", make 11 characters, so a longer name
    // has room for a family name before them.
    constexpr int longerThan = 11;
    return name.size() > 4 && name.endsWith(QLatin1String(".TRB"), Qt::CaseInsensitive) &&
           HasFourCharacterStamp(name) &&
           (directory == SupplierBaseDirectory || (directory == DatedBaseDirectory && name.size() > longerThan));
}

bool IsWebBaseName(const QString& fileName)
{
    return fileName.size() > StampedSuffixLength &&
           fileName.right(StampedSuffixLength).compare(QLatin1String("[~WEB].TRB"), Qt::CaseInsensitive) == 0;
}

DatedBaseCatalogue::DatedBaseCatalogue(const QString& folder)
{
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.trb"), QStringLiteral("*.TRB")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const std::optional<DatedCopy> copy = ReadDatedCopy(file);
        if (!copy)
            continue;
        // A family met for the first time gets a blank entry here, which the empty file name below
        // reveals. Keys order by year first: December 2023 is 202312 and January 2024 is 202401,
        // the newer one although "[01" sorts before "[12".
        Copy& newest = families_[copy->family.toUpper()];
        // Among equal stamps the first listed stays.
        if (newest.file.isEmpty() || copy->stamp.key() > newest.key)
            newest = Copy{file, copy->stamp.key()};
    }
}

std::optional<QString> DatedBaseCatalogue::NewestOfFamily(const QString& family) const
{
    const auto found = families_.constFind(family.trimmed().toUpper());
    return found == families_.cend() ? std::nullopt : std::optional(found->file);
}

std::optional<QString> DatedBaseCatalogue::NewestCopyOf(const QString& fileName) const
{
    // Tested first because "~WEB" is no month. "Tubes [~WEB].TRB" is cut to "Tubes ", whose last
    // blank NewestOfFamily trims.
    if (IsWebBaseName(fileName))
        return NewestOfFamily(fileName.chopped(StampedSuffixLength));
    const std::optional<DatedCopy> copy = ReadDatedCopy(fileName);
    return copy ? NewestOfFamily(copy->family) : std::nullopt;
}

QString FindNewestDatedBase(QString& path, const QString& defaultName)
{
    // The position is -1 without a dated ending, and below 5 when nothing would stand before the
    // bracket; `path` then stays unchanged.
    const qsizetype close = path.toUpper().indexOf(QLatin1String("].TRB"));
    if (close < 5)
        return defaultName;
    path = path.left(close - 4) + QStringLiteral("????].TRB");
    const QFileInfo pattern(path);
    const QString family = pattern.fileName().chopped(DatedSuffixLength + 1);
    return DatedBaseCatalogue(pattern.path()).NewestOfFamily(family).value_or(defaultName);
}

} // namespace transfer
