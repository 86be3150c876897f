/*
 * Turns the estimate's quotation row and its last version row into text names.
 * WriteManagementDataNames fills an array of values indexed by NameItem, then defines one name per
 * item and numbered line names for the title and the company. The definitions all go through
 * DefineManagementName, which puts the value between double quotes. DAO errors while reading are
 * taken by ErrorNumberOf, so the names are defined even without a record.
 */
#include "management/ManagementNames.h"

#include "management/QuotationData.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QStringList>

#include <array>

namespace management {

namespace {

using startup::Text;

// The order is shared with the two label tables of ManagementLabels: an item's position picks its
// text number, and the items from CurrencyItem on also pick an English label. Moving or adding an
// item means changing those tables too.
enum NameItem {
    ClientNumberItem,
    QuotationNumberItem,
    TitleItem,
    CompanyItem,
    ContactItem,
    TelephoneItem,
    FaxItem,
    EmailItem,
    StreetItem,
    PostcodeItem,
    TownItem,
    VersionLetterItem,
    VersionNumberItem,
    WhoQuotesItem,
    QualityNumberItem,
    WhoManagesItem,
    CurrencyItem,
    EstimatedPriceItem,
    BoundDateItem,
    DelayedDateItem,
    ProjectKindItem,
    CommentItem,
    ItemCount
};
// The title and the company each get names ending in _001 to _005; lines after the fifth are not
// published.
constexpr int LineNameCount = 5;

using Texts = std::array<QString, ItemCount>;

// The labels of the items, blanks made underscores; in Chinese mode the last six are English.
Texts ManagementLabels()
{
    static constexpr std::array<int, ItemCount> texts = {5084, 5085, 4459, 6037, 5010, 6245, 2780, 2335,
                                                         871,  6991, 6715, 5879, 5086, 5009, 5095, 5008,
                                                         4761, 1288, 1931, 5823, 6461, 1656};
    // Indexed from CurrencyItem, so EstimatedPriceItem, one further on, takes "Estimated amount".
    static const std::array<const char*, 6> english = {"Currency",     "Estimated amount", "Limit date",
                                                       "Postponed to", "Kind of project",  "Comment"};
    Texts labels;
    for (int i = 0; i < ItemCount; ++i) {
        labels[std::size_t(i)] = i >= CurrencyItem && startup::G().ChineseLanguage
                                     ? QString::fromLatin1(english[std::size_t(i - CurrencyItem)])
                                     : Text(texts[std::size_t(i)]);
        // A defined name cannot hold a space: "Limit date" becomes "Limit_date".
        labels[std::size_t(i)].replace(QLatin1Char(' '), QLatin1Char('_'));
    }
    return labels;
}

QString ManagementItemName(const QString& label)
{
    return Text(7085) + label;
}

QString ManagementLineName(const QString& label, int line)
{
    return ManagementItemName(label) + QStringLiteral("_%1").arg(line, 3, 10, QLatin1Char('0'));
}

// A text constant into every workbook; a name or a value the workbooks refuse is left out.
void DefineManagementName(const std::vector<sheet::Workbook*>& books, const QString& name, const QString& value)
{
    // A quote inside the value would end the text constant early. The return comes before the
    // loop, so no workbook's earlier definition changes.
    if (value.contains(QLatin1Char('"')))
        return;
    for (sheet::Workbook* book : books) {
        // The try is inside the loop so that a refusal by one workbook does not keep the name from
        // the others.
        try {
            book->defineName(name, QLatin1Char('"') + value + QLatin1Char('"'));
        } catch (const sheet::Error&) {
            // The label holds a character a name cannot carry.
        }
    }
}

// The pieces of a text cut at its line breaks; a carriage return and a line feed together
// make one break. Each piece after a break is trimmed and cut to 255 characters.
QStringList LinesOfValue(const QString& text)
{
    // The list starts with one empty piece, so an empty text still gives one line and last() has
    // something to append to.
    QStringList lines{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            lines.last() += c;
            continue;
        }
        // Only a different second break character is swallowed: "a\r\nb" gives two pieces, while
        // "a\n\nb" gives three, the middle one empty.
        const qsizetype next = i + 1;
        if (next < text.size() && (text[next] == QLatin1Char('\r') || text[next] == QLatin1Char('\n')) &&
            text[next] != c)
            ++i;
        lines << QString();
    }
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i] = lines[i].trimmed().left(255);
    return lines;
}

// Defines as many names as the value has lines, up to LineNameCount, and leaves the higher numbers
// alone. Quotes have to go here, because DefineManagementName would skip a line that holds one.
void DefineLineNames(const std::vector<sheet::Workbook*>& books, const QString& label, const QString& value)
{
    const QStringList lines = LinesOfValue(value);
    for (int line = 1; line <= LineNameCount && line <= lines.size(); ++line)
        DefineManagementName(books, ManagementLineName(label, line),
                         startup::RemoveLineBreaksAndQuotes(lines[line - 1]).trimmed());
}

// The letters of the version in preparation of a stored state: A for 1 (or 0), Z for 26,
// AA for 27, on to XZ for 650; text 1565 beyond.
QString VersionLetter(const QVariant& state)
{
    // The state is one above the index given to NameOfVersion: state 27 gives index 26, hence AA.
    // State 651 gives 650, the first to take text 1565, and so does 9999.
    const int n = state.toInt() - 1;
    if (n < 0)
        return QStringLiteral("A");
    return n < 650 ? NameOfVersion(n).letters : Text(1565);
}

