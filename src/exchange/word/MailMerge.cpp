/*
 * Puts an estimate's values into the merge fields of .docx packages. For a letter,
 * QuotationLetterRecord builds an ordered list of names and values, and MergeLetterFields replaces
 * the fields in a working copy that the word processor then opens. For the estimate's own
 * document, UpdateMergeFieldResults takes the values from a data sheet and rewrites the field
 * results in place. Both ways share MergeFieldsOfFile and the functions below it, with FieldMerge
 * telling them apart. Names are matched trimmed and in upper case, and most come from the language
 * table, so a template has to use the names of the current language.
 */
#include "exchange/word/MailMerge.h"

#include "exchange/word/AmountInWords.h"
#include "exchange/word/TaskBookmarks.h"
#include "exchange/word/WordDocument.h"
#include "exchange/word/WordDocumentWindow.h"
#include "exchange/word/XmlTree.h"
#include "platform/dao/Error.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Members.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/OfficePaths.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace word {

namespace {

using startup::Text;

// The program's own texts: the letter template cannot be read; the office program
// could not be started.
constexpr int LetterTemplateUnreadableText = 9866;
// The merge fields of the VAT rate, the quotation's date (its version's, else today's) and
// its reference (its number, else the estimate's name).
constexpr int VatRateText = 8626, QuotationDateText = 8627, QuotationReferenceText = 8628;
// The merge fields of a bill line: label, designation, unit, quantity, unit price and total.
constexpr int FirstLineFieldText = 8629, LineFieldCount = 6;

using LetterFieldReader = std::function<QString(const QString&)>;

// A reader of the first (or last) record of a management table; empty values when it
// cannot be read.
LetterFieldReader ManagementRecordReader(dao::Database database, const QString& table, bool last)
{
    // Held by a shared pointer because the reader outlives this function and std::function copies
    // what it captures. The recordset lives as long as the last copy of the reader.
    auto record = std::make_shared<dao::Recordset>();
    // A table that cannot be opened is remembered as an error number, not thrown, and the reader
    // then answers with empty values.
    const int failed = dao::ErrorNumberOf([&] {
        *record = database.OpenRecordset(table, dao::dbOpenTable);
        // An empty table has no last record to move to, hence the test first.
        if (last && !record->EOF_())
            record->MoveLast();
    });
    return [record, failed](const QString& field) {
        QString value;
        // An empty table is at its end at once. A field that fails to read leaves the value empty
        // too, so callers need no error handling.
        if (failed == 0 && !record->EOF_() && !record->BOF())
            dao::ErrorNumberOf([&] { value = record->Fields(field).Value().toString().trimmed(); });
        return value;
    };
}

// Stored texts mark a line end with a backslash. The carriage return put in its place becomes a
// line break in ValueRun.
QString WithCarriageReturns(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1Char('\r'));
}

// Counts like spreadsheet columns: 1 is A, 26 is Z, 27 is AA, and 650 is XZ, the last before the
// closing word. An empty or unreadable state arrives as 0 and gives A.
QString VersionLetter(int state)
{
    if (state <= 0)
        return QStringLiteral("A");
    if (state <= 26)
        return QString(QChar(64 + state));
    if (state <= 650)
        return QString(QChar(64 + (state - 1) / 26)) + QChar(65 + (state - 1) % 26);
    return QStringLiteral("CLOTURE");
}

// Pads a whole number, so 7 becomes 0007, and longer numbers keep all their digits. Anything that
// is no number, an empty text included, comes back unchanged.
QString FourDigits(const QString& value)
{
    bool number = false;
    const int n = value.toInt(&number);
    return number ? QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) : value;
}

// Civility (slot 134) and name (slot 6) of the contact.
QPair<QString, QString> SplitContact(const QString& contact)
{
    // The search starts at the second character, so a leading blank does not count as the end of a
    // first word. A contact of a single word is all name and gets no civility.
    const qsizetype blank = contact.indexOf(QLatin1Char(' '), 1);
    if (blank < 0)
        return {QString(), contact};
    const QString first = contact.left(blank).toUpper();
    // The first word is compared without regard to case, then written with one capital: if MADAME
    // is among these texts, "MADAME Durand" gives "Madame" and "Durand".
    for (const int civility : {4775, 4549, 4550, 4643, 4641, 4642})
        if (first == Text(civility).trimmed().toUpper() && !first.isEmpty())
            return {first.left(1) + first.mid(1).toLower(), contact.mid(blank + 1).trimmed()};
    // An unknown first word belongs to the name, so the contact stays whole and takes the first
    // civility of the list as a default.
    return {Text(4775), contact};
}

// Street (slot 12), postcode (11) and town (10) of the address.
std::array<QString, 3> SplitAddress(const QString& address)
{
    // The stored form is street|postcode|town. Without a bar the whole text is the street.
    const qsizetype bar = address.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {address.trimmed(), QString(), QString()};
    const QString rest = address.mid(bar + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('|'));
    // With a single bar the town is empty. A further bar after the second stays in the town.
    return {WithCarriageReturns(address.left(bar).trimmed()), (second < 0 ? rest : rest.left(second)).trimmed(),
            second < 0 ? QString() : rest.mid(second + 1).trimmed()};
}

