/*
 * Finds brace tags in plain text or in the paragraphs of a .docx and puts the values of a caller's
 * callback in their place. FindTags does the search for both uses and has TagText work out each
 * replacement, so positions always refer to the text as it was before filling. Both users then
 * apply the replacements from the last to the first, which keeps the earlier positions valid. For
 * a document the order is conversion, reading the zip members, filling the parsed parts, and one
 * rewrite at the end if something was filled.
 */
#include "groups/GroupDocumentTags.h"

#include "exchange/word/AmountInWords.h"
#include "exchange/word/OldDocuments.h"
#include "exchange/word/XmlTree.h"
#include "groups/GroupWorkbook.h"
#include "platform/sheet/Workbook.h"
#include "platform/zip/Members.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <array>
#include <utility>
#include <vector>

namespace groups {

using startup::Text;

namespace {

// The closing brace must lie within these 19 characters, so a tag has at most 18 between its
// braces: a four-character code and an argument of up to 14.
constexpr int TagReach = 19;    // characters looked at after "{"
constexpr int LeastTagSize = 5; // code and at least one character
constexpr int ArgumentSize = 20;
constexpr int SearchingTagsText = 6661;
constexpr int FillingTagsText = 5769;
constexpr int SavingDocumentText = 2381;

// Position and length count in the text that was searched, both braces included, before any
// replacement was made.
struct TagReplacement {
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;
};

QString ProgramSpellLanguage()
{
    // An empty text 7002 counts as French; a name that is none of the three languages tested here
    // gives English.
    const QString name = Text(7002).trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("French"), Qt::CaseInsensitive) == 0 ||
        name.compare(QStringLiteral("Français"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Français (Standard)");
    if (name.compare(QLatin1String("German"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Deutsch");
    if (name.compare(QLatin1String("Italian"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Italiano");
    return QStringLiteral("English");
}

// A words tag's language suffix taken off its argument.
QString TakeLanguage(QString& argument)
{
    static const std::array<std::pair<const char*, const char*>, 6> suffixes = {{{"FF", "Français (Standard)"},
                                                                                 {"FB", "Français (Belgique)"},
                                                                                 {"FS", "Français (Suisse)"},
                                                                                 {"EN", "English"},
                                                                                 {"DE", "Deutsch"},
                                                                                 {"IT", "Italiano"}}};
    // An argument of two characters or fewer is kept whole, so a cell such as "B4" is not examined
    // for a suffix. "B4EN" gives "B4" and English; "12 de" gives "12" and Deutsch, the blank
    // before the suffix being trimmed.
    if (argument.size() > 2)
        for (const auto& [suffix, language] : suffixes)
            if (argument.right(2).compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0) {
                argument.chop(2);
                argument = argument.trimmed();
                return QString::fromUtf8(language);
            }
    return ProgramSpellLanguage();
}

QString TagText(const QString& tag, const transfer::GroupTagValues& values)
{
    // The code goes to the callback in capitals however it was typed, and a words tag's language
    // suffix is removed before the lookup, since it is no part of the row or cell asked for.
    const QString code = tag.left(4).toUpper();
    QString argument = tag.mid(4, ArgumentSize).trimmed();
    const bool words = code == QLatin1String("RQW-") || code == QLatin1String("CEW-");
    const QString language = words ? TakeLanguage(argument) : QString();
    const std::optional<QString> value = values(code, argument);
    // The message repeats the tag as typed, suffix included, because `tag` itself is not altered
    // when the argument is cut.
    if (!value)
        return Text(605) + QLatin1Char(' ') + tag + QLatin1Char('>');
    if (!words)
        return *value;
    // The callback returns text, so a words tag has to read it back as a number, rounded to two
    // decimals before it is spelled.
    double number = 0;
    if (!startup::ReadTypedNumber(value->trimmed(), number))
        return Text(604) + QLatin1Char(' ') + *value + QLatin1Char('>');
    return word::SpellAmountInWords(startup::RoundToDecimals(number, 2), language, {}, {}, {}, {});
}

std::vector<TagReplacement> FindTags(const QString& text, const transfer::GroupTagValues& values)
{
    static const QStringList codes = {QStringLiteral("RQV-"), QStringLiteral("RQW-"), QStringLiteral("CET-"),
                                      QStringLiteral("CEW-")};
    std::vector<TagReplacement> found;
    // After a rejected brace the search resumes at the very next character, so in "{{RQV-3}" the
    // second brace is still tried and its tag found.
    for (qsizetype open = text.indexOf(QLatin1Char('{')); open >= 0; open = text.indexOf(QLatin1Char('{'), open + 1)) {
        const QString reach = text.mid(open + 1, TagReach);
        const qsizetype close = reach.indexOf(QLatin1Char('}'));
        // indexOf gives -1 when no closing brace is in reach, which this same test rejects along
        // with tags too short to have an argument.
        if (close < LeastTagSize)
            continue;
        const QString tag = reach.left(close);
        if (!codes.contains(tag.left(4).toUpper()))
            continue;
        // For "{RQV-3}" at position 0, close is 5 and the length 7. Moving `open` on by 6 puts it
        // on the closing brace, and the loop goes on after it.
        found.push_back({open, close + 2, TagText(tag, values)});
        open += close + 1;
    }
    return found;
}

// The text elements of a paragraph, nested paragraphs left to themselves.
void CollectTexts(word::XmlNode& node, std::vector<word::XmlNode*>& texts)
{
    // The collected pointers point into the tree itself. They stay good while FillParagraph works
    // because SetRunText replaces children of the w:t elements and leaves the lists that hold
    // those elements alone.
    for (word::XmlNode& child : node.children) {
        if (child.kind != word::XmlNode::Kind::Element || child.isElement(QStringLiteral("w:p")))
            continue;
        if (child.isElement(QStringLiteral("w:t")))
            texts.push_back(&child);
        else
            CollectTexts(child, texts);
    }
}

void SetRunText(word::XmlNode& t, const QString& text)
{
    // Without the preserve attribute Word drops blanks at the ends of a run's text, and cutting a
    // run at a tag often leaves such a blank, as in "Qty ".
    t.children.clear();
    t.children.push_back(word::XmlNode::textNode(text));
    t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
}

// The paragraph's tags filled; a tag over several runs goes into its first run.
bool FillParagraph(word::XmlNode& paragraph, const transfer::GroupTagValues& values)
{
    // Word may split a typed tag over several runs, so the run texts are joined for the search,
    // and `starts` keeps where each run begins in the joined text.
    std::vector<word::XmlNode*> texts;
    CollectTexts(paragraph, texts);
    QStringList parts;
    std::vector<qsizetype> starts;
    qsizetype length = 0;
    for (word::XmlNode* t : texts) {
        starts.push_back(length);
        parts << t->innerText();
        length += parts.back().size();
    }
    const std::vector<TagReplacement> tags = FindTags(parts.join(QString()), values);
    // The last run starting at or before the position wins. With starts 0, 3, 3, 8, position 3
    // gives run 2, passing over the empty run 1 that shares its start.
    const auto partAt = [&](qsizetype position) {
        std::size_t i = 0;
        while (i + 1 < starts.size() && starts[i + 1] <= position)
            ++i;
        return i;
    };
    // Runs "Qty {RQ", "V-3" and "} pcs" with the value 12 become "Qty 12", "" and " pcs". Going
    // backwards, a change made for a later tag lies behind the end of the present one, so `starts`
    // still fits the part being cut.
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        const std::size_t first = partAt(tag->start);
        const std::size_t last = partAt(tag->start + tag->length - 1);
        const qsizetype end = tag->start + tag->length;
        QString& head = parts[qsizetype(first)];
        // Taken as a copy before the head is rewritten, because both are the same run when the tag
        // lies within one.
        const QString tail = parts[qsizetype(last)].mid(end - starts[last]);
        for (std::size_t i = first + 1; i <= last; ++i)
            parts[qsizetype(i)] = i == last ? tail : QString();
        head = head.left(tag->start - starts[first]) + tag->text + (first == last ? tail : QString());
    }
    // Runs whose text did not change keep their nodes and attributes as they were.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i]->innerText() != parts[qsizetype(i)])
            SetRunText(*texts[i], parts[qsizetype(i)]);
    return !tags.empty();
}

bool IsTextPart(const QString& name)
{
    return name == QLatin1String("word/document.xml") ||
           (name.startsWith(QLatin1String("word/header")) && name.endsWith(QLatin1String(".xml"))) ||
           (name.startsWith(QLatin1String("word/footer")) && name.endsWith(QLatin1String(".xml")));
}

} // namespace

// Inserted values are not searched again, so a value that itself contains a tag stays as it is.
QString FillGroupTags(const QString& text, const transfer::GroupTagValues& values)
{
    QString filled = text;
    const std::vector<TagReplacement> tags = FindTags(text, values);
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag)
        filled.replace(tag->start, tag->length, tag->text);
    return filled;
}

void FillGroupWordDocumentTags(const QString& path, const transfer::GroupTagValues& values,
                               const transfer::GroupStepShown& step)
{
    step(SearchingTagsText);
    // The conversion has to come first, since the members can be read only from a zip file, which
    // an old .doc is not.
    if (!word::ConvertOldDocumentInPlace(path))
        return;
    QList<zip::Member> members;
    if (zip::ReadMembers(path, members) != zip::UnzipOk)
        return;
    bool changed = false;
    for (zip::Member& member : members) {
        // Parts that are not body, header or footer, or have no opening brace in their bytes, are
        // spared the parse and go back as read.
        if (!IsTextPart(member.name) || !member.data.contains('{'))
            continue;
        step(FillingTagsText);
        std::optional<word::XmlPart> part = word::ParseXmlPart(member.data);
        if (!part)
            continue;
        bool filled = false;
        word::VisitNodes(part->root, [&](word::XmlNode& node, std::vector<word::XmlNode*>&) {
            // FillParagraph is called before `filled` is tested; the other way round, the first
            // filled paragraph would stop the filling of those after it.
            if (node.isElement(QStringLiteral("w:p")))
                filled = FillParagraph(node, values) || filled;
            return false;
        });
        if (filled) {
            member.data = word::WriteXmlPart(*part);
            changed = true;
        }
    }
    // The members are written back together after the last part, and a document without tags is
    // not rewritten.
    if (changed) {
        step(SavingDocumentText);
        zip::WriteMembers(path, members);
    }
}

// Through these two hooks the transfer code calls functions of this namespace; they must be
// installed before it expands groups that rely on them.
void InstallGroupInsertionHooks()
{
    transfer::G().LoadGroupCalc = [](const dao::Database& base, const QString& basePath, long key,
                                     sheet::Workbook& book, QString& error) {
        return LoadGroupCalcWorkbook(base, basePath, int(key), book, error);
    };
    transfer::G().FillGroupDocumentTags = FillGroupWordDocumentTags;
}

} // namespace groups
