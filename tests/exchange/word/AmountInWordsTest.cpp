// Amounts in words: each language's reading of groups, scales, cents and
// signs, in the money form and the plain-number form.
#include "exchange/word/AmountInWords.h"

#include <gtest/gtest.h>

namespace {

// One row of a spelling table. The currency words are not part of it, because every row of a table
// shares the set given to ExpectSpelled; another currency needs another call.
struct SpelledCase {
    // Read to two decimals, with the fraction giving the cents. Rounding can carry into the units:
    // 0.999 is expected as "Un euro.", not as ninety-nine or a hundred cents.
    double amount;
    // The language's display name in UTF-8. The rows also fix how loosely it is matched: the empty
    // name and a lower-case "français (standard)" read as French, "Español" gets the English
    // wording, and the Belgian and Swiss names change the French tens.
    const char* language;
    // The whole text in UTF-8, compared character for character, so capitals, hyphens, spaces and
    // the closing full stop all count.
    const char* expected;
};

// The plural comes before the singular for the currency, but after it for the cents. All four are
// plain strings, so a swapped pair still compiles and only shows up as wrong words in the results.
void ExpectSpelled(std::initializer_list<SpelledCase> cases, const QString& plural, const QString& singular,
                   const QString& centSingular, const QString& centPlural)
{
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row. The
    // amount and language are added to the message because all rows fail at the same source line.
    for (const SpelledCase& c : cases)
        EXPECT_EQ(word::SpellAmountInWords(c.amount, QString::fromUtf8(c.language), plural, singular, centSingular,
                                           centPlural)
                      .toStdString(),
                  c.expected)
            << c.amount << " " << c.language;
}

// Rows sit at the points where a spelling rule changes, so a new rule needs a row on each side of
// its limit. In French, 80 keeps its s in "Quatre-vingts" and before millions (80000000), but
// loses it before another number (81) and before mille (80000). Likewise "d'" appears only when
// the millions or milliards end the number: 1000000 gives "Un million d'euros.", 1000200 gives "Un
// million deux-cents euros."
TEST(AmountInWords, MoneyInEuros)
{
    // Below one unit the languages part ways: 0.5 is "Cinquante cents." in French, without the
    // euros, but "Zero euro cinquanta cents." in Italian. The singular serves 0 as well as 1. The
    // sign is spelled first and the rest read as a positive amount, so -12.5 becomes "Moins douze
    // euros et cinquante cents." German writes the number as one word with units before tens, as
    // in "Sechsundzwanzig" for 26.
    ExpectSpelled(
        {
            {0, "Français (Standard)", "Zéro euro."},
            {0.5, "Français", "Cinquante cents."},
            {1, "", "Un euro."},
            {1.5, "français (standard)", "Un euro et cinquante cents."},
            {21, "Français", "Vingt-et-un euros."},
            {71, "Français", "Soixante-et-onze euros."},
            {79, "Français", "Soixante-dix-neuf euros."},
            {80, "Français", "Quatre-vingts euros."},
            {81, "Français", "Quatre-vingt-un euros."},
            {97, "Français", "Quatre-vingt-dix-sept euros."},
            {200, "Français", "Deux-cents euros."},
            {201, "Français", "Deux-cent-un euros."},
            {1000, "Français", "Mille euros."},
            {1100, "Français", "Mille-cent euros."},
            {80000, "Français", "Quatre-vingt-mille euros."},
            {200000, "Français", "Deux-cent-mille euros."},
            {300200, "Français", "Trois-cent-mille-deux-cents euros."},
            {1000000, "Français", "Un million d'euros."},
            {1000200, "Français", "Un million deux-cents euros."},
            {2000000.25, "Français", "Deux millions d'euros et vingt-cinq cents."},
            {21000000, "Français", "Vingt-et-un millions d'euros."},
            {80000000, "Français", "Quatre-vingts millions d'euros."},
            {200000000, "Français", "Deux-cents millions d'euros."},
            {1000000000, "Français", "Un milliard d'euros."},
            {3001000000, "Français", "Trois milliards un million d'euros."},
            {1001001, "Français", "Un million mille-un euros."},
            {17, "Français", "Dix-sept euros."},
            {72, "Français", "Soixante-douze euros."},
            {91, "Français", "Quatre-vingt-onze euros."},
            {101, "Français", "Cent-un euros."},
            {180, "Français", "Cent-quatre-vingts euros."},
            {1234.5, "Français", "Mille-deux-cent-trente-quatre euros et cinquante cents."},
            {1234567.89, "Français",
             "Un million deux-cent-trente-quatre-mille-cinq-cent-soixante-sept euros et quatre-vingt-neuf cents."},
            {-12.5, "Français", "Moins douze euros et cinquante cents."},
            {16.8, "Français", "Seize euros et quatre-vingts cents."},
            {0.999, "Français", "Un euro."},
            {71, "Français (Belgique)", "Septante-et-un euros."},
            {80, "Français (Belgique)", "Quatre-vingts euros."},
            {91, "Français (Belgique)", "Nonante-et-un euros."},
            {99, "Français (Belgique)", "Nonante-neuf euros."},
            {72, "Français (Belgique)", "Septante-deux euros."},
            {81, "Français (Belgique)", "Quatre-vingt-un euros."},
            {77, "Français (Suisse)", "Septante-sept euros."},
            {80, "Français (Suisse)", "Octante euros."},
            {81, "Français (Suisse)", "Octante-et-un euros."},
            {180, "Français (Suisse)", "Cent-octante euros."},
            {80000000, "Français (Suisse)", "Octante millions d'euros."},
            {1, "Deutsch", "Eins euro."},
            {1.5, "Deutsch", "Eins euro und fünfzig cents."},
            {1.01, "Deutsch", "Eins euro und eins cents."},
            {21, "Deutsch", "Einundzwanzig euros."},
            {26, "Deutsch", "Sechsundzwanzig euros."},
            {30, "Deutsch", "Dreissig euros."},
            {100, "Deutsch", "Einhundert euros."},
            {101, "Deutsch", "Einhunderteins euros."},
            {1000, "Deutsch", "Eintausend euros."},
            {100000, "Deutsch", "Hunderttausend euros."},
            {1000000, "Deutsch", "Einemillion euros."},
            {2000000, "Deutsch", "Zweimillionen euros."},
            {1234567.89, "Deutsch",
             "Einemillionzweihundertvierunddreissigtausendfünfhundertsiebenundsechzig euros und neunundachtzig "
             "cents."},
            {-12.5, "Deutsch", "Unter zwölf euros und fünfzig cents."},
            {0, "Italiano", "Zero euro."},
            {0.5, "Italiano", "Zero euro cinquanta cents."},
            {1, "Italiano", "Uno euro."},
            {1.5, "Italiano", "Uno euro cinquanta cents."},
            {1.01, "Italiano", "Uno euro uno cent."},
            {21, "Italiano", "Ventuno euros."},
            {23, "Italiano", "Ventitre euros."},
            {28, "Italiano", "Ventiotto euros."},
            {100, "Italiano", "Cento euros."},
            {180, "Italiano", "Centoottanta euros."},
            {1001, "Italiano", "Milleuno euros."},
            {1100, "Italiano", "Mille cento euros."},
            {2000, "Italiano", "Duemila euros."},
            {2120, "Italiano", "Duemila centoventi euros."},
            {2000000, "Italiano", "Duemilioni euros."},
            {-12.5, "Italiano", "Meno dodici euros cinquanta cents."},
            {12.5, "English", "Twelve euros and fifty cents."},
            {12.5, "Español", "Twelve euros and fifty cents."},
        },
        "euros", "euro", "cent", "cents");
}

// Checks that the currency's own words drive the sentence. Before a consonant the French link is
// "de", as in "Deux millions de dirhams.", where euros take "d'".
TEST(AmountInWords, MoneyInOtherCurrencies)
{
    // The spaces around " dirhams " are deliberate: the expected texts have single spaces and no
    // gap before the full stop, so the word has to be trimmed. In 21000000.01 a single cent must
    // survive beside a large whole part and still take the singular "centime".
    ExpectSpelled({{1.01, "Français", "Un dirham et un centime."},
                   {0.01, "Français", "Un centime."},
                   {2000000, "Français", "Deux millions de dirhams."},
                   {21000000.01, "Français", "Vingt-et-un millions de dirhams et un centime."}},
                  " dirhams ", "dirham", "centime", "centimes");
    // English keeps the zero units, so 0.5 is "Zero dollar and fifty cents." and not the cents
    // alone. The 1e15 row lies beyond the spelled range: a fixed message replaces the words, with
    // no currency after it.
    ExpectSpelled({{0, "English", "Zero dollar."},
                   {0.5, "English", "Zero dollar and fifty cents."},
                   {1, "English", "One dollar."},
                   {1.01, "English", "One dollar and one cent."},
                   {101, "English", "One hundred one dollars."},
                   {1000000, "English", "One million dollars."},
                   {2000000, "English", "Two millions dollars."},
                   {21000000, "English", "Twenty-one million dollars."},
                   {2500000000, "English", "Two billions five hundred millions dollars."},
                   {1234567.89, "English",
                    "One million two hundred thirty-four thousand five hundred sixty-seven dollars and eighty-nine "
                    "cents."},
                   {-12.5, "English", "Minus twelve dollars and fifty cents."},
                   {1e15, "English", "Number to long."}},
                  "dollars", "dollar", "cent", "cents");
}

// With these blank currency words the result is a bare number: no capital, no full stop, and the
// decimals after a separator word that depends on the language.
TEST(AmountInWords, PlainNumbers)
{
    // A trailing zero in the decimals is dropped and a leading one is spoken: 12.5 ends in "cinq",
    // 12.25 in "vingt-cinq" and 12.05 in "zéro cinq". Italian instead keeps both digits, so 2.5 is
    // "due cinquanta". 12.8 and 12.9 have no exact binary value, so cutting digits off instead of
    // rounding could give a wrong last digit. Unlike the money form, French keeps the zero here:
    // 0.5 is "zéro virgule cinq".
    ExpectSpelled({{12.5, "Français", "douze virgule cinq"},
                   {12.25, "Français", "douze virgule vingt-cinq"},
                   {12.8, "Français", "douze virgule huit"},
                   {12.9, "Français", "douze virgule neuf"},
                   {12.05, "Français", "douze virgule zéro cinq"},
                   {0.5, "Français", "zéro virgule cinq"},
                   {200.5, "Français", "deux-cents virgule cinq"},
                   {2000000.25, "Français", "deux millions virgule vingt-cinq"},
                   {1234.5, "Français", "mille-deux-cent-trente-quatre virgule cinq"},
                   {0, "Français", "zéro"},
                   {-3, "Français", "moins trois"},
                   {12.5, "English", "twelve dot five"},
                   {12.9, "English", "twelve dot nine"},
                   {0.5, "English", "zero dot five"},
                   {1.5, "English", "one dot five"},
                   {12.5, "Deutsch", "zwölf und fünf"},
                   {1.5, "Deutsch", "eins und fünf"},
                   {2.5, "Italiano", "due cinquanta"},
                   {0.5, "Italiano", "zero cinquanta"},
                   {1e16, "Deutsch", "number to long"}},
                  "", " ", "", "");
}

} // namespace