// A number's decimal mark takes the user's; a text (an address, an e-mail) stays as typed.
QString VariableValue(QString value)
{
    // Measured before the quotes are removed. A value of two characters keeps its mark as typed:
    // ".5" stays, while "1.5" takes the user's decimal mark.
    const bool twoCharacters = value.size() == 2;
    // Quotes at either end become blanks, which the trim below then removes.
    if (value.startsWith(QLatin1Char('"')))
        value[0] = QLatin1Char(' ');
    if (value.endsWith(QLatin1Char('"')))
        value[value.size() - 1] = QLatin1Char(' ');
    value = value.trimmed();
    // Accepts one mark at most, with digits behind it. A text with two marks, or with letters, is
    // therefore left alone.
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d*[.,]?\\d+$"));
    if (!twoCharacters && number.match(value).hasMatch()) {
        const QString decimal = startup::G().DecimalSeparator;
        for (const QChar mark : {QLatin1Char('.'), QLatin1Char(',')})
            if (const qsizetype at = value.indexOf(mark); at >= 0)
                value.replace(at, 1, decimal);
    }
    return value;
}

// QString::number writes a point in any locale and no thousands separators, so the one point found
// is the decimal mark.
QString WithDecimalSeparator(QString number)
{
    return number.replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

// The cents are always written: 1234.5 becomes 1234.50, with the user's mark.
QString TwoDecimals(double value)
{
    return WithDecimalSeparator(QString::number(value, 'f', 2));
}

// At most `decimals` decimals, without trailing zeros.
QString ShortNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Zeros are cut just when there is a decimal part; otherwise 100 would shrink to 1. With three
    // decimals, 5.500 becomes 5.5 and 20.000 becomes 20.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return WithDecimalSeparator(text);
}

// The version's date when quotation management has one (an ISO date written day first,
// another text as stored), else today's.
QString QuotationDate(const QString& versionDate)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    if (versionDate.isEmpty())
        return QDate::currentDate().toString(format);
    // An ISO day takes ten characters, so a time stored behind it is cut off before the parse.
    const QDate iso = QDate::fromString(versionDate.left(10), Qt::ISODate);
    return iso.isValid() ? iso.toString(format) : versionDate;
}

// The language table names its own language by a code. Any code but these three is spelled in
// English.
QString SpellLanguageName()
{
    const QString code = Text(7078).trimmed().toUpper();
    if (code == QStringLiteral("FR"))
        return QStringLiteral("Français (Standard)");
    if (code == QStringLiteral("IT"))
        return QStringLiteral("Italiano");
    if (code == QStringLiteral("DE"))
        return QStringLiteral("Deutsch");
    return QStringLiteral("English");
}

// The words stand in the order plural, singular, one cent, several cents, which is the order of
// the arguments below.
QString SpellTotal(double amount, const QString& currency)
{
    static const std::map<QString, std::array<const char*, 4>> words{
        {QStringLiteral("EUR"), {"euros", "euro", "cent", "cents"}},
        {QStringLiteral("USD"), {"dollars", "dollar", "cent", "cents"}},
        {QStringLiteral("MAD"), {"dirhams", "dirham", "centime", "centimes"}},
    };
    const auto found = words.find(currency.trimmed().toUpper());
    // A currency outside the table is spelled with its four names left empty.
    if (found == words.end())
        return SpellAmountInWords(amount, SpellLanguageName(), {}, {}, {}, {});
    const auto& w = found->second;
    return SpellAmountInWords(amount, SpellLanguageName(), QString::fromLatin1(w[0]), QString::fromLatin1(w[1]),
                              QString::fromLatin1(w[2]), QString::fromLatin1(w[3]));
}

// Slots 132 to 138: the totals and their words. The VAT is rounded to the cent, halves to
// the even cent, before it is written in figures and in words alike.
void AddTotals(std::map<int, QPair<QString, QString>>& slots, const LetterEstimate& estimate)
{
    // The marker stands for a total that could not be computed. Figures and words then all show
    // the same replacement text, not an amount of zero.
    const bool unknown = estimate.totalText.trimmed() == QStringLiteral("#N/A");
    // The rate is a percentage, so total times rate is already in cents: 200 at 5.5 gives 1100, or
    // 11.00. A half goes to the even cent: 10.25 at 10 gives 102.5 and so 1.02.
    const double vat = std::nearbyint(estimate.total * estimate.vatRate) / 100;
    // Added from the rounded VAT, so the total with VAT agrees with the VAT shown above it.
    const double withVat = vat + estimate.total;
    const std::array<std::pair<int, double>, 3> totals{{{4553, estimate.total}, {6439, vat}, {6437, withVat}}};
    // Each total fills two slots, figures then words, and the words' heading is the next text
    // number. Slot 134 lies between the pairs and is left to the civility.
    const std::array<int, 3> firstSlots{132, 135, 137};
    for (int i = 0; i < 3; ++i) {
        const auto [heading, amount] = totals[i];
        slots[firstSlots[i]] = {Text(heading), unknown ? Text(5658) : TwoDecimals(amount)};
        slots[firstSlots[i] + 1] = {Text(heading + 1), unknown ? Text(5658) : SpellTotal(amount, estimate.currency)};
    }
}

