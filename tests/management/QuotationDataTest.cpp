/*
 * Checks the conversions between the texts of a quotation and its stored values: version letters,
 * contacts, addresses, dates and prices. They work on plain values, and the prices also on the
 * decimal separator held in a global. Only the last test needs a base, which CreateFullOfficeBase
 * makes, to compare the computed positions of the user values with the order of the fields.
 */
#include "FullOfficeBase.h"
#include "TestSupport.h"

#include "management/QuotationData.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

namespace {

using namespace management;

TEST(QuotationData, VersionNamesFromTheirIndex)
{
    const std::pair<int, const char*> cases[] = {{0, "A"},   {25, "Z"},  {26, "AA"}, {27, "AB"},
                                                 {51, "AZ"}, {52, "BA"}, {701, "ZZ"}};
    for (const auto& [index, letters] : cases) {
        EXPECT_EQ(NameOfVersion(index).letters, QLatin1String(letters)) << index;
        EXPECT_FALSE(NameOfVersion(index).result);
    }
    // The constant is a version number, counted from 1, while NameOfVersion takes an index from 0.
    // This version is marked by the flag and has no letters.
    const VersionName result = NameOfVersion(ResultVersionNumber - 1);
    EXPECT_TRUE(result.result);
    EXPECT_TRUE(result.letters.isEmpty());
}

TEST(QuotationData, ContactsSplitAtAKnownCivility)
{
    const QString sir = startup::Text(4775);
    const QString madam = startup::Text(4549);
    struct Case {
        QString stored, civility, name;
        bool civilityWord;
    };
    // A known civility is recognised in any case and returned in its standard spelling. Dr is not
    // one, so the whole text stays the name and the civility becomes the first one; a single word
    // such as Martin gets none.
    const Case cases[] = {
        {madam.toLower() + "  Durand ", madam, "Durand", true},
        {sir.toUpper() + " DUPONT", sir, "DUPONT", true},
        {"Dr Martin", sir, "Dr Martin", true},
        {"Martin", "", "Martin", false},
        // A civility alone is no name.
        {sir, sir, "", true},
        {madam.toLower() + " ", madam, "", true},
    };
    for (const Case& c : cases) {
        const SplitContactResult split = SplitContact(c.stored);
        EXPECT_EQ(split.contact.civility, c.civility) << c.stored.toStdString();
        EXPECT_EQ(split.contact.name, c.name) << c.stored.toStdString();
        EXPECT_EQ(split.hasCivilityWord, c.civilityWord) << c.stored.toStdString();
    }
    EXPECT_EQ(JoinContact({" " + madam, " Durand "}), madam + " Durand");
}

TEST(QuotationData, AddressesKeepTheirThreeParts)
{
    const Address full = SplitAddress(" 3 rue Haute | 75001 |  Paris ");
    EXPECT_EQ(full.street, "3 rue Haute");
    EXPECT_EQ(full.postcode, "75001");
    EXPECT_EQ(full.town, "Paris");
    // With one bar the second part is the postcode and the town stays empty; the parts are never
    // shifted.
    const Address single = SplitAddress("3 rue Haute | 75001");
    EXPECT_EQ(single.postcode, "75001");
    EXPECT_TRUE(single.town.isEmpty());
    EXPECT_EQ(SplitAddress("3 rue Haute").street, "3 rue Haute");
    EXPECT_EQ(JoinAddress({"3 rue Haute ", " 75001", "Paris"}), "3 rue Haute | 75001 | Paris");
}

TEST(QuotationData, MaskedDatesAndTimes)
{
    struct Case {
        const char* date;
        const char* time;
        QDateTime expected; // invalid: refused
    };
    // A day past the month's end runs on: 31.02.2024 is two days after 29 February, so 2 March. In
    // the same way 24:60 on 31 December becomes 01:00 on 1 January. An empty time is midnight, but
    // an empty date, day 0, month 13, hour 25 and the years 1995 and 2050 are refused.
    const Case cases[] = {
        {"15.03.2024", "09:30", QDateTime(QDate(2024, 3, 15), QTime(9, 30))},
        {"31.02.2024", "  :  ", QDateTime(QDate(2024, 3, 2), QTime(0, 0))},
        {"31.12.2024", "24:60", QDateTime(QDate(2025, 1, 1), QTime(1, 0))},
        {"01.01.1996", "00:00", QDateTime(QDate(1996, 1, 1), QTime(0, 0))},
        {"01.01.1995", "  :  ", QDateTime()},
        {"01.01.2050", "  :  ", QDateTime()},
        {"00.05.2024", "  :  ", QDateTime()},
        {"10.13.2024", "  :  ", QDateTime()},
        {"10.05.2024", "25:00", QDateTime()},
        {"  .  .    ", "10:00", QDateTime()},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> read = ReadMaskedDateTime(c.date, c.time);
        // A refusal becomes an invalid QDateTime, so one comparison serves both outcomes.
        EXPECT_EQ(read.value_or(QDateTime()), c.expected) << c.date << " " << c.time;
    }
    const QDateTime moment(QDate(2024, 3, 15), QTime(9, 30));
    EXPECT_EQ(DateBoxText(moment), "15.03.2024");
    EXPECT_EQ(TimeBoxText(moment), "09:30");
    // Day serial 0 means no date, and the box shows its empty mask.
    EXPECT_EQ(DateBoxText(FromDaySerial(0)), EmptyDateMask);
    EXPECT_EQ(FromDaySerial(DaySerial(moment)), moment);
    // Day 0 is 30 December 1899, which makes 1 January 1900 day 2; noon adds the half.
    EXPECT_DOUBLE_EQ(DaySerial(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
}

TEST(QuotationData, PricesAsTypedUnderEitherSeparator)
{
    for (const char* separator : {".", ","}) {
        startup::G().DecimalSeparator = QLatin1String(separator);
        // Comma and point are both read under either setting. Nothing typed, or a lone minus, is
        // 0, while letters behind a number refuse the whole text.
        const std::pair<const char*, std::optional<double>> cases[] = {
            {"", 0.0}, {" - ", 0.0}, {"-12,5", -12.5}, {"1250.75", 1250.75}, {",5", 0.5}, {"12 abc", std::nullopt}};
        for (const auto& [typed, expected] : cases)
            EXPECT_EQ(ReadPriceText(typed), expected) << typed << " with " << separator;
        // The setting decides only the separator written, with two decimals; a price of 0 leaves
        // the box empty.
        EXPECT_EQ(PriceBoxText(1234.5), "1234" + QLatin1String(separator) + "50");
        EXPECT_TRUE(PriceBoxText(0).isEmpty());
    }
}

// The user values are found by position, whatever the office's base names them.
TEST(QuotationData, UserValuesFollowTheFixedFieldOrder)
{
    const QString path = testsupport::Home() + "Office.TRC";
    managementtest::CreateFullOfficeBase(path);
    dao::Database base = dao::DBEngine::OpenDatabase(path);
    const dao::FieldCollection fields = base.TableDefs()[QStringLiteral("Quotation")].Fields();
    // Positions count from 0: 17 fixed fields and 90 user values put FilePath at 107, so there are
    // 108 fields.
    ASSERT_EQ(fields.Count(), FilePathPosition + 1);
    EXPECT_EQ(fields[16].Name(), "QUO-FreeField");
    EXPECT_EQ(fields[FilePathPosition].Name(), "FilePath");
    // The first and last number of each range, where a wrong limit would show.
    const std::pair<int, UserValueKind> cases[] = {{1, UserValueKind::Number},   {50, UserValueKind::Number},
                                                   {51, UserValueKind::Text10},  {75, UserValueKind::Text10},
                                                   {76, UserValueKind::Text50},  {85, UserValueKind::Text50},
                                                   {86, UserValueKind::Text255}, {90, UserValueKind::Text255}};
    for (const auto& [n, kind] : cases) {
        // User value n stands at 16 + n, so value 1 is at 17 and value 90 at 106.
        const dao::Field field = fields[UserValuePosition(n)];
        EXPECT_EQ(field.Name(), managementtest::UserValueName(n)) << n;
        EXPECT_EQ(KindOfUserValue(n), kind) << n;
        // A double was created with width 0, so its type is compared instead of its size.
        if (kind == UserValueKind::Number)
            EXPECT_EQ(field.Type(), dao::dbDouble) << n;
        else
            EXPECT_EQ(field.Size(), UserValueWidth(kind)) << n;
    }
    EXPECT_EQ(UserValueKindText(UserValueKind::Number), 7620);
    EXPECT_EQ(UserValueKindText(UserValueKind::Text255), 7623);
    EXPECT_EQ(base.TableDefs()[QStringLiteral("ColNames")].RecordCount(), 105);
}

} // namespace
