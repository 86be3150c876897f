// A configurator's answer file read strictly: its article lines with the
// substitutes of faulty fields, the files that are no answer refused.
#include "TestSupport.h"

#include "attachments/ConfiguratorAnswer.h"
#include "startup/Globals.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using attachments::AnswerLine;
using startup::Text;

// An empty text is a price of 0, whereas an unreadable one gives no value, so callers can tell the
// two apart. With the comma as separator, 12.50 turns into 12,50 and reads as 12.5, but 1.234,5
// turns into 1,234,5, which is no number.
TEST(ConfiguratorAnswer, PricesReadInTheSystemsNotationOrWithItsFirstStopAndCommaMadeTheSeparator)
{
    struct Case {
        const char* separator;
        const char* text;
        std::optional<double> price;
    };
    const Case cases[] = {
        {",", "12.50", 12.5},
        {",", "12,50", 12.5},
        {".", "12,50", 12.5},
        {".", " 7 ", 7.0},
        {",", "", 0.0},
        {",", "-3,5", -3.5},
        {",", "1.234,5", std::nullopt},
        {".", "abc", std::nullopt},
        {".", "inf", std::nullopt},
        {".", "12.5.3", std::nullopt},
        {",", "1e3", 1000.0},
    };
    for (const Case& c : cases) {
        // The separator is global state and no argument of the parser, so it has to be set before
        // each call.
        startup::G().DecimalSeparator = QLatin1String(c.separator);
        EXPECT_EQ(attachments::ParseAnswerPrice(QLatin1String(c.text)), c.price) << c.separator << " " << c.text;
    }
}

// Each faulty line is named once and imported with its substitute; the
// heading, blank lines and comments are skipped.
TEST(ConfiguratorAnswer, FaultyLinesAreNamedAndTakeTheirSubstitutes)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    const QString path = testsupport::Home() + QStringLiteral("echange/reponse.txt");
    // One line for each rule. Blanks around DJ16 are trimmed; abc takes the substitute price; with
    // a single tab the text after it becomes the description and the reference is substituted. A
    // line without a tab is named but gives no article. In the last line the empty price is 0, and
    // both the control character and the extra tab become spaces, hence the two spaces in "Vis
    // tete".
    testsupport::WriteFile(path, "Prix\tReference\tDesignation\r\n"
                                 "12.50\t DJ16 \t Disjoncteur 16A \r\n"
                                 "\r\n"
                                 "; un commentaire\r\n"
                                 "abc\tX1\tPrix illisible\r\n"
                                 "7\tSANS TAB\r\n"
                                 "ligne sans tabulation\r\n"
                                 "\tV2\tVis\x01 tete\tfraisee\r\n");
    // The boxes are announced before the call, in the order of the lines; nothing left pending
    // afterwards shows that each one came up.
    testsupport::Ui()
        .expectBox(Text(5571) + QStringLiteral("\r\nabc"))
        .expectBox(Text(5731) + QStringLiteral("\r\nSANS TAB"))
        .expectBox(Text(9732) + QStringLiteral("\r\nligne sans tabulation"));
    const auto answer = attachments::ReadConfiguratorAnswer(path);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    ASSERT_TRUE(answer);
    const std::vector<AnswerLine> expected{{12.5, "DJ16", "Disjoncteur 16A"},
                                           {attachments::UnreadableAnswerPrice, "X1", "Prix illisible"},
                                           {7, Text(5044), "SANS TAB"},
                                           {0, "V2", "Vis  tete fraisee"}};
    EXPECT_EQ(*answer, expected);
}

TEST(ConfiguratorAnswer, AtMost501ArticleLinesOf255CharactersAreRead)
{
    const QString path = testsupport::Home() + QStringLiteral("reponse.txt");
    QByteArray content = "Prix\tReference\tDesignation\n";
    // Nine lines more than are read: R502 to R510 are dropped without making the answer fail.
    for (int n = 1; n <= 510; ++n)
        content += QByteArray::number(n) + "\tR" + QByteArray::number(n) + "\t" + QByteArray(300, 'D') + "\n";
    testsupport::WriteFile(path, content);
    const auto answer = attachments::ReadConfiguratorAnswer(path);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 501u);
    EXPECT_EQ(answer->back().reference, "R501");
    // Of the text after the first tab, 255 characters: "R501", the tab, 250 of the description.
    EXPECT_EQ(answer->back().description, QString(250, u'D'));

    // An empty file is a valid answer without articles, which differs from the missing value
    // returned for a refused file.
    testsupport::WriteFile(path, "");
    const auto empty = attachments::ReadConfiguratorAnswer(path);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// Control bytes, a size over the limit, a missing file and a folder all end the same way: one box
// with the path, and no answer.
TEST(ConfiguratorAnswer, AFileThatIsNoAnswerIsRefusedByName)
{
    const QString folder = testsupport::Home();
    const QString binary = folder + QStringLiteral("binaire.txt");
    // The length is given because the text holds a zero byte: without it the array would end after
    // B, at 10 bytes, and the last three would be lost.
    testsupport::WriteFile(binary, QByteArray("Prix\n1\tA\tB\0\1\2", 13));
    const QString large = folder + QStringLiteral("enorme.txt");
    // One byte over the limit is the smallest size that must be refused.
    testsupport::WriteFile(large, QByteArray(attachments::MaxAnswerFileSize + 1, 'x'));
    for (const QString& path : {binary, large, folder + QStringLiteral("absent.txt"), folder}) {
        testsupport::Ui().expectBox(Text(9731) + QLatin1Char(' ') + path);
        EXPECT_FALSE(attachments::ReadConfiguratorAnswer(path)) << path.toStdString();
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << path.toStdString();
    }
}

} // namespace
