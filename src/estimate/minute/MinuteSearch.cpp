/*
 * Finds minute lines by text, by mark or by a broken consistency rule. MatchMinuteLineText and
 * MinuteLineAnomaly judge a single record and keep no state, while FindNextMinuteLine walks the
 * records and leaves the judgement to the test it is given. The walk reads each task's lines
 * through a snapshot query in line order and returns at the first accepted line.
 */
#include "estimate/minute/MinuteSearch.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "startup/Globals.h"

#include <array>
#include <set>

namespace minute {

namespace {

// The keyword texts have consecutive numbers, so keyword k is text 8350 + k. Keywords 0 to 2 ask
// for attachments and 3 to 8 for highlight colours.
constexpr int SearchFirstKeywordText = 8350;
constexpr int SearchKeywordCount = 9;
constexpr int SearchHighlightKeywordsFrom = 3;
constexpr int SearchAttachmentBytes = 11;
const QString SearchRootKey = QStringLiteral("0100000000000000");

struct SearchField {
    int bit;
    int slot;
    const char* name;
};
// The order matters: when several chosen fields hold the text, the first one here gives the column
// to show.
constexpr std::array<SearchField, 6> SearchFields{{{FindInDescription, SlotDescription, "Description"},
                                                   {FindInUnit, SlotUnit, "Unit"},
                                                   {FindInReference, SlotReference, "Reference"},
                                                   {FindInFamilly, SlotFamilly, "Familly"},
                                                   {FindInSupplier, SlotSupplier, "Supplier"},
                                                   {FindInUserDefinedField, SlotUserDefinedField, "UserDefinedField"}}};

QString SearchText(const dao::Recordset& line, const char* field)
{
    return line(QLatin1String(field)).Value().toString();
}

double SearchNumber(const dao::Recordset& line, const char* field)
{
    return line(QLatin1String(field)).Value().toDouble();
}

// For whole words both sides are padded with blanks, so "pipe" is found at either end of "steel
// pipe" style texts, but not in "pipes" or "pipe,".
bool SearchFieldMatches(const QString& field, const QString& text, int options)
{
    const Qt::CaseSensitivity cs = options & FindMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!field.contains(text, cs))
        return false;
    // Whole words: only blanks separate them.
    return !(options & FindWholeWords) ||
           (QLatin1Char(' ') + field + QLatin1Char(' ')).contains(QLatin1Char(' ') + text + QLatin1Char(' '), cs);
}

// Lines after `after` (up to 9999) of one task, in order.
dao::Recordset SearchLinesOf(const dao::Database& estimate, const QString& task, int after, int upTo)
{
    return estimate.OpenRecordset(QStringLiteral("SELECT * FROM Minute WHERE TaskIndex = ? AND LineNumber > ? AND "
                                                 "LineNumber <= ? ORDER BY LineNumber"),
                                  {task, after, upTo}, dao::dbOpenSnapshot);
}

} // namespace

// An empty text is no keyword, even if a language text is empty too.
int MinuteSearchKeywordOf(const QString& text)
{
    const QString wanted = text.trimmed().toUpper();
    for (int k = 0; k < SearchKeywordCount; ++k)
        if (!wanted.isEmpty() && startup::Text(SearchFirstKeywordText + k).trimmed().toUpper() == wanted)
            return k;
    return -1;
}

MinuteTextMatch MatchMinuteLineText(const dao::Recordset& line, const QString& text, int options)
{
    // Keywords go before the plain search, so a text equal to a keyword is not looked up in the
    // fields.
    const int keyword = MinuteSearchKeywordOf(text);
    if (keyword >= 0) {
        // Padding to 10 characters makes positions 7 and 8 readable on a short or empty field.
        const QString flags = SearchText(line, "FreeField").leftJustified(10, QLatin1Char(' '));
        // Keyword 3 looks for R and keyword 8 for P.
        if (keyword >= SearchHighlightKeywordsFrom)
            return {flags.at(7) == QStringLiteral("RYGOBP").at(keyword - SearchHighlightKeywordsFrom), -1};
        // The characters accepted at position 8 for keywords 0, 1 and 2; the last set joins the
        // first two.
        static const std::array<QString, 3> attachmentKinds{QStringLiteral(" WZY"), QStringLiteral("XVZY"),
                                                            QStringLiteral(" WXVZY")};
        const bool attached = line("DataTextString").Value().toByteArray().size() >= SearchAttachmentBytes;
        return {attached && attachmentKinds[std::size_t(keyword)].contains(flags.at(8)), SlotDescription};
    }
    // Every field contains the empty text, so without this exit each line would match.
    if (text.isEmpty())
        return {};
    for (const SearchField& field : SearchFields)
        if ((options & field.bit) && SearchFieldMatches(SearchText(line, field.name), text, options))
            return {true, field.slot};
    return {};
}

