#include "transfer/DatedBases.h"

#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace transfer {

namespace {

constexpr int MaxDatedCopies = 11;

// The stamp MMYY before "].TRB" as a key YYYY0000 + MM; characters that are
// not digits count as 0.
int DatedCopyKey(const QString& fileName)
{
    const qsizetype close = fileName.toUpper().lastIndexOf(QLatin1String("].TRB"));
    const QString stamp = fileName.mid(std::max<qsizetype>(0, close - 4), 4);
    const int month = stamp.left(2).toInt();
    const int year = stamp.right(2).toInt();
    return DatedStampYear(year) * 10000 + month;
}

} // namespace

int DatedStampYear(int twoDigitYear)
{
    constexpr int LastYearOfThisCentury = 89;
    return twoDigitYear <= LastYearOfThisCentury ? 2000 + twoDigitYear : 1900 + twoDigitYear;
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
        const int key = DatedCopyKey(copy);
        if (key > newestKey) {
            newestKey = key;
            newest = copy;
        }
    }
    return newest;
}

} // namespace transfer
