#include "transfer/DatedBases.h"

#include "database/DirectoryFiles.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace transfer {

namespace {

constexpr int MaxDatedCopies = 11;

} // namespace

std::optional<DatedStamp> DatedNameStamp(const QString& fileName)
{
    if (!fileName.endsWith(QLatin1String("].TRB"), Qt::CaseInsensitive))
        return std::nullopt;
    const std::optional<database::DatedName> dated = database::ReadDatedName(fileName);
    if (!dated || dated->month < 1 || dated->month > 12)
        return std::nullopt;
    return DatedStamp{dated->month, dated->year};
}

QString GetLocalizedMonthName(int month)
{
    static constexpr std::array<int, 12> MonthTexts = {3649, 2834, 4597, 1203, 4551, 3659,
                                                       3657, 996,  5953, 5103, 5082, 1972};
    if (month < 1 || month > 12)
        return QStringLiteral("error");
    return startup::Text(MonthTexts[std::size_t(month - 1)]);
}

QString FindNewestDatedBase(QString& path, const QString& defaultName)
{
    const qsizetype close = path.toUpper().indexOf(QLatin1String("].TRB"));
    if (close < 5)
        return defaultName;
    path = path.left(close - 4) + QStringLiteral("????].TRB");
    // "[" opens a character set in a wildcard: the copies are matched by hand.
    const QFileInfo pattern(path);
    const QString family = pattern.fileName().chopped(9);
    const QRegularExpression copyName(QLatin1Char('^') + QRegularExpression::escape(family) +
                                          QStringLiteral(".{4}\\]\\.TRB$"),
                                      QRegularExpression::CaseInsensitiveOption);
    QStringList copies;
    for (const QString& file : QDir(pattern.path()).entryList(QDir::Files, QDir::Name)) {
        if (copies.size() == MaxDatedCopies)
            break;
        if (copyName.match(file).hasMatch())
            copies << file;
    }
    QString newest = defaultName;
    int newestKey = -1;
    for (const QString& copy : copies) {
        const std::optional<DatedStamp> stamp = DatedNameStamp(copy);
        const int key = stamp ? stamp->key() : 0;
        if (key > newestKey) {
            newestKey = key;
            newest = copy;
        }
    }
    return newest;
}

} // namespace transfer
