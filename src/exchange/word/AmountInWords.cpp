/*
 * Spells an amount as text, either as a plain number or as a sentence of money. The amount is
 * first rounded to whole hundredths and split into an integer part and two decimals, which travel
 * as integers from then on. The integer part is cut into groups of three digits; ICU formatters
 * read the groups, and the code here adds scale words, currency words and sign. French takes a
 * path of its own because its hyphens and plurals depend on what follows a group. The formatters
 * are built at first use and kept between calls.
 */
#include "exchange/word/AmountInWords.h"

#include <QStringList>

#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <memory>

namespace word {

namespace {

// The values index the formatter table of SpellFormatter, so they run from 0 without gaps and
// their count matches that array's size of 6. A value added here also needs rules in SpellRulesOf,
// whose default branch hands out French ones.
enum class SpellLanguage { French, Belgian, Swiss, German, Italian, English };

// Case and outer blanks don't matter. A blank name means standard French while an unknown one
// falls through to English, so "Francais" without its cedilla is read in English.
SpellLanguage SpellLanguageOf(const QString& language)
{
    const QString name = language.trimmed().toUpper();
    if (name.isEmpty() || name == QStringLiteral("FRANÇAIS (STANDARD)") || name == QStringLiteral("FRANÇAIS"))
        return SpellLanguage::French;
    if (name == QStringLiteral("FRANÇAIS (BELGIQUE)"))
        return SpellLanguage::Belgian;
    if (name == QStringLiteral("FRANÇAIS (SUISSE)"))
        return SpellLanguage::Swiss;
    if (name == QStringLiteral("DEUTSCH"))
        return SpellLanguage::German;
    if (name == QStringLiteral("ITALIANO"))
        return SpellLanguage::Italian;
    return SpellLanguage::English;
}

bool IsFrench(SpellLanguage language)
{
    return language == SpellLanguage::French || language == SpellLanguage::Belgian || language == SpellLanguage::Swiss;
}

// Rule sets of every language: %two reads 0 to 99, %final the same in the units
// group, the cents and the decimals; %group and %unitgroup read 0 to 999.
// French numerals take the 1990 spelling: hyphens between all of them.
QString FrenchSpellRules(SpellLanguage language)
{
    // A rule applies from its number up to the next rule's, and >> reads what is left after the
    // tens: 25 falls under 22 and gives "vingt-" and "cinq". The %two set stays open at the end of
    // this text; the pieces appended below continue it in ascending order, which ICU requires,
    // until a line break closes it.
    QString rules =
        QStringLiteral("%%teens: 0: dix; 1: onze; 2: douze; 3: treize; 4: quatorze; 5: quinze; 6: seize;"
                       " 7: dix-sept; 8: dix-huit; 9: dix-neuf;\n"
                       "%two: 0: zéro; 1: un; 2: deux; 3: trois; 4: quatre; 5: cinq; 6: six; 7: sept; 8: huit;"
                       " 9: neuf; 10: dix; 11: onze; 12: douze; 13: treize; 14: quatorze; 15: quinze; 16: seize;"
                       " 17: dix->>; 20: vingt; 21: vingt-et-un; 22: vingt->>; 30: trente; 31: trente-et-un;"
                       " 32: trente->>; 40: quarante; 41: quarante-et-un; 42: quarante->>; 50: cinquante;"
                       " 51: cinquante-et-un; 52: cinquante->>; 60: soixante; 61: soixante-et-un; 62: soixante->>;");
    // Standard French counts on from sixty with the teens: 75 leaves 5, which %%teens reads
    // "quinze", so "soixante-quinze". The other two variants read the plain digit after their own
    // word, "septante-cinq".
    if (language == SpellLanguage::French)
        rules += QStringLiteral(" 70: soixante-dix; 71: soixante-et-onze; 72: soixante->%%teens>;");
    else
        rules += QStringLiteral(" 70: septante; 71: septante-et-un; 72: septante->>;");
    if (language == SpellLanguage::Swiss)
        rules += QStringLiteral(" 80: octante; 81: octante-et-un; 82: octante->>;");
    else
        rules += QStringLiteral(" 80: quatre-vingt; 81: quatre-vingt->>;");
    if (language == SpellLanguage::French)
        rules += QStringLiteral(" 90: quatre-vingt->%%teens>;\n");
    else
        rules += QStringLiteral(" 90: nonante; 91: nonante-et-un; 92: nonante->>;\n");
    // Only 80 exactly takes the s at the end of a number; the rule at 81 sends the rest back to
    // %two. Swiss has "octante" and needs no exception.
    if (language == SpellLanguage::Swiss)
        rules += QStringLiteral("%final: 0: =%two=;\n");
    else
        rules += QStringLiteral("%final: 0: =%two=; 80: quatre-vingts; 81: =%two=;\n");
    // 100 has its own rule so that "cent" comes without "un". From 200 the hundreds digit is read
    // first: 345 gives "trois-cent-quarante-cinq". The bracketed part drops out on exact hundreds,
    // and the s of "deux-cents" is left to FrenchPluralEnd.
    return rules + QStringLiteral("%group: 0: =%two=; 100: cent[->%two>]; 200: <%two<-cent[->%two>];\n"
                                  "%unitgroup: 0: =%final=; 100: cent[->%final>]; 200: <%two<-cent[->%final>];\n");
}

// %%unit serves the 1 that stands before another word: 21 gives "einundzwanzig", whereas %two
// reads a lone 1 as "eins". %group reads 100 as "hundert"; %unitgroup, used for the last three
// digits, reads it as "einhundert".
const QString GermanSpellRules =
    QStringLiteral("%%unit: 0: null; 1: ein; 2: =%two=;\n"
                   "%two: 0: null; 1: eins; 2: zwei; 3: drei; 4: vier; 5: fünf; 6: sechs; 7: sieben; 8: acht;"
                   " 9: neun; 10: zehn; 11: elf; 12: zwölf; 13: dreizehn; 14: vierzehn; 15: fünfzehn;"
                   " 16: sechzehn; 17: siebzehn; 18: achtzehn; 19: neunzehn; 20: zwanzig; 21: >%%unit>undzwanzig;"
                   " 30: dreissig; 31: >%%unit>unddreissig; 40: vierzig; 41: >%%unit>undvierzig; 50: fünfzig;"
                   " 51: >%%unit>undfünfzig; 60: sechzig; 61: >%%unit>undsechzig; 70: siebzig;"
                   " 71: >%%unit>undsiebzig; 80: achtzig; 81: >%%unit>undachtzig; 90: neunzig;"
                   " 91: >%%unit>undneunzig;\n"
                   "%final: 0: =%two=;\n"
                   "%group: 0: =%two=; 100: hundert[>%two>]; 200: <%%unit<hundert[>%two>];\n"
                   "%unitgroup: 0: =%two=; 100: einhundert[>%two>]; 200: <%%unit<hundert[>%two>];\n");

// Tens followed by 1 have their own rules because a vowel is dropped, as in "ventuno". The
// apostrophe before " cento" keeps a leading blank that ICU would strip, so that 1100 reads "mille
// cento"; at the start of a text the final simplified() removes it.
const QString ItalianSpellRules =
    QStringLiteral("%two: 0: zero; 1: uno; 2: due; 3: tre; 4: quattro; 5: cinque; 6: sei; 7: sette; 8: otto;"
                   " 9: nove; 10: dieci; 11: undici; 12: dodici; 13: tredici; 14: quattordici; 15: quindici;"
                   " 16: sedici; 17: diciassette; 18: diciotto; 19: diciannove; 20: venti; 21: ventuno;"
                   " 22: venti>>; 30: trenta; 31: trentuno; 32: trenta>>; 40: quaranta; 41: quarantuno;"
                   " 42: quaranta>>; 50: cinquanta; 51: cinquantuno; 52: cinquanta>>; 60: sessanta;"
                   " 61: sessantuno; 62: sessanta>>; 70: settanta; 71: settantuno; 72: settanta>>;"
                   " 80: ottanta; 81: ottantuno; 82: ottanta>>; 90: novanta; 91: novantuno; 92: novanta>>;\n"
                   "%final: 0: =%two=;\n"
                   "%group: 0: =%two=; 100: ' cento[>%two>]; 200: <%two<cento[>%two>];\n"
                   "%unitgroup: 0: =%group=;\n");

const QString EnglishSpellRules =
    QStringLiteral("%two: 0: zero; 1: one; 2: two; 3: three; 4: four; 5: five; 6: six; 7: seven; 8: eight;"
                   " 9: nine; 10: ten; 11: eleven; 12: twelve; 13: thirteen; 14: fourteen; 15: fifteen;"
                   " 16: sixteen; 17: seventeen; 18: eighteen; 19: nineteen; 20: twenty[->>]; 30: thirty[->>];"
                   " 40: forty[->>]; 50: fifty[->>]; 60: sixty[->>]; 70: seventy[->>]; 80: eighty[->>];"
                   " 90: ninety[->>];\n"
                   "%final: 0: =%two=;\n"
                   "%group: 0: =%two=; 100: <%two< hundred[ >%two>];\n"
                   "%unitgroup: 0: =%group=;\n");

QString SpellRulesOf(SpellLanguage language)
{
    switch (language) {
    case SpellLanguage::German: return GermanSpellRules;
    case SpellLanguage::Italian: return ItalianSpellRules;
    case SpellLanguage::English: return EnglishSpellRules;
    default: return FrenchSpellRules(language);
    }
}

// The formatter of a language's rules, built once.
const icu::RuleBasedNumberFormat& SpellFormatter(SpellLanguage language)
{
    // The lambda runs once, at the first call, and parses the rules of all six values together. A
    // mistake in one rule text therefore trips the assertion of a debug build whatever language
    // was asked for.
    static const auto formatters = [] {
        std::array<std::unique_ptr<icu::RuleBasedNumberFormat>, 6> built;
        for (int i = 0; i < int(built.size()); ++i) {
            const QString rules = SpellRulesOf(SpellLanguage(i));
            UParseError parseError{};
            UErrorCode status = U_ZERO_ERROR;
            built[i] = std::make_unique<icu::RuleBasedNumberFormat>(
                icu::UnicodeString(reinterpret_cast<const UChar*>(rules.utf16()), int32_t(rules.size())), parseError,
                status);
            Q_ASSERT(U_SUCCESS(status));
        }
        return built;
    }();
    return *formatters[int(language)];
}

// `number` (0 to 999) read with one of the rule sets.
QString SpellWords(SpellLanguage language, const char* ruleSet, qint64 number)
{
    icu::UnicodeString words;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    // US_INV marks the rule set name as plain invariant characters, and -1 as null-terminated. The
    // name must be a public set with a single %; those with %% can be reached only from other
    // rules.
    SpellFormatter(language).format(int64_t(number), icu::UnicodeString(ruleSet, -1, US_INV), words, position, status);
    return QString(reinterpret_cast<const QChar*>(words.getBuffer()), words.length());
}

struct SpellScale {
    const char* plural; // follows the words of the group
    const char* one;    // a group of exactly 1; empty: its words and the plural
};

// The scales stand from the highest down, in step with the divisor that SpellIntegerPart divides
// by 1000 at each turn, so neither their order nor their number can change alone.
struct SpellGrammar {
    std::array<SpellScale, 4> scales; // 10^12, 10^9, 10^6, 10^3
    const char* separator;            // between words and groups
};

SpellGrammar SpellGrammarOf(SpellLanguage language)
{
    switch (language) {
    case SpellLanguage::German:
        return {{{{"billion", "einebillion"},
                  {"milliarden", "einemilliarde"},
                  {"millionen", "einemillion"},
                  {"tausend", "eintausend"}}},
                ""};
    case SpellLanguage::Italian:
        return {{{{"biliardo ", ""}, {"miliardi", "unmiliardo"}, {"milioni", "unmilione"}, {"mila", "mille"}}}, ""};
    default: return {{{{"trillions", ""}, {"billions", ""}, {"millions", ""}, {"thousand", ""}}}, " "};
    }
}

// The first occurrence of `from` made `to`.
void ReplaceFirst(QString& text, const QString& from, const QString& to)
{
    if (const qsizetype at = text.indexOf(from); at >= 0)
        text.replace(at, from.size(), to);
}

// A French group before a noun or at the end of the number: a multiplied
// "cent" and "quatre-vingt" that end it take their plural.
QString FrenchPluralEnd(QString words)
{
    // The hyphen in "-cent" tells a multiplied hundred from a bare one: "deux-cent" takes the s,
    // "cent" doesn't. "quatre-vingts" from %final no longer matches and so gets no second s.
    if (words.endsWith(QLatin1String("-cent")) || words.endsWith(QLatin1String("quatre-vingt")))
        words += QLatin1Char('s');
    return words;
}

// The French integer part (under 10^15): numerals joined by hyphens,
// "million", "milliard" and "billion" being nouns, apart and in the plural
// after any number but one.
QString SpellFrenchIntegerPart(SpellLanguage language, qint64 integer)
{
    static const std::array<std::pair<const char*, const char*>, 3> nouns{
        {{"billion", "billions"}, {"milliard", "milliards"}, {"million", "millions"}}};
    QString text;
    qint64 scale = 1'000'000'000'000;
    for (const auto& [one, many] : nouns) {
        const qint64 group = integer / scale % 1000;
        scale /= 1000;
        if (group == 0)
            continue;
        text += group == 1 ? QStringLiteral("un %1 ").arg(QLatin1String(one))
                           : FrenchPluralEnd(SpellWords(language, "%group", group)) + QLatin1Char(' ') +
                                 QLatin1String(many) + QLatin1Char(' ');
    }
    const qint64 thousands = integer / 1000 % 1000;
    const qint64 units = integer % 1000;
    // A single thousand is "mille" without "un". The group before it skips FrenchPluralEnd,
    // "mille" being a numeral and not a noun: 80 000 reads "quatre-vingt-mille". The blank after a
    // final "mille" is trimmed at the return.
    if (thousands != 0)
        text += (thousands == 1 ? QString() : SpellWords(language, "%group", thousands) + QLatin1Char('-')) +
                QStringLiteral("mille") + (units != 0 ? QStringLiteral("-") : QStringLiteral(" "));
    // The plural is decided on the units group before it is joined; testing the whole text would
    // turn 1100, "mille-cent", into "mille-cents". Zero is spelled only when the entire number is
    // 0.
    if (units != 0 || integer == 0)
        text += FrenchPluralEnd(SpellWords(language, "%unitgroup", units));
    return text.trimmed();
}

// The integer part (under 10^15), groups from the highest down.
QString SpellIntegerPart(SpellLanguage language, qint64 integer)
{
    if (IsFrench(language))
        return SpellFrenchIntegerPart(language, integer);
    const SpellGrammar grammar = SpellGrammarOf(language);
    const QString separator = QString::fromLatin1(grammar.separator);
    QStringList parts;
    qint64 scale = 1'000'000'000'000;
    for (const SpellScale& s : grammar.scales) {
        const qint64 group = integer / scale % 1000;
        scale /= 1000;
        if (group == 0)
            continue;
        if (group == 1 && *s.one)
            parts.push_back(QString::fromUtf8(s.one));
        else
            parts.push_back(SpellWords(language, "%group", group) + separator + QString::fromUtf8(s.plural));
    }
    if (integer % 1000 != 0 || integer == 0)
        parts.push_back(SpellWords(language, "%unitgroup", integer % 1000));
    QString text = parts.join(separator);
    // The loop wrote the plural after a group of 1, so 1 000 000 arrives as "one millions" and
    // loses its s here. "thousand" has no s in the table and needs no such step.
    if (language == SpellLanguage::English) {
        for (const char* word : {"million", "billion", "trillion"})
            ReplaceFirst(text, QStringLiteral("one %1s").arg(QLatin1String(word)),
                         QStringLiteral("one %1").arg(QLatin1String(word)));
    }
    return text;
}

struct SpellMoney {
    QString plural, singular, centSingular, centPlural;
    QString centWord(qint64 cents) const { return cents == 1 ? centSingular : centPlural; }
};

// " de " before a currency after "millions" ("d'" before a vowel: "d'euros").
QString FrenchOf(const QString& currency)
{
    static const QString vowels = QStringLiteral("aeiouyàâäéèêëîïôöûüù");
    // `currency` must not be empty, since front() is read; SpellFrenchMoney checks that before
    // calling.
    return vowels.contains(currency.front().toLower()) ? QStringLiteral(" d'") + currency
                                                       : QStringLiteral(" de ") + currency;
}

// With euro as the currency, 0.50 gives just "cinquante cents", and only a full zero gives "zéro
// euro". Whole millions are linked by FrenchOf, "deux millions d'euros"; other integers take a
// plain blank before the currency.
QString SpellFrenchMoney(SpellLanguage language, qint64 integer, qint64 cents, const SpellMoney& m)
{
    QString text;
    if (integer == 0)
        text = cents == 0 ? QStringLiteral("zéro ") + m.singular : QString();
    else if (integer == 1)
        text = QStringLiteral("un ") + m.singular;
    else if (integer % 1'000'000 == 0 && !m.plural.isEmpty())
        text = SpellIntegerPart(language, integer) + FrenchOf(m.plural);
    else
        text = SpellIntegerPart(language, integer) + QLatin1Char(' ') + m.plural;
    if (cents != 0)
        text += (integer == 0 ? QString() : QStringLiteral(" et ")) + SpellWords(language, "%final", cents) +
                QLatin1Char(' ') + m.centWord(cents);
    return text;
}

// Unlike the French form, 0 keeps its word when cents follow: in English 0.05 gives "zero euro and
// five cents". Integers up to 1 take the singular.
QString SpellOtherMoney(SpellLanguage language, qint64 integer, qint64 cents, const SpellMoney& m)
{
    QString text;
    if (integer <= 1)
        text = SpellWords(language, "%two", integer) + QLatin1Char(' ') + m.singular;
    else
        text = SpellIntegerPart(language, integer) + QLatin1Char(' ') + m.plural;
    if (cents == 0)
        return text;
    const QString centWords = SpellWords(language, "%final", cents);
    switch (language) {
    case SpellLanguage::German: return text + QStringLiteral(" und ") + centWords + QLatin1Char(' ') + m.centPlural;
    case SpellLanguage::Italian: return text + QLatin1Char(' ') + centWords + QLatin1Char(' ') + m.centWord(cents);
    default: return text + QStringLiteral(" and ") + centWords + QLatin1Char(' ') + m.centWord(cents);
    }
}

// `cents` holds the hundredths, 0 to 99. In French 7.5 arrives as 7 and 50 and gives "sept virgule
// cinq", 7.05 gives "sept virgule zéro cinq" and 7.25 "sept virgule vingt-cinq".
QString SpellPlainNumber(SpellLanguage language, qint64 integer, qint64 cents)
{
    QString text = SpellIntegerPart(language, integer);
    if (cents == 0)
        return text;
    switch (language) {
    case SpellLanguage::Italian: return text + QLatin1Char(' ') + SpellWords(language, "%final", cents);
    case SpellLanguage::German: text += QStringLiteral(" und "); break;
    case SpellLanguage::English: text += QStringLiteral(" dot "); break;
    default: text += QStringLiteral(" virgule ");
    }
    // Tenths are read as one digit; hundredths under ten after a zero.
    if (cents % 10 == 0)
        return text + SpellWords(language, "%two", cents / 10);
    if (cents < 10)
        return text + SpellWords(language, "%two", 0) + QLatin1Char(' ') + SpellWords(language, "%two", cents);
    return text + SpellWords(language, "%final", cents);
}

QString SignWord(SpellLanguage language)
{
    switch (language) {
    case SpellLanguage::German: return QStringLiteral("unter ");
    case SpellLanguage::Italian: return QStringLiteral("meno ");
    case SpellLanguage::English: return QStringLiteral("minus ");
    default: return QStringLiteral("moins ");
    }
}

} // namespace

QString SpellAmountInWords(double amount, const QString& language, const QString& currencyPlural,
                           const QString& currencySingular, const QString& centSingular, const QString& centPlural)
{
    const SpellLanguage spellLanguage = SpellLanguageOf(language);
    const SpellMoney money{currencyPlural.trimmed(), currencySingular.trimmed(), centSingular.trimmed(),
                           centPlural.trimmed()};
    const bool currencyForm = !(money.plural.isEmpty() && money.singular.isEmpty() && money.centSingular.isEmpty() &&
                                money.centPlural.isEmpty());
    const double magnitude = std::fabs(amount);
    // The comparison is negated so that NaN, which compares false with everything, is turned away
    // along with infinity and numbers from 10^15 up. The limit keeps the highest group under 1000
    // and the hundredths far inside the range of qint64.
    if (!(magnitude < 1e15))
        return currencyForm ? QStringLiteral("Number to long.") : QStringLiteral("number to long");
    // Rounding comes before the split so that it can carry: 1.999 becomes 200 hundredths, hence 2
    // and 0 cents, where rounding the decimals apart would leave 1 and 100.
    const qint64 hundredths = std::llround(magnitude * 100);
    const qint64 integer = hundredths / 100;
    const qint64 cents = hundredths % 100;
    QString text;
    if (!currencyForm)
        text = SpellPlainNumber(spellLanguage, integer, cents);
    else if (IsFrench(spellLanguage))
        text = SpellFrenchMoney(spellLanguage, integer, cents, money);
    else
        text = SpellOtherMoney(spellLanguage, integer, cents, money);
    // The sign follows the rounded value: -0.004 rounds to 0 and is read without a minus word.
    if (amount < 0 && hundredths != 0)
        text.prepend(SignWord(spellLanguage));
    // Empty currency words leave trailing or double blanks, and Italian hundreds can begin with
    // one; this reduces them to single blanks between words.
    text = text.simplified();
    if (!currencyForm || text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1) + QLatin1Char('.');
}

} // namespace word
