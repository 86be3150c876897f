/*
 * Checks how a new quotation number is built: a prefix whose codes between backslashes are filled
 * from a date and initials, a counter chosen from the numbers in use, and the two joined with
 * leading zeros. The first tests call these steps on plain values and on a settings file written
 * into the test home. The last one runs them together over a management database it creates, where
 * the expanded prefix decides which stored numbers count.
 */
#include "TestSupport.h"

#include "database/ManagementDatabase.h"
#include "management/QuotationNumbering.h"
#include "platform/dao/Dao.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace management;

TEST(QuotationNumbering, PrefixCodesExpand)
{
    // A one-digit month and day, so that the two-digit codes have to add their zero.
    const QDate day(2024, 3, 7);
    const std::pair<const char*, const char*> cases[] = {
        {"Q\\YY\\-", "Q24-"},
        {"\\YYYY\\/\\MM\\", "2024/03"},
        {"D\\DD.MM.YY\\", "D07.03.24"},
        {"\\LLL\\-", "JLX-"},
        {"\\LL\\", "JL"},
        {"PLAIN-", "PLAIN-"},
        {"A\\YY", "AYY"},
    };
    // A code needs its closing backslash: in the last case the lone one is dropped and YY stays as
    // text. Three L take the two initials and fill the missing place with X.
    for (const auto& [prefix, expanded] : cases)
        EXPECT_EQ(ExpandPrefix(prefix, day, "JL"), QLatin1String(expanded)) << prefix;
}

TEST(QuotationNumbering, CounterAfterTheHighestOrTheFirstFree)
{
    struct Case {
        QStringList numbers;
        bool afterHighest;
        int first;
        int expected;
    };
    // The first number is a floor in both modes: with 3 in use and a first number of 100 the
    // answer is 100, not 4. In gap mode 3 and 4 leave 1 free, so 1 is proposed.
    const Case cases[] = {
        {{"Q-00003", "Q-00007", "Q-00012"}, true, 1, 13},
        {{"Q-00001", "Q-00002", "Q-00005"}, false, 1, 3},
        {{"Q-00003", "Q-00004"}, false, 1, 1},
        {{}, false, 1, 1},
        {{}, true, 100, 100},
        {{"Q-00003"}, true, 100, 100},
        // Counters order by their value, not as texts.
        {{"Q-9", "Q-10", "Q-11"}, true, 1, 12},
        {{"Q-1", "Q-10", "Q-2", "Q-3"}, false, 1, 4},
        // Other prefixes and counters with letters are not counted; the prefix is case-blind.
        {{"R-00007", "Q-00A01", "q-00004", " Q-00002 "}, true, 1, 5},
    };
    for (const Case& c : cases) {
        NumberingSettings settings;
        settings.afterHighest = c.afterHighest;
        settings.firstNumber = c.first;
        EXPECT_EQ(ProposedCounter(c.numbers, "Q-", settings), c.expected) << c.numbers.join(' ').toStdString();
    }
    EXPECT_EQ(FormatQuotationNumber("Q-", 7, 2), "Q-07");
    // The digit count is a minimum width, so a longer counter is not cut.
    EXPECT_EQ(FormatQuotationNumber("Q-", 123456, 4), "Q-123456");
    // Digit counts of 1 and 8 are not taken; both give the five digits of the default.
    for (const int digits : {1, 8})
        EXPECT_EQ(FormatQuotationNumber("", 7, digits), "00007");
}

TEST(QuotationNumbering, SettingsFileBesideTheBase)
{
    const QString base = testsupport::Home() + "Office.TRC";
    EXPECT_EQ(NumberingFilePath(base), testsupport::Home() + "Office.tr2");
    const QString path = NumberingFilePath(base);
    // Six lines are enough: 9 digits read as 5, the empty first number as 0, and without a seventh
    // line duplicates are allowed.
    testsupport::WriteFile(path, "-1\r\nQ\\YY\\-\r\n9\r\n\r\n1\r\n1\r\n");
    std::optional<NumberingSettings> settings = ReadNumberingFile(path);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->prefix, "Q\\YY\\-");
    EXPECT_EQ(settings->digits, 5);
    EXPECT_EQ(settings->firstNumber, 0);
    EXPECT_TRUE(settings->editable);
    EXPECT_TRUE(settings->afterHighest);
    EXPECT_FALSE(settings->duplicatesRefused);
    testsupport::WriteFile(path, "0\nQ-\n3\n5\n0\n0\n1\n");
    settings = ReadNumberingFile(path);
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->afterHighest);
    EXPECT_TRUE(settings->duplicatesRefused);
    // Five lines are too few, and then nothing is read at all, just as for a file that does not
    // exist.
    testsupport::WriteFile(path, "0\nQ-\n3\n5\n0\n");
    EXPECT_FALSE(ReadNumberingFile(path));
    EXPECT_FALSE(ReadNumberingFile(testsupport::Home() + "none.tr2"));
}

TEST(QuotationNumbering, ProposalReadsTheBase)
{
    const QString path = testsupport::Home() + "Office.TRC";
    database::CreateManagementDatabase(path);
    dao::Database base = dao::DBEngine::OpenDatabase(path);
    double key = 1;
    // The null pointer stores a quotation without a number, which the proposal has to pass over.
    const std::initializer_list<const char*> numbers{"Q24-00001", "Q24-00002", "Q24-00005", "Q23-00003", nullptr};
    for (const char* number : numbers)
        base.Execute("INSERT INTO Quotation ([QUO-QuotationNumber], [QUO-VirtualNumber]) VALUES (?, ?)",
                     {number ? QVariant(QString::fromLatin1(number)) : QVariant(), key++});
    NumberingSettings settings;
    settings.prefix = "Q\\YY\\-";
    settings.firstNumber = 1;
    // In 2024 the prefix is Q24-, with 1, 2 and 5 in use: the first gap is 3 and the number after
    // the highest is 6. No stored number begins with Q25-, so 2025 starts at the first number.
    EXPECT_EQ(ProposeQuotationNumber(base, settings, QDate(2024, 6, 1), "JL"), "Q24-00003");
    settings.afterHighest = true;
    EXPECT_EQ(ProposeQuotationNumber(base, settings, QDate(2024, 6, 1), "JL"), "Q24-00006");
    EXPECT_EQ(ProposeQuotationNumber(base, settings, QDate(2025, 1, 2), "JL"), "Q25-00001");
}

} // namespace