// Entry i of `broken` belongs to bit 1 << i, and the lowest requested bit wins. A described line
// with price 12, quantity 0 and time 0, its kinds and currency set, gives 8 for flags 2047 but 256
// for flags 256.
int MinuteLineAnomaly(const dao::Recordset& line, int flags)
{
    const double price = SearchNumber(line, "PricePerUnit");
    const double time = SearchNumber(line, "TimePerUnit");
    const double quantity = SearchNumber(line, "Quantity");
    const bool described = !SearchText(line, "Description").trimmed().isEmpty();
    const bool referenced = !SearchText(line, "Reference").trimmed().isEmpty();
    const bool priced = price != 0 || time != 0;
    const std::array<bool, AnomalyRuleCount> broken{
        SearchNumber(line, "TimeKind") == 0 && time != 0,
        SearchNumber(line, "SupplyKind") == 0 && price != 0,
        SearchNumber(line, "LocalDouble") == 0 && price != 0,
        quantity == 0 && price != 0,
        quantity == 0 && time != 0,
        !described && priced,
        !referenced && priced,
        price == 0 && time != 0,
        time == 0 && price != 0,
        price == 0 && described,
        time == 0 && described,
    };
    for (int i = 0; i < AnomalyRuleCount; ++i)
        if ((flags & (1 << i)) && broken[std::size_t(i)])
            return 1 << i;
    return 0;
}

int MinuteAnomalyMessage(int bit)
{
    // Same order as the rules in MinuteLineAnomaly; a new rule needs an entry in both and a higher
    // AnomalyRuleCount.
    static constexpr std::array<int, AnomalyRuleCount> messages{6281, 4810, 4807, 4808, 6280, 4484,
                                                                4485, 6279, 4809, 4457, 4458};
    for (int i = 0; i < AnomalyRuleCount; ++i)
        if (bit == 1 << i)
            return messages[std::size_t(i)];
    return 0;
}

std::optional<MinuteLineRef> FindNextMinuteLine(const dao::Database& estimate, const QString& task, int line,
                                                bool allTasks, bool skipCompanions, const NextLeafTaskOf& nextLeaf,
                                                const MinuteLineTest& test)
{
    const auto examine = [&](const QString& key, int after, int upTo) -> std::optional<MinuteLineRef> {
        for (dao::Recordset lines = SearchLinesOf(estimate, key, after, upTo); !lines.EOF_(); lines.MoveNext()) {
            if (skipCompanions && lines("EncodingFreeNumField").Value().toInt() == 2)
                continue;
            int slot = -1;
            if (test(lines, slot))
                return MinuteLineRef{key, lines("LineNumber").Value().toInt(), slot};
        }
        return std::nullopt;
    };
    constexpr int lastLine = LineNumberBound - 1;
    if (auto found = examine(task, line, lastLine))
        return found;
    if (allTasks) {
        // The following leaf tasks, then round from the first one; each task is visited once.
        std::set<QString> visited{task};
        QString next = nextLeaf(task);
        if (next.isEmpty())
            next = nextLeaf(SearchRootKey);
        while (!next.isEmpty() && visited.insert(next).second) {
            if (auto found = examine(next, 0, lastLine))
                return found;
            next = nextLeaf(next);
            if (next.isEmpty())
                next = nextLeaf(SearchRootKey);
        }
    }
    return examine(task, 0, line);
}

} // namespace minute