// A null field comes back as an empty string, so callers need no null test of their own.
QString RecordText(const dao::Recordset& r, const char* field)
{
    return r(QString::fromLatin1(field)).Value().toString().trimmed();
}

// A date text followed by its time when there is one.
QString MomentText(const dao::Recordset& r, const char* date, const char* time)
{
    // The outer trim removes the joining blank when the date is empty and only a time is there.
    const QVariant at = r(QString::fromLatin1(time)).Value();
    return (RecordText(r, date) + (at.isNull() ? QString() : QLatin1Char(' ') + at.toString())).trimmed();
}

// Pads a whole number: 7 gives "0007", while 12345 keeps its five digits. Text that is no whole
// number comes back trimmed, and null as an empty string.
QString FourDigits(const QVariant& value)
{
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')) : value.toString().trimmed();
}

// The QUO- items of the estimate's record; false when it has no record.
bool ReadRecordItems(const dao::Database& estimate, Texts& values)
{
    dao::Recordset r = estimate.OpenRecordset(QStringLiteral("SELECT * FROM ManagementQuotationTable LIMIT 1"), {},
                                              dao::dbOpenSnapshot);
    if (r.EOF_())
        return false;
    const std::pair<NameItem, const char*> plain[] = {
        {ClientNumberItem, "QUO-ClientNumber"}, {QuotationNumberItem, "QUO-QuotationNumber"},
        {TitleItem, "QUO-Title"},               {CompanyItem, "QUO-Company"},
        {ContactItem, "QUO-Contact"},           {TelephoneItem, "QUO-Telephone"},
        {FaxItem, "QUO-Telefax"},               {EmailItem, "QUO-Email"},
        {WhoManagesItem, "QUO-WhoManageString"}, {EstimatedPriceItem, "QUO-EstimatedPrice"},
        {ProjectKindItem, "QUO-ProjectKindString"},
    };
    for (const auto& [item, field] : plain)
        values[item] = RecordText(r, field);
    const Address address = SplitAddress(RecordText(r, "QUO-Address"));
    values[StreetItem] = address.street;
    values[PostcodeItem] = address.postcode;
    values[TownItem] = address.town;
    const QVariant state = r(QStringLiteral("QUO-StoredState")).Value();
    // Without this test a null state would convert to 0 and be published as version A; the letter
    // stays empty instead.
    if (!state.isNull())
        values[VersionLetterItem] = VersionLetter(state);
    values[BoundDateItem] = MomentText(r, "QUO-BoundDate", "QUO-BoundTime");
    values[DelayedDateItem] = MomentText(r, "QUO-DelayedDate", "QUO-DelayedTime");
    values[CommentItem] = RecordText(r, "QUO-Comments").left(255);
    return true;
}

// The VS- items of the last version record of the estimate.
void ReadVersionItems(const dao::Database& estimate, Texts& values)
{
    // Takes the row with the highest rowid, whatever its version number.
    dao::Recordset r = estimate.OpenRecordset(
        QStringLiteral("SELECT * FROM ManagementVersionTable ORDER BY rowid DESC LIMIT 1"), {}, dao::dbOpenSnapshot);
    if (r.EOF_())
        return;
    values[VersionNumberItem] = FourDigits(r(QStringLiteral("VS-VersionNumber")).Value());
    values[WhoQuotesItem] = RecordText(r, "VS-WhoQuoteString");
    values[QualityNumberItem] = FourDigits(r(QStringLiteral("VS-QualityNumber")).Value());
    // The currency is read only here, so it stays empty when the estimate has no version record or
    // management is disabled.
    values[CurrencyItem] = RecordText(r, "VS-Currency");
}

} // namespace

void WriteManagementDataNames(const std::vector<sheet::Workbook*>& books, const dao::Database& estimate)
{
    const Texts labels = ManagementLabels();
    // Blanks the line names first, because DefineLineNames sets only the lines a value has. If a
    // title shrinks from four lines to two, _003 and _004 would otherwise keep the old text.
    for (const NameItem item : {TitleItem, CompanyItem})
        for (int line = 1; line <= LineNameCount; ++line)
            DefineManagementName(books, ManagementLineName(labels[item], line), QString());
    Texts values;
    bool recorded = false;
    // If the read fails, recorded stays false, which is handled like an estimate with no record.
    dao::ErrorNumberOf([&] { recorded = ReadRecordItems(estimate, values); });
    if (recorded && !startup::G().ManagementDisabled)
        dao::ErrorNumberOf([&] { ReadVersionItems(estimate, values); });
    // An empty label is skipped, since it would leave a name made of the prefix alone.
    for (int item = 0; item < ItemCount; ++item)
        if (!labels[std::size_t(item)].isEmpty())
            DefineManagementName(books, ManagementItemName(labels[std::size_t(item)]), values[std::size_t(item)]);
    // With no record, the line names keep the blanks set at the start.
    if (!recorded)
        return;
    DefineLineNames(books, labels[TitleItem], values[TitleItem]);
    if (!values[CompanyItem].isEmpty())
        DefineLineNames(books, labels[CompanyItem], values[CompanyItem]);
}

} // namespace management