// A time without a date says nothing and is dropped; a date without a time loses the trailing
// blank.
QString DateAndTime(const QString& date, const QString& time)
{
    return date.isEmpty() ? QString() : (date + QLatin1Char(' ') + time).trimmed();
}

// In Chinese the given Latin text replaces the table's name. Blanks turn into underscores so that
// the heading is one word, which a merge instruction can hold without quotes.
QString FieldHeading(int text, const char* chinese)
{
    const QString name = startup::G().ChineseLanguage ? QString::fromLatin1(chinese) : Text(text);
    QString heading = Text(7085) + name;
    return heading.replace(QLatin1Char(' '), QLatin1Char('_'));
}

// The type of the field character a run holds; empty for anything else.
QString FieldCharType(const XmlNode& node)
{
    if (!node.isElement(QStringLiteral("w:r")))
        return {};
    // The first field character of the run decides, so a run is taken to hold one at most.
    for (const XmlNode& child : node.children)
        if (child.isElement(QStringLiteral("w:fldChar")))
            return child.attribute(QStringLiteral("w:fldCharType")).value_or(QString());
    return {};
}

// A run may hold several instruction pieces, and one instruction may be spread over several runs;
// MergeParagraph joins the latter.
QString InstructionText(const XmlNode& node)
{
    QString text;
    if (node.isElement(QStringLiteral("w:r")))
        for (const XmlNode& child : node.children)
            if (child.isElement(QStringLiteral("w:instrText")))
                text += child.innerText();
    return text;
}

// The field name of a MERGEFIELD instruction; empty for any other field.
QString MergeFieldName(const QString& instruction)
{
    // A quoted name may hold blanks, a bare one ends at the first. Switches behind the name are
    // ignored: MERGEFIELD "Client name" \* MERGEFORMAT gives Client name.
    static const QRegularExpression merge(QStringLiteral("^\\s*MERGEFIELD\\s+(?:\"([^\"]*)\"|(\\S+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = merge.match(instruction);
    return m.hasMatch() ? (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).trimmed() : QString();
}

// A run of `value` with the run properties of `model`; carriage returns become breaks.
XmlNode ValueRun(const XmlNode* model, const QString& value)
{
    // The properties are copied first because they must lead the run. A null model, from a simple
    // field without a result run, gives a plain run.
    XmlNode run = XmlNode::element(QStringLiteral("w:r"));
    if (model)
        for (const XmlNode& child : model->children)
            if (child.isElement(QStringLiteral("w:rPr")))
                run.append(child);
    // The pair comes first in the pattern, so that a carriage return with a line feed makes one
    // break and not two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = value.split(lineEnd);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            run.append(XmlNode::element(QStringLiteral("w:br")));
        // An empty value still splits into one empty line, so the run always has a text element.
        run.append(XmlNode::element(QStringLiteral("w:t"), {{QStringLiteral("xml:space"), QStringLiteral("preserve")}}))
            .append(XmlNode::textNode(lines[i]));
    }
    return run;
}

using LetterValues = QHash<QString, QString>; // by upper-case field name

// When two entries share a name, the later one wins. For the letter's record, that is the one with
// the higher slot.
LetterValues ValuesOf(const LetterRecord& record)
{
    LetterValues values;
    for (const auto& [name, value] : record)
        values.insert(name.trimmed().toUpper(), value);
    return values;
}

// How a merge field takes its value: replaced by it (a letter), or its result rewritten
// with the field kept (the estimate's own document, merged again by each refresh).
enum class FieldMerge { Replace, UpdateResult };

// Needed for a field that has no result yet: the separator marks where the instruction ends and
// the result begins.
XmlNode FieldSeparatorRun()
{
    XmlNode run = XmlNode::element(QStringLiteral("w:r"));
    run.append(XmlNode::element(QStringLiteral("w:fldChar"),
                                {{QStringLiteral("w:fldCharType"), QStringLiteral("separate")}}));
    return run;
}

// Merges the fields among the children of one paragraph: simple fields, and fields whose
// begin, instruction (split over runs), result and end are runs. Gives how many were merged.
int MergeParagraph(XmlNode& paragraph, const LetterValues& values, FieldMerge how)
{
    int merged = 0;
    std::vector<XmlNode>& runs = paragraph.children;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].isElement(QStringLiteral("w:fldSimple"))) {
            const auto found =
                values.find(MergeFieldName(runs[i].attribute(QStringLiteral("w:instr")).value_or(QString())).toUpper());
            // A field without a value in the data stays as it is, placeholder included.
            if (found == values.end())
                continue;
            // The new run is built before anything is changed, because its model is a run inside
            // the field about to be overwritten.
            XmlNode value = ValueRun(runs[i].child(QStringLiteral("w:r")), *found);
            ++merged;
            if (how == FieldMerge::Replace) {
                runs[i] = std::move(value);
                continue;
            }
            // Just the old result goes; the element and its instruction stay, so the next refresh
            // finds the field again.
            std::erase_if(runs[i].children, [](const XmlNode& n) { return n.isElement(QStringLiteral("w:r")); });
            runs[i].append(std::move(value));
            continue;
        }
        if (FieldCharType(runs[i]) != QStringLiteral("begin"))
            continue;
        // Depth counts nested fields. An inner field raises it to 2, so its instruction and
        // separator are ignored and its end does not close the outer field.
        int depth = 0;
        bool inInstruction = true;
        QString instruction;
        // The size of the list stands for "not found", for the end as for the separator.
        size_t end = runs.size();
        size_t separator = runs.size();
        // The begin run gives the formatting unless a result run follows the separator.
        const XmlNode* model = &runs[i];
        for (size_t j = i; j < runs.size() && end == runs.size(); ++j) {
            const QString type = FieldCharType(runs[j]);
            if (type == QStringLiteral("begin"))
                ++depth;
            else if (type == QStringLiteral("end") && --depth == 0)
                end = j;
            else if (type == QStringLiteral("separate") && depth == 1) {
                inInstruction = false;
                separator = j;
                if (j + 1 < runs.size() && runs[j + 1].isElement(QStringLiteral("w:r")))
                    model = &runs[j + 1];
            } else if (depth == 1 && inInstruction)
                instruction += InstructionText(runs[j]);
        }
        // The field does not end within this paragraph, so it is left untouched and so is what
        // follows it.
        if (end == runs.size())
            return merged;
        const auto found = values.find(MergeFieldName(instruction).toUpper());
        if (found == values.end()) {
            // Jumps to the end mark, which also passes over fields nested in the unknown one.
            i = end;
            continue;
        }
        // Built before the list is edited: the model points into it, and an insertion or removal
        // would invalidate that pointer.
        XmlNode value = ValueRun(model, *found);
        ++merged;
        // Works the position out anew on each call, since an insertion may move the whole list.
        const auto at = [&runs](size_t index) { return runs.begin() + qsizetype(index); };
        if (how == FieldMerge::Replace) {
            // With the begin mark at 2 and the end mark at 6, items 3 to 6 go and item 2 becomes
            // the value.
            runs.erase(at(i + 1), at(end + 1));
            runs[i] = std::move(value);
        } else if (separator == runs.size()) {
            // Both insertions use the same place, so the separator, inserted last, lands before
            // the value. The end mark has moved two places on, where the loop resumes.
            runs.insert(at(end), std::move(value));
            runs.insert(at(end), FieldSeparatorRun());
            i = end + 2;
        } else {
            // Whatever stood between the separator and the end is replaced by one run, which
            // leaves the end mark two places after the separator.
            runs.erase(at(separator + 1), at(end));
            runs.insert(at(separator + 1), std::move(value));
            i = separator + 2;
        }
    }
    return merged;
}

