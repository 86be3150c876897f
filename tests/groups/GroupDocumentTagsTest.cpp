/*
 * Checks that FillGroupTags replaces the brace tags of a text with what a lookup function gives
 * for their code and argument, as figures or spelled out in words, and that a known tag whose
 * value is missing or not a number becomes a message while other braced text stays as written.
 */
#include "groups/GroupDocumentTags.h"
#include "exchange/word/AmountInWords.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

namespace {

using startup::Text;

// Row 2's quantity is 3.5, cell B4 holds "x", cell C1 holds 12; anything else names nothing.
std::optional<QString> Values(const QString& code, const QString& argument)
{
    if ((code == QLatin1String("RQV-") || code == QLatin1String("RQW-")) && argument == QLatin1String("2"))
        return QStringLiteral("3.5");
    if (code.startsWith(QLatin1String("CE")) && argument == QLatin1String("B4"))
        return QStringLiteral("x");
    if (code.startsWith(QLatin1String("CE")) && argument == QLatin1String("C1"))
        return QStringLiteral("12");
    return std::nullopt;
}

TEST(GroupDocumentTags, EveryTagIsFilledAndAFaultyOneSaysWhy)
{
    // The spelled cases build their expectation with the speller itself, so they check which
    // amount and which language a tag leads to (suffix FB, DE or none), not the wording.
    const auto words = [](double n, const char* language) {
        return word::SpellAmountInWords(n, QString::fromUtf8(language), {}, {}, {}, {});
    };
    struct Case {
        QString text;
        QString filled;
    };
    const Case cases[] = {
        {"Qte {RQV-2} m", "Qte 3.5 m"},
        {"{rqv-2}", "3.5"},
        {"{CET-B4}{CET-C1}", "x12"},
        {"{RQW-2FB}", words(3.5, "Français (Belgique)")},
        {"{CEW-C1DE}", words(12, "Deutsch")},
        {"{RQW-2}", words(3.5, "Français (Standard)")},
        {"{CEW-B4}", Text(604) + " x>"},
        {"{RQV-9}", Text(605) + " RQV-9>"},
        {"{RQV-} {XYZ-1} {RQV-2 is too long for a tag}", "{RQV-} {XYZ-1} {RQV-2 is too long for a tag}"},
        {"{RQV-2}{RQV-2}{RQV-2}{RQV-2}{RQV-2}", "3.53.53.53.53.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(groups::FillGroupTags(c.text, Values), c.filled);
    }
}

} // namespace
