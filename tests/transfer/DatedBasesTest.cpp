#include "transfer/DatedBases.h"

#include "startup/Globals.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DatedBases, NewestCopyOfTheFamilyAmongTheFirstElevenListed)
{
    struct Case {
        const char* name;
        QStringList copies;
        QString newest;
    };
    const Case cases[] = {
        {"December 2004 and January 2005", {"Tarif [1204].trb", "Tarif [0105].trb"}, "Tarif [0105].trb"},
        {"30 is 2030, 99 is 1999", {"Tarif [1299].trb", "Tarif [0130].trb"}, "Tarif [0130].trb"},
        {"89 is 2089, 90 is 1990", {"Tarif [1290].trb", "Tarif [0189].trb"}, "Tarif [0189].trb"},
        {"85 is 2085", {"Tarif [1299].trb", "Tarif [0185].trb", "Tarif [1230].trb"}, "Tarif [0185].trb"},
        {"equal stamps: the first listed", {"Tarif [0105].TRB", "Tarif [0105].trb"}, "Tarif [0105].TRB"},
        {"other families are not copies", {"Tarif [0105].trb", "Tarifs [0106].trb"}, "Tarif [0105].trb"},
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

    // A twelfth copy is not looked at, however new.
    QTemporaryDir folder;
    for (int month = 1; month <= 11; ++month)
        testsupport::WriteFile(
            folder.filePath(QStringLiteral("Tarif [%1%2].trb").arg(month, 2, 10, QChar('0')).arg(10)), "");
    testsupport::WriteFile(folder.filePath(QStringLiteral("Tarif [1299].trb")), "");
    testsupport::WriteFile(folder.filePath(QStringLiteral("Tarif [1250].trb")), "");
    QString path = folder.filePath(QStringLiteral("Tarif [0110].trb"));
    EXPECT_EQ(transfer::FindNewestDatedBase(path, QString()), "Tarif [1110].trb");
}

TEST(DatedBases, StampOfADatedName)
{
    struct Case {
        const char* name;
        int month, year; // 0, 0: not dated
    };
    const Case cases[] = {
        {"ABC [0105].TRB", 1, 2005}, {"Abc [1298].trb", 12, 1998}, {"ABC [0121].TRB", 1, 2021},
        {"ABC [0389].TRB", 3, 2089}, {"ABC [0390].TRB", 3, 1990}, {"ABC [1305].TRB", 0, 0},
        {"ABC [0005].TRB", 0, 0},    {"ABC [0A05].TRB", 0, 0},    {"ABC.TRB", 0, 0},
        {"[0105].TRB", 0, 0},        {"ABC (0105].TRB", 0, 0},    {"ABC [0105].TRV", 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<transfer::DatedStamp> stamp = transfer::DatedNameStamp(QString::fromLatin1(c.name));
        EXPECT_EQ(stamp ? stamp->month : 0, c.month) << c.name;
        EXPECT_EQ(stamp ? stamp->year : 0, c.year) << c.name;
    }
}

TEST(DatedBases, MonthNamesAndErrorOutsideTheYear)
{
    EXPECT_EQ(transfer::GetLocalizedMonthName(1), startup::Text(3649));
    EXPECT_EQ(transfer::GetLocalizedMonthName(12), startup::Text(1972));
    EXPECT_EQ(transfer::GetLocalizedMonthName(0), "error");
    EXPECT_EQ(transfer::GetLocalizedMonthName(13), "error");
}

} // namespace