// What a merge writes: the record's values, and the rows of the bill's lines.
struct MergeData {
    LetterValues values;
    // A table row that holds one of these names is a model row for the bill's lines. Left empty
    // when field results are refreshed.
    QSet<QString> lineFields; // upper case
    std::vector<LetterValues> lines;
};

// The names of the merge fields under `node`, upper case.
QSet<QString> MergeFieldsUnder(XmlNode& node)
{
    // The separator character keeps instructions apart. Every field mark adds one, so the pieces
    // of one instruction stay joined while two neighbouring fields do not run together.
    QString instructions;
    VisitNodes(node, [&](XmlNode& n, std::vector<XmlNode*>&) {
        if (n.isElement(QStringLiteral("w:fldSimple")))
            instructions += QLatin1Char('\x1f') + n.attribute(QStringLiteral("w:instr")).value_or(QString());
        else if (n.isElement(QStringLiteral("w:fldChar")))
            instructions += QLatin1Char('\x1f');
        else if (n.isElement(QStringLiteral("w:instrText")))
            instructions += n.innerText();
        return false;
    });
    QSet<QString> names;
    for (const QString& instruction : instructions.split(QLatin1Char('\x1f')))
        if (const QString name = MergeFieldName(instruction); !name.isEmpty())
            names.insert(name.toUpper());
    return names;
}

// Declared ahead because LineRows and MergeChildren call each other.
void MergeChildren(XmlNode& parent, const MergeData& data, FieldMerge how);

// A row of line fields as many times as there are lines, each showing its line.
std::vector<XmlNode> LineRows(const XmlNode& row, const MergeData& data)
{
    std::vector<XmlNode> rows;
    for (const LetterValues& line : data.lines) {
        // The copy carries no line fields, so a row inside the repeated row is merged once and not
        // repeated again.
        MergeData one{data.values, {}, {}};
        // The line's values go over the letter's, so a name present in both shows the line's.
        one.values.insert(line);
        // The model row is copied before it is merged, which keeps its fields intact for the next
        // line.
        rows.push_back(row);
        MergeChildren(rows.back(), one, FieldMerge::Replace);
    }
    return rows;
}

