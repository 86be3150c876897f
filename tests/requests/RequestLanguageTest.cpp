/*
 * Tests the request language without a window or a database. Parse hands a text to ParseRequest
 * with a list of fields, and the outcome carries the acceptance, the refusal message, the part of
 * the text to select and the parsed request. A RequestRunner then takes that request with one line
 * of values, ordered like the field list: Matches evaluates the conditions of a statement and
 * Result computes the value it would write. The names in a request are resolved against the list
 * given to Parse, so the runner needs a list that agrees with it.
 */
#include "requests/RequestExecution.h"
#include "requests/RequestLanguage.h"

#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <gtest/gtest.h>

namespace {

using namespace requests;
using startup::Text;

// The request words as the language table spells them.
QString LanguageWord(int text)
{
    return Text(text).trimmed();
}

QString Quantity()
{
    return LanguageWord(699);
}
QString Price()
{
    return LanguageWord(695);
}
// Stands for a text field in the requests: its values are quoted, and the comparison > is refused
// on it.
QString Label()
{
    return LanguageWord(653);
}

// "SI <field> <op> <value>" for the statements of the tests.
QString If(const QString& field, const QString& op, const QString& value)
{
    return LanguageWord(5979) + ' ' + field + ' ' + op + ' ' + value;
}
// Begins with a blank so that it can follow If directly, and ends with exactly " ;", which a later
// test chops off to get an unfinished statement.
QString Then(const QString& assignment)
{
    return ' ' + LanguageWord(974) + ' ' + assignment + " ;";
}

ParseOutcome Parse(const QString& text, RequestKind kind = RequestKind::EstimateLines, const QString& decimal = ".",
                   const std::vector<RequestField>* fields = nullptr)
{
    // Both lists are static, so the pointer kept in the context stays valid, and they are built at
    // the first call with the words the language table has then. The extra column "Marge [a]" is
    // written [Marge__a_] in a request: the blank and the inner brackets each become an
    // underscore.
    static const std::vector<RequestField> lines = EstimateLineFields({{36, "Marge [a]", false, {}}});
    static const std::vector<RequestField> articles = ArticleFields();
    ParseContext context;
    context.kind = kind;
    // A list given by the caller wins; otherwise the kind of request decides between articles and
    // estimate lines.
    context.fields = fields ? fields : kind == RequestKind::ArticleBases ? &articles : &lines;
    context.decimalSeparator = decimal;
    return ParseRequest(text, context);
}

// Each request with the text that opens its refusal (0: accepted).
TEST(RequestLanguage, RefusesWhatTheGrammarDoesNotAllow)
{
    const QString q = Quantity(), p = Price(), d = Label();
    // One condition more than fourConditions below. The pair marks the limit: four conditions are
    // accepted, the fifth is refused.
    const QString fiveConditions = If(q, ">", "1") + ' ' + LanguageWord(2613) + ' ' + q + " > 2 " + LanguageWord(5155) + ' ' + q +
                                   " > 3 " + LanguageWord(2613) + ' ' + q + " > 4 " + LanguageWord(5155) + ' ' + q + " > 5" +
                                   Then(p + " = 1");
    const QString fourConditions = If(q, ">", "1") + ' ' + LanguageWord(2613) + ' ' + q + " > 2 " + LanguageWord(5155) + ' ' + q +
                                   " > 3 " + LanguageWord(2613) + ' ' + q + " > 4" + Then(p + " = 1");
    // Each of the 22 statements is valid by itself, so a refusal can come only from their number.
    QString twentyTwo;
    for (int i = 0; i < 22; ++i)
        twentyTwo += If(q, ">", "0") + Then(p + " = 1") + '\n';
    // Many cases come in pairs that differ in one detail, to show where the limit lies. A text
    // field takes <> but not >, a base name ending in .TRB passes where .DOC fails, and the word
    // of text 857 is accepted alone but refused after another statement.
    const struct {
        QString request;
        // A value of -1 marks a request that is refused without a message, as happens with a text
        // of blanks.
        int refusal;
    } cases[] = {
        {If(q, ">", "0") + ' ' + LanguageWord(974) + ' ' + p + " = " + p + " * 1.1", 6376},
        {If(q, ">", "0") + Then(p + " = " + p + " * 1.1") + "  \n\n ", 0},
        {If(d, "=", "\"deux mots\"") + Then(LanguageWord(715) + " = \"m\""), 0},
        {If(d, "=", "\"deux mots") + Then(LanguageWord(715) + " = \"m\""), 3070},
        {fourConditions, 0},
        {fiveConditions, 6593},
        {If(d, ">", "\"a\"") + Then(p + " = 1"), 6545},
        {If(d, "<>", "\"a\"") + Then(p + " = 1"), 0},
        {If(q, LanguageWord(1746), "1") + Then(p + " = 1"), 6546},
        {If(d, "=", "a") + Then(p + " = 1"), 2477},
        {LanguageWord(1746) + ' ' + q + " > 1" + Then(p + " = 1"), 3946},
        {If("Nope", ">", "1") + Then(p + " = 1"), 4425},
        {If(q, ">", "1") + ' ' + p + " = 1 ;", 2477},
        {If(q, ">", "1") + Then(LanguageWord(692) + " = 3"), 2474},
        {If(q, ">", "1") + Then(p + " 3"), 4018},
        {If(q, ">", "1") + Then(LanguageWord(715) + " = " + q), 2474},
        {If(q, ">", "1") + Then(LanguageWord(715) + " = \"a\" - \"b\""), 2477},
        {If(q, ">", "1") + Then(p + " = " + p + " % 2"), 2477},
        {If(q, ">", "1") + Then(p + " = " + p + " * 2 3"), 3946},
        {If(q, ">", "1") + Then(LanguageWord(715) + " = " + LanguageWord(715) + " + \"x\""), 0},
        {If(q, "=", "0") + Then(LanguageWord(2323)), 0},
        {If(q, ">", "0") + Then(p + " = 1") + " ;", 1489},
        {twentyTwo, 3132},
        {If(LanguageWord(611), "=", "\"\"") + Then(p + " = 1"), 0},
        {If(q, ">", "0") + Then(LanguageWord(611) + " = \"01 - Base.TRB\""), 0},
        {If(q, ">", "0") + Then(LanguageWord(611) + " = \"11 - Base.TRB\""), 3946},
        {If(q, ">", "0") + Then(LanguageWord(611) + " = \"01 - Base.DOC\""), 3946},
        {If(LanguageWord(648), ">", "\"01/02/2025\"") + Then(LanguageWord(648) + " = " + LanguageWord(648) + " + \"01/02/2025\""), 0},
        {If(LanguageWord(648), ">", "\"01/02/2025\"") + Then(LanguageWord(648) + " = " + LanguageWord(648) + " + 30"), 0},
        {If(LanguageWord(648), ">", "01.02.2025") + Then(p + " = 1"), 2477},
        {If("[Marge__a_]", ">", "1") + Then("[Marge__a_] = 2"), 0},
        {LanguageWord(857) + " ;", 0},
        {If(q, ">", "0") + Then(p + " = 1") + LanguageWord(857) + " ;" + If(q, ">", "0") + Then(p + " = 2"), 4311},
        {"   ", -1},
    };
    for (const auto& c : cases) {
        const ParseOutcome outcome = Parse(c.request);
        SCOPED_TRACE(c.request.toStdString());
        EXPECT_EQ(outcome.accepted, c.refusal == 0);
        if (c.refusal > 0) {
            // Looks for the text inside the message, since a refusal may go on with advice and the
            // statement number.
            EXPECT_TRUE(outcome.message.contains(Text(c.refusal))) << outcome.message.toStdString();
        }
        if (c.refusal < 0) {
            EXPECT_TRUE(outcome.message.isEmpty());
        }
    }
}

TEST(RequestLanguage, RefusalsNameTheirStatementAndWhatToDo)
{
    const QString q = Quantity(), p = Price();
    const QString first = If(q, ">", "0") + Then(p + " = 1");
    // The leading blanks and the line break are deliberate: the selection must count from the
    // start of the raw text, not from a trimmed copy. The second statement holds five conditions
    // and is the one refused.
    const QString request = "  " + first + "\n" + If(q, ">", "0") + " " + LanguageWord(2613) + " " + q + " > 1 " + LanguageWord(5155) +
                            " " + q + " > 2 " + LanguageWord(2613) + " " + q + " > 3 " + LanguageWord(5155) + " " + q + " > 4" +
                            Then(p + " = 2");
    const ParseOutcome outcome = Parse(request);
    ASSERT_FALSE(outcome.accepted);
    // Statements are numbered from 1 in the message.
    EXPECT_EQ(outcome.message,
              Text(6593) + '\n' + Text(1942) + '\n' + Text(1992) + " 2") << "the second statement is the culprit";
    const int second = int(request.indexOf('\n')) + 1;
    EXPECT_EQ(outcome.selectStart, second);
    // The selection stops just before the closing semicolon, which is why one is added before the
    // comparison.
    EXPECT_EQ(request.mid(outcome.selectStart, outcome.selectLength) + ';', request.mid(second).trimmed());

    // Cuts the final " ;". The whole message is compared here, and it names no statement.
    const ParseOutcome unfinished = Parse(first.chopped(2));
    EXPECT_EQ(unfinished.message, Text(6376) + '\n' + Text(6668));

    // With a comma as decimal separator, 1.5 is refused and the message ends with the separator to
    // use. A wrong number in a condition and one in an assignment have different texts, hence the
    // second case.
    const ParseOutcome comma = Parse(If(q, ">", "1.5") + Then(p + " = 2"), RequestKind::EstimateLines, ",");
    EXPECT_TRUE(comma.message.contains(Text(6494)));
    EXPECT_TRUE(comma.message.endsWith(','));
    const ParseOutcome assignment = Parse(If(q, ">", "1,5") + Then(p + " = 2.5"), RequestKind::EstimateLines, ",");
    EXPECT_TRUE(assignment.message.contains(Text(6495)));
    EXPECT_TRUE(Parse(If(q, ">", "1,5") + Then(p + " = 2,5"), RequestKind::EstimateLines, ",").accepted);

    // The word of text 857 sets updateBefore on the request for estimate lines, while for article
    // bases it is an error.
    EXPECT_TRUE(Parse(LanguageWord(857) + " ;").request.updateBefore);
    EXPECT_TRUE(Parse(LanguageWord(857) + " ;", RequestKind::ArticleBases).error) << "no price update on article bases";
}

// Values of one minute line by field index, each field empty unless given.
std::vector<QVariant> Line(const std::vector<RequestField>& fields, const QVariantMap& given)
{
    // Builds the values in the order of the field list, as the runner reads them by position. A
    // column absent from the map stays a null value, and a misspelt column name is silently
    // dropped, leaving its field empty.
    std::vector<QVariant> values(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        values[i] = given.value(fields[i].column);
    return values;
}

TEST(RequestLanguage, ConditionsBindAndBeforeOrAndCompareAsTheLinesRead)
{
    // Parse uses its own default list, which has one column more than this one, so the requests
    // below may name only fields that both lists share.
    const std::vector<RequestField> fields = EstimateLineFields({});
    const QString q = Quantity(), s = LanguageWord(656);
    // The first case tells the two bindings apart. With quantity 1 and no supplier, c1 or (c2 and
    // c3) is true, while reading from left to right, (c1 or c2) and c3, would be false. The third
    // case does the same with the operators swapped: binding OR first would make it false.
    const struct {
        QString conditions;
        QVariantMap line;
        bool matches;
    } cases[] = {
        // c1 OU c2 ET c3 is c1 or (c2 and c3)
        {If(q, "=", "1") + ' ' + LanguageWord(5155) + ' ' + q + " = 2 " + LanguageWord(2613) + ' ' + s + " = \"X\"", {{"Quantity", 1}}, true},
        {If(q, "=", "1") + ' ' + LanguageWord(5155) + ' ' + q + " = 2 " + LanguageWord(2613) + ' ' + s + " = \"X\"", {{"Quantity", 2}}, false},
        {If(q, "=", "3") + ' ' + LanguageWord(2613) + ' ' + s + " = \"X\" " + LanguageWord(5155) + ' ' + q + " = 2",
         {{"Quantity", 2}, {"Supplier", "Y"}},
         true},
        // texts ignore case for "=" and "<>" alike
        {If(s, "=", "\"ABC\""), {{"Supplier", "abc"}}, true},
        {If(s, "<>", "\"ABC\""), {{"Supplier", "abc"}}, false},
        {If(s, LanguageWord(1655), "\"ab\""), {{"Supplier", "Abc"}}, true},
        {If(s, LanguageWord(5917), "\"BC\""), {{"Supplier", "abc"}}, true},
        {If(s, LanguageWord(1746), "\"B\""), {{"Supplier", "abc"}}, true},
        // an empty forced price never matches, an empty coefficient reads as 1
        {If(LanguageWord(694), "=", "0"), {}, false},
        {If(LanguageWord(694), "<>", "0"), {}, false},
        {If(LanguageWord(667), "=", "1"), {}, true},
        {If(LanguageWord(717), "=", '"' + Text(3079) + '"'), {}, true},
    };
    for (const auto& c : cases) {
        // The assignment just completes the statement, as a condition alone would be refused;
        // Matches does not depend on its result.
        const ParseOutcome outcome = Parse(c.conditions + Then(Price() + " = 1"));
        SCOPED_TRACE(c.conditions.toStdString());
        ASSERT_TRUE(outcome.accepted) << outcome.message.toStdString();
        const RequestRunner runner(fields, outcome.request, RequestKind::EstimateLines);
        // Index 0 is the first statement, the only one in each of these requests.
        EXPECT_EQ(runner.Matches(0, Line(fields, c.line)), c.matches);
    }
}

TEST(RequestLanguage, ResultsAreFittedToTheirTarget)
{
    // The same list goes to Parse and to the runner here, because [Choix] does not exist in the
    // default list.
    const std::vector<RequestField> fields = EstimateLineFields({{36, "Choix", true, {}}});
    const QString p = Price();
    // Each result is forced into what its field can hold. 50 * 1000000000000 is cut to
    // 9999999999999, 10 - 20 rises to 0, a division by zero gives 0, 150 drops to 99.99 and
    // "metres lineaires" keeps its first 10 characters. Adding texts puts a blank between them,
    // and an empty forced price counts as 0 in a sum.
    const struct {
        QString assignment;
        QVariantMap line;
        QVariant written;
    } cases[] = {
        {p + " = " + p + " * 1.1", {{"PricePerUnit", 10}}, 11.0},
        {p + " = " + p + " * 1000000000000", {{"PricePerUnit", 50}}, 9999999999999.0},
        {p + " = " + p + " - 20", {{"PricePerUnit", 10}}, 0.0},
        {p + " = " + p + " / 0", {{"PricePerUnit", 10}}, 0.0},
        {LanguageWord(706) + " = 150", {}, 99.99},
        {LanguageWord(667) + " = 0", {}, 0.1},
        {LanguageWord(715) + " = \"metres lineaires\"", {}, "metres lin"},
        {LanguageWord(656) + " = " + LanguageWord(656) + " + \"extra long supplier\"", {{"Supplier", "ACME"}}, "ACME extra long suppl"},
        {"[Choix] = 600", {}, 499.0},
        {p + " = " + LanguageWord(694) + " + 1", {}, 1.0},
    };
    for (const auto& c : cases) {
        const ParseOutcome outcome =
            Parse(If(Quantity(), "=", "0") + Then(c.assignment), RequestKind::EstimateLines, ".", &fields);
        SCOPED_TRACE(c.assignment.toStdString());
        ASSERT_TRUE(outcome.accepted) << outcome.message.toStdString();
        const RequestRunner runner(fields, outcome.request, RequestKind::EstimateLines);
        // Result is asked without calling Matches first, so the condition on the quantity plays no
        // part in these cases.
        const QVariant written = runner.Result(0, Line(fields, c.line));
        if (c.written.typeId() == QMetaType::Double) {
            // Compares with a small tolerance, since 10 * 1.1 in binary floating point is not
            // exactly 11.
            EXPECT_DOUBLE_EQ(written.toDouble(), c.written.toDouble());
        } else {
            // The expected supplier text has 21 characters and is cut to the 20 the field holds:
            // "ACME extra long supp".
            EXPECT_EQ(written.toString(), c.written.toString().left(20));
        }
    }
}

TEST(RequestLanguage, DatesAreReadInTheSystemOrder)
{
    double day = 0;
    EXPECT_TRUE(ReadRequestDate("31/12/2050", "/", day));
    // Dates are counted in days from 30 December 1899, which makes 31 December 2050 day 55153.
    EXPECT_EQ(day, 55153);
    EXPECT_TRUE(ReadRequestDate("01-02-25", "-", day));
    // The two-digit year 25 is read as 2025, and 01-02 as 1 February, so this expectation holds
    // for a day-first order. The result is day 45689.
    EXPECT_EQ(day, double(QDate(1899, 12, 30).daysTo(QDate(2025, 2, 1))));
    // Refused in turn: a day that February does not have, a missing year, letters in place of
    // digits and a year of three digits.
    for (const char* bad : {"31/02/2025", "1/2", "aa/bb/cccc", "01/02/202"})
        EXPECT_FALSE(ReadRequestDate(bad, "/", day)) << bad;
}

} // namespace
