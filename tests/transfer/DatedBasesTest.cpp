/*
 * Reads the month and two-digit year that dated base names carry in brackets, and picks the newest
 * copy of a name in a folder. The search runs on real files in temporary folders, once through
 * FindNewestDatedBase and once through a DatedBaseCatalogue, which must agree. The other tests
 * check the parts below it: the stamp of a name, the century of its year and the month names.
 */
#include "transfer/DatedBases.h"

#include "database/DirectoryFiles.h"

#include "startup/Globals.h"
#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two digits of the current year and of a year before it.
QString YearDigits(int yearsBack)
{
    // Padding to two digits keeps the stamp at four characters: a year 2005 gives "05", not "5".
    return QStringLiteral("%1").arg((QDate::currentDate().year() - yearsBack) % 100, 2, 10, QChar('0'));
}

TEST(DatedBases, NewestCopyOfTheFamilyAmongAllItsCopies)
{
    struct Case {
        const char* name;
        QStringList copies;
        QString newest;
    };
    // January of this year stands against December of last year, so a comparison that put the
    // month before the year would pick the wrong copy.
    const QString thisYear = QStringLiteral("Tarif [01%1].trb").arg(YearDigits(0));
    const QString lastYear = QStringLiteral("Tarif [12%1].trb").arg(YearDigits(1));
    const Case cases[] = {
        {"December 2004 and January 2005", {"Tarif [1204].trb", "Tarif [0105].trb"}, "Tarif [0105].trb"},
        {"this year beats last year", {lastYear, thisYear}, thisYear},
        {"99 is 1999", {"Tarif [1299].trb", "Tarif [0110].trb"}, "Tarif [0110].trb"},
        {"equal stamps: the first listed", {"Tarif [0105].TRB", "Tarif [0105].trb"}, "Tarif [0105].TRB"},
        {"other families are not copies", {"Tarif [0105].trb", "Tarifs [0106].trb"}, "Tarif [0105].trb"},
        {"a stamp of letters is no copy", {"Tarif [0105].trb", "Tarif [ABCD].trb"}, "Tarif [0105].trb"},
        {"no copy: the default", {}, "default.trb"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        for (const QString& copy : c.copies)
            testsupport::WriteFile(folder.filePath(copy), "");
        QString path = folder.filePath(QStringLiteral("Tarif [0101].TRB"));
        EXPECT_EQ(transfer::FindNewestDatedBase(path, QStringLiteral("default.trb")), c.newest) << c.name;
        EXPECT_EQ(path, folder.filePath(QStringLiteral("Tarif [????].TRB"))) << c.name;
    }

    // Every copy is looked at, however many the folder holds.
    QTemporaryDir folder;
    // Twelve copies of 2010, one of December 1999 and one of June this year: the newest is neither
    // first nor last by name.
    for (int month = 1; month <= 12; ++month)
        testsupport::WriteFile(
            folder.filePath(QStringLiteral("Tarif [%1%2].trb").arg(month, 2, 10, QChar('0')).arg(10)), "");
    testsupport::WriteFile(folder.filePath(QStringLiteral("Tarif [1299].trb")), "");
    const QString newest = QStringLiteral("Tarif [06%1].trb").arg(YearDigits(0));
    testsupport::WriteFile(folder.filePath(newest), "");
    QString path = folder.filePath(QStringLiteral("Tarif [0110].trb"));
    EXPECT_EQ(transfer::FindNewestDatedBase(path, QString()), newest);
    // Built once the files are there. Its look-up ignores case, and gives no value for an unknown
    // family or for a name without a stamp.
    const transfer::DatedBaseCatalogue catalogue(folder.path());
    EXPECT_EQ(catalogue.NewestCopyOf(QStringLiteral("TARIF [0101].TRB")), newest);
    EXPECT_EQ(catalogue.NewestCopyOf(QStringLiteral("Autre [0101].TRB")), std::nullopt);
    EXPECT_EQ(catalogue.NewestCopyOf(QStringLiteral("Tarif.TRB")), std::nullopt);
}

// One rule for every dated name, whatever the current year: below 90 is 20YY.
TEST(DatedBases, TwoDigitYearsBelowNinetyAreOfThisCentury)
{
    const struct {
        int digits, year;
    } cases[] = {{0, 2000}, {26, 2026}, {50, 2050}, {89, 2089}, {90, 1990}, {99, 1999}};
    for (const auto& c : cases)
        EXPECT_EQ(database::DatedYear(c.digits), c.year) << c.digits;
}

TEST(DatedBases, StampOfADatedName)
{
    struct Case {
        const char* name;
        int month, year; // 0, 0: not dated
    };
    // A month must lie in 01 to 12, the year must be digits, a name must stand before the square
    // bracket, and .TRV is not accepted as an extension.
    const Case cases[] = {
        {"ABC [0105].TRB", 1, 2005}, {"Abc [1298].trb", 12, 1998},
        {"ABC [0121].TRB", 1, 2021}, {"ABC [0390].TRB", 3, 1990},
        {"ABC [1305].TRB", 0, 0},    {"ABC [0005].TRB", 0, 0},
        {"ABC [0A05].TRB", 0, 0},    {"ABC.TRB", 0, 0},
        {"[0105].TRB", 0, 0},        {"ABC (0105].TRB", 0, 0},
        {"ABC [0105].TRV", 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<transfer::DatedStamp> stamp = transfer::DatedNameStamp(QString::fromLatin1(c.name));
        // A missing stamp is compared as 0, 0, so dated and undated names share one table.
        EXPECT_EQ(stamp ? stamp->month : 0, c.month) << c.name;
        EXPECT_EQ(stamp ? stamp->year : 0, c.year) << c.name;
    }
}

TEST(DatedBases, MonthNamesAndErrorOutsideTheYear)
{
    EXPECT_EQ(database::GetLocalizedMonthName(1), startup::Text(3649));
    EXPECT_EQ(database::GetLocalizedMonthName(12), startup::Text(1972));
    EXPECT_EQ(database::GetLocalizedMonthName(0), "error");
    EXPECT_EQ(database::GetLocalizedMonthName(13), "error");
}

} // namespace