// Merges the paragraphs under `parent`. A letter repeats its rows of line fields and drops
// the body's paragraphs that only held fields merged empty.
void MergeChildren(XmlNode& parent, const MergeData& data, FieldMerge how)
{
    const bool letter = how == FieldMerge::Replace;
    // Paragraphs are dropped in these containers and not in table cells, as a cell must keep at
    // least one paragraph. For a header or footer part the container is the root itself.
    const bool body = parent.isElement(QStringLiteral("w:body")) || parent.isElement(QStringLiteral("w:hdr")) ||
                      parent.isElement(QStringLiteral("w:ftr"));
    std::vector<XmlNode>& children = parent.children;
    // The step is taken at the foot of the loop, because after a removal the same index already
    // holds the next child.
    for (size_t i = 0; i < children.size();) {
        XmlNode& child = children[i];
        if (child.isElement(QStringLiteral("w:p"))) {
            const bool merged = MergeParagraph(child, data.values, how) > 0;
            // The paragraph must have had a field merged: an empty one that is there for spacing
            // stays.
            if (letter && body && merged && child.innerText().trimmed().isEmpty()) {
                children.erase(children.begin() + qsizetype(i));
                continue;
            }
        } else if (letter && child.isElement(QStringLiteral("w:tr")) &&
                   MergeFieldsUnder(child).intersects(data.lineFields)) {
            // Built before the model row is erased, since the child is a reference into the list.
            std::vector<XmlNode> rows = LineRows(child, data);
            const size_t count = rows.size();
            children.erase(children.begin() + qsizetype(i));
            children.insert(children.begin() + qsizetype(i), std::make_move_iterator(rows.begin()),
                            std::make_move_iterator(rows.end()));
            // Steps past the new rows, already merged by LineRows. With no lines the count is 0
            // and the model row has simply gone.
            i += count;
            continue;
        } else if (child.kind == XmlNode::Kind::Element) {
            // Tables, cells and other containers are entered until paragraphs are reached.
            MergeChildren(child, data, how);
        }
        ++i;
    }
}

// Matches the main document and numbered headers and footers such as word/header2.xml. Other
// parts, footnotes among them, keep their fields.
bool IsMergedPart(const QString& name)
{
    static const QRegularExpression parts(QStringLiteral("^word/(document|header\\d*|footer\\d*)\\.xml$"));
    return parts.match(name).hasMatch();
}

// The package's parts edited for the merge; false when a part is no XML. A letter becomes
// a document attached to no data source.
bool MergePackage(QList<zip::Member>& members, const MergeData& data, FieldMerge how)
{
    const bool letter = how == FieldMerge::Replace;
    for (zip::Member& member : members) {
        if (letter && member.name == QStringLiteral("[Content_Types].xml")) {
            // A template's main part has a content type of its own. It has to change for the copy
            // to open as a document; in a package that is already a document nothing matches.
            member.data.replace("wordprocessingml.template.main+xml", "wordprocessingml.document.main+xml");
            continue;
        }
        const bool settings = letter && member.name == QStringLiteral("word/settings.xml");
        if (!settings && !IsMergedPart(member.name))
            continue;
        std::optional<XmlPart> part = ParseXmlPart(member.data);
        // Earlier members may already be edited, but in memory alone: the caller writes nothing
        // after a false.
        if (!part)
            return false;
        if (settings) {
            auto& children = part->root.children;
            // Cuts the link to the data source, which would otherwise stay in the finished letter.
            // The estimate's own document keeps its link, as it is merged again.
            std::erase_if(children, [](const XmlNode& n) { return n.isElement(QStringLiteral("w:mailMerge")); });
        } else {
            MergeChildren(part->root, data, how);
        }
        member.data = WriteXmlPart(*part);
    }
    return true;
}

// The task sheet's rows at selling prices: label, designation, unit, quantity, unit and total
// selling prices; a task with tasks under it is a chapter.
std::vector<LetterLine> BillLines(const sheet::Sheet& tasks)
{
    std::vector<LetterLine> lines;
    const int last = LastTaskRowOf(tasks);
    for (int row = FirstTaskRow; row <= last; ++row) {
        const int depth = startup::GetTaskIndexDepth(tasks.text(row, TaskKeyColumn).trimmed());
        // A row is a chapter when the next one lies deeper: depths 1, 2, 2, 1 make the first a
        // chapter and the others priced lines. The last row has nothing below it and never is one.
        const bool chapter =
            row < last && startup::GetTaskIndexDepth(tasks.text(row + 1, TaskKeyColumn).trimmed()) > depth;
        // A chapter loses its unit here. Its amounts are still copied, and the priced flag makes
        // LetterLineRecords leave them blank.
        lines.push_back({tasks.text(row, TaskLabelColumn).trimmed(), tasks.text(row, TaskDesignationColumn).trimmed(),
                         chapter ? QString() : tasks.text(row, TaskUnitColumn).trimmed(), !chapter,
                         tasks.number(row, TaskQuantityColumn), tasks.number(row, TaskSellingUnitColumn),
                         tasks.number(row, TaskSellingTotalColumn)});
    }
    return lines;
}

// The first record must name a database. A management table that cannot be read counts as not
// declared.
bool IsDeclaredInManagement(const dao::Database& database)
{
    return !ManagementRecordReader(database, QStringLiteral("ManagementQuotationTable"),
                                   false)(QStringLiteral("QUO-Database"))
                .isEmpty();
}

// The template the user picks; empty when cancelled.
QString ChooseLetterTemplate()
{
    ui::FileDialogRequest request;
    request.title = Text(2747);
    const QString letters = startup::GetLocalLettersFolder();
    // Falls back on the user's settings folder when there is no folder of letters.
    request.folder = letters.isEmpty() ? startup::G().UserSettingsFolder : letters;
    request.filter = Text(2880);
    request.filterIndex = 2;
    request.defaultSuffix = QStringLiteral("DOTX");
    const QStringList chosen = ui::GetOpenFileNames(request);
    return chosen.isEmpty() ? QString() : chosen.first().trimmed();
}

// The working copy: "TempFile" and the seconds since midnight.
QString LetterWorkingCopyPath()
{
    // Padded to seven digits: 3661 seconds, or 01:01:01, gives TempFile0003661.docx. The temporary
    // folder's path must end with a separator, as the name is simply appended.
    const int seconds = QTime(0, 0).secsTo(QTime::currentTime());
    return startup::G().TempFolder + QStringLiteral("TempFile%1.docx").arg(seconds, 7, 10, QLatin1Char('0'));
}

// Merges `values` into the fields of the package at `from`, written at `to`; false with
// `error` set when it cannot be read or written.
bool MergeFieldsOfFile(const QString& from, const QString& to, const MergeData& data, FieldMerge how, QString& error)
{
    QList<zip::Member> members;
    // Everything is read and merged before the write below, which lets both paths name the same
    // file. An unreadable package and a part that is no XML give the same message.
    if (zip::ReadMembers(from, members) != zip::UnzipOk || !MergePackage(members, data, how)) {
        error = Text(LetterTemplateUnreadableText) + QLatin1Char(' ') + from;
        return false;
    }
    if (const int code = zip::WriteMembers(to, members); code != zip::ZipOk) {
        error = Text(3398) + QLatin1Char(' ') + from + QLatin1Char(' ') + Text(6698) + QLatin1Char(' ') + to;
        return false;
    }
    return true;
}

// The word processor is found, or the user points to it; false when the user cancels.
bool WordProcessorFound()
{
    QString program;
    startup::LocateWordInstallation(program);
    bool cancelled = false;
    // The question is asked when no installation was located, and nothing but a cancel there makes
    // the answer false.
    if (program.isEmpty())
        startup::AskForWordInstallation(&cancelled);
    return !cancelled;
}

// The letter merged into a working copy, opened in the word processor.
void OpenMergedLetter(const QString& templatePath, const LetterEstimate& estimate)
{
    // The merge goes to a copy, so the template keeps its fields for the next letter.
    const QString working = LetterWorkingCopyPath();
    QString error;
    if (MergeLetterFields(templatePath, working, QuotationLetterRecord(estimate), error, LetterLineRecords(estimate)))
        StartWordOn(working);
    else
        ui::MsgBox(error, ui::vbCritical);
}

} // namespace

bool WriteLetterDataSheet(const LetterEstimate& estimate, const QString& path, bool keepOldOnFailure)
{
    // The old sheet is removed first, which can fail while another program holds it. With
    // keepOldOnFailure the user is told and the write is tried all the same.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        ui::MsgBox(Text(3438) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(1088), ui::vbCritical, Text(2725));
        if (!keepOldOnFailure)
            return false;
    }
    sheet::Workbook book;
    sheet::Sheet& sheet = book.sheet(1);
    const LetterRecord record = QuotationLetterRecord(estimate);
    // Names go in row 1 and values in row 2, one column each; UpdateMergeFieldResults reads the
    // same layout back.
    for (qsizetype i = 0; i < record.size(); ++i) {
        sheet.setText(1, int(i) + 1, record[i].first);
        sheet.setText(2, int(i) + 1, record[i].second);
    }
    // A failed write is turned into a message and a false result, so callers have no exception to
    // handle.
    try {
        sheet::WriteXlsx(book, path);
    } catch (const sheet::Error&) {
        ui::MsgBox(Text(7715) + QLatin1Char(' ') + path + QStringLiteral("\n\n") + Text(7716), ui::vbCritical,
                   Text(7717));
        return false;
    }
    return true;
}

LetterRecord QuotationLetterRecord(const LetterEstimate& estimate)
{
    // The quotation is read from the first record of its table, the version from the last of its
    // own.
    const LetterFieldReader quo =
        ManagementRecordReader(estimate.database, QStringLiteral("ManagementQuotationTable"), false);
    const LetterFieldReader vs =
        ManagementRecordReader(estimate.database, QStringLiteral("ManagementVersionTable"), true);
    // The map sorts by slot, so the slot number and not the order of the calls below sets a
    // column's place. Slots may be left unused.
    std::map<int, QPair<QString, QString>> slots;
    const auto put = [&](int slot, int heading, const QString& value) { slots[slot] = {Text(heading), value}; };
    put(0, 2427, startup::GetFileNamePart(estimate.filePath));
    put(1, 2426, startup::GetFolderPart(estimate.filePath));
    put(2, 2997, quo(QStringLiteral("QUO-ClientNumber")));
    put(3, 2998, quo(QStringLiteral("QUO-QuotationNumber")));
    put(4, 2992, WithCarriageReturns(quo(QStringLiteral("QUO-Title"))));
    put(5, 3007, WithCarriageReturns(quo(QStringLiteral("QUO-Company"))));
    const auto [civility, contact] = SplitContact(quo(QStringLiteral("QUO-Contact")));
    put(6, 2996, contact);
    put(7, 3008, quo(QStringLiteral("QUO-Telephone")));
    put(8, 2990, quo(QStringLiteral("QUO-Telefax")));
    put(9, 2989, quo(QStringLiteral("QUO-Email")));
    const auto [street, postcode, town] = SplitAddress(quo(QStringLiteral("QUO-Address")));
    put(10, 3013, town);
    put(11, 3014, postcode);
    put(12, 2985, street);
    put(13, 3006, VersionLetter(quo(QStringLiteral("QUO-StoredState")).toInt()));
    put(14, 2999, FourDigits(vs(QStringLiteral("VS-VersionNumber"))));
    put(15, 2995, vs(QStringLiteral("VS-WhoQuoteString")));
    put(16, 3000, FourDigits(vs(QStringLiteral("VS-QualityNumber"))));
    put(17, 2994, quo(QStringLiteral("QUO-WhoManageString")));
    put(18, 2993, estimate.currency.trimmed());
    put(19, 3001, vs(QStringLiteral("VS-StdPrice")));
    // Fills slots 20 to 22 with the texts 3002 to 3004 as headings; the loop after it fills 23 to
    // 26 with 3009 to 3012.
    for (int i = 1; i <= 3; ++i)
        put(19 + i, 3001 + i, vs(QStringLiteral("VS-PriceVs%1").arg(i)));
    for (int i = 1; i <= 4; ++i)
        put(22 + i, 3008 + i, WithCarriageReturns(vs(QStringLiteral("VS-TextVs%1").arg(i))));
    put(27, 2988, vs(QStringLiteral("VS-VersionDate")));
    put(28, 2991, vs(QStringLiteral("VS-VersionTime")));
    put(29, 2986, WithCarriageReturns(vs(QStringLiteral("VS-Comments"))));
    put(30, 3005, vs(QStringLiteral("VS-Result")));
    // Variables take slots 31 to 130, hence the limit of 100. One without a name is skipped
    // without moving the others. The firm's block of the letter gets its values here, by the
    // variables' names.
    for (qsizetype i = 0; i < estimate.variableNames.size() && i < 100; ++i)
        if (const QString name = estimate.variableNames[i].trimmed(); !name.isEmpty())
            slots[31 + int(i)] = {name, VariableValue(estimate.variableValues.value(i))};
    AddTotals(slots, estimate);
    put(134, 2987, civility);
    slots[239] = {FieldHeading(1288, "Estimated amount"), quo(QStringLiteral("QUO-EstimatedPrice"))};
    slots[240] = {FieldHeading(1931, "Limit date"),
                  DateAndTime(quo(QStringLiteral("QUO-BoundDate")), quo(QStringLiteral("QUO-BoundTime")))};
    slots[241] = {FieldHeading(5823, "Postponed to"),
                  DateAndTime(quo(QStringLiteral("QUO-DelayedDate")), quo(QStringLiteral("QUO-DelayedTime")))};
    slots[242] = {FieldHeading(6461, "Kind of project"), quo(QStringLiteral("QUO-ProjectKindString"))};
    put(243, VatRateText, ShortNumber(estimate.vatRate, 3));
    // The same stored date is also in slot 27 as it stands; this field has it day first, or
    // today's date when none is stored.
    put(244, QuotationDateText, QuotationDate(vs(QStringLiteral("VS-VersionDate"))));
    const QString number = quo(QStringLiteral("QUO-QuotationNumber"));
    // The complete base name drops the last extension alone: "house.v2.ext" gives "house.v2".
    put(245, QuotationReferenceText,
        number.isEmpty() ? QFileInfo(startup::GetFileNamePart(estimate.filePath)).completeBaseName() : number);
    LetterRecord record;
    // A column without a heading could match no field, so it is left out and the next ones close
    // up.
    for (const auto& [slot, column] : slots)
        if (!column.first.trimmed().isEmpty())
            record.push_back(column);
    return record;
}

bool MergeLetterFields(const QString& templatePath, const QString& outputPath, const LetterRecord& record,
                       QString& error, const std::vector<LetterRecord>& lines)
{
    MergeData data{ValuesOf(record), {}, {}};
    // These names mark the row to repeat. They are set even without lines, in which case the row
    // is removed from the letter.
    for (int i = 0; i < LineFieldCount; ++i)
        data.lineFields.insert(Text(FirstLineFieldText + i).trimmed().toUpper());
    for (const LetterRecord& line : lines)
        data.lines.push_back(ValuesOf(line));
    return MergeFieldsOfFile(templatePath, outputPath, data, FieldMerge::Replace, error);
}

std::vector<LetterRecord> LetterLineRecords(const LetterEstimate& estimate)
{
    std::vector<LetterRecord> records;
    for (const LetterLine& line : estimate.lines) {
        // The order has to follow the six consecutive field texts, which are paired with these
        // values by index below. A chapter shows its label and designation with empty amounts.
        const QStringList values{line.label,
                                 line.designation,
                                 line.unit,
                                 line.priced ? ShortNumber(line.quantity, 3) : QString(),
                                 line.priced ? TwoDecimals(line.unitPrice) : QString(),
                                 line.priced ? TwoDecimals(line.total) : QString()};
        LetterRecord record;
        for (int i = 0; i < LineFieldCount; ++i)
            record.push_back({Text(FirstLineFieldText + i), values[i]});
        records.push_back(record);
    }
    return records;
}

QString DefaultLetterTemplate()
{
    const QString letters = startup::GetLocalLettersFolder();
    // An empty answer here means that the user has letters of his own and should choose one; the
    // shipped letter serves when that folder holds none.
    if (!letters.isEmpty() && !QDir(letters)
                                   .entryList({QStringLiteral("*.docx"), QStringLiteral("*.dotx"),
                                               QStringLiteral("*.doc"), QStringLiteral("*.dot")},
                                              QDir::Files)
                                   .isEmpty())
        return {};
    const QString shipped = startup::G().ProgramFolder + QLatin1String(ShippedLetterTemplate);
    // An absent shipped letter also gives an empty path, which leads the caller to the file
    // dialog.
    return QFileInfo(shipped).isFile() ? shipped : QString();
}

bool UpdateMergeFieldResults(const QString& documentPath, const QString& dataSheetPath)
{
    sheet::Workbook book;
    try {
        sheet::ReadXlsx(book, dataSheetPath);
    } catch (const sheet::Error&) {
        return false;
    }
    const sheet::Sheet& sheet = book.sheet(1);
    MergeData data;
    // Columns without a name are skipped, and a repeated name takes the value of its last column.
    for (int column = 1; column <= sheet.lastCol(); ++column)
        if (const QString name = sheet.text(1, column).trimmed(); !name.isEmpty())
            data.values.insert(name.toUpper(), sheet.text(2, column));
    QString error;
    // The document is read whole, then written over itself. The error text stays here; the caller
    // learns just whether it worked.
    return MergeFieldsOfFile(documentPath, documentPath, data, FieldMerge::UpdateResult, error);
}

LetterEstimate QuotationLetterEstimate(WordDocumentWindow& w)
{
    const int slot = w.WordBase().QuotationID;
    const sheet::Sheet& tasks = w.WordEstimateBook().sheet(1);
    LetterEstimate estimate;
    estimate.filePath = startup::GetEstimateFileName(slot);
    estimate.database = w.WordDatabase();
    // The cell is taken as text and as a number: the text reveals a total that is not available,
    // the number serves the arithmetic.
    estimate.totalText = tasks.text(3, 9);
    estimate.total = tasks.number(3, 9);
    estimate.vatRate = w.WordVatRate();
    estimate.currency = w.WordCurrency();
    estimate.lines = BillLines(tasks);
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    // A slot outside the arrays leaves both lists empty, and the letter then has no variables.
    // Names and values are added together so that one index serves both.
    if (slot >= 0 && startup::SlotIndex(slot) < e.EstimateVariableNames.size())
        for (int i = 0; i < startup::EstimateVariableCount; ++i) {
            estimate.variableNames.push_back(e.EstimateVariableNames[startup::SlotIndex(slot)][i]);
            estimate.variableValues.push_back(e.EstimateVariableValues[startup::SlotIndex(slot)][i]);
        }
    return estimate;
}

void MailMergeQuotationDocument(const LetterEstimate& estimate, const QString& templatePath,
                                const QString& dataSheetName, bool& cancelled)
{
    const QString dataSheet = startup::G().TempFolder + dataSheetName;
    // A given document only gets its data sheet.
    if (!templatePath.isEmpty()) {
        // The flag is the write's result turned round: a sheet that could not be written counts as
        // cancelled.
        cancelled = !WriteLetterDataSheet(estimate, dataSheet, true);
        return;
    }
    // Set before the question, so that the early return below reports a cancel.
    cancelled = true;
    // The question comes up when the estimate is not declared in quotation management. No is the
    // default button, so a hasty Enter stops here.
    if (!IsDeclaredInManagement(estimate.database) &&
        ui::MsgBox(Text(4086) + QStringLiteral("\n\n") + Text(6096),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(5259)) != ui::vbYes)
        return;
    // The estimate windows stay disabled through the dialogs and the merge. No return may be added
    // before they are enabled again below.
    startup::EnableEstimateWindows(false);
    QString path = DefaultLetterTemplate();
    if (path.isEmpty())
        path = ChooseLetterTemplate();
    // The order matters, as each step runs only if the one before succeeded: the user is not asked
    // for a word processor until a template is chosen and the sheet is written.
    cancelled = path.isEmpty() || !WriteLetterDataSheet(estimate, dataSheet, false) || !WordProcessorFound();
    // The letter is merged straight from the estimate and does not read the data sheet just
    // written.
    if (!cancelled)
        OpenMergedLetter(path, estimate);
    startup::EnableEstimateWindows(true);
}

} // namespace word
