/*
 * Turns a choice of filters and sort column into one SELECT, reads its rows in batches, composes
 * the client column, and keeps the list's layout as plain text lines. EstimatesListQuery writes
 * the SQL and its parameters; EstimateRowReader opens a snapshot on it and hands out rows until
 * the recordset ends, and ReadEstimateRows takes them in a single batch. The columns of
 * EstimatesSelect and the field indexes in Next depend on one another and change together. The
 * layout has no keys: reader and writer must agree on the position of each line.
 */
#include "management/EstimatesQuery.h"

#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QFileInfo>

#include <utility>

namespace management {

namespace {

// Indexed by column - 1, in the order the list shows its columns. The names carry no table alias,
// so each must stay unambiguous among the joined tables.
constexpr const char* EstimatesOrderFields[EstimatesListColumns] = {
    "QUO-VirtualNumber", "QUO-ClientNumber",     "QUO-QuotationNumber", "QUO-Title",
    "QUO-ProjectKindNumber", "QUO-LastManageNumber", "QUO-LastQuoteNumber", "FilePath",
};

constexpr int FixedQuotationFields = 19;
constexpr int ClientTextLimit = 250;

// The LEFT JOINs keep a quotation whose kind, manager, quoter or client number finds no match: its
// text comes back empty instead of the row disappearing. Columns 0 to 7 follow the list, 8 to 10
// only feed the client text.
const QString EstimatesSelect = QStringLiteral(
    "SELECT q.[QUO-VirtualNumber], q.[QUO-ClientNumber], q.[QUO-QuotationNumber], q.[QUO-Title], "
    "p.[ProjectKindString], m.[WhoManageString], w.[WhoQuoteString], q.[FilePath], "
    "c.[CLI-Company], c.[CLI-ContactName], c.[CLI-Address] FROM Quotation AS q "
    "LEFT JOIN ProjectKindTable AS p ON p.[ProjectKindNumber] = q.[QUO-ProjectKindNumber] "
    "LEFT JOIN WhoManageTable AS m ON m.[WhoManageNumber] = q.[QUO-LastManageNumber] "
    "LEFT JOIN WhoQuoteTable AS w ON w.[WhoQuoteNumber] = q.[QUO-LastQuoteNumber] "
    "LEFT JOIN Client AS c ON c.[CLI-Number] = q.[QUO-ClientNumber]");

// Widths out of this range fall back to the column's own.
constexpr int SmallestKeptWidth = 201;
constexpr int LargestKeptWidth = 24999;
// Stands in for a poor width inside an existing file. Without a file the defaults of
// EstimatesLayout apply instead: the first column gets 4500 here and 4200 there.
constexpr std::array<int, EstimatesListColumns> FallbackWidths{4500, 4500, 4500, 8500, 7000, 7000, 7000, 20000};

// The postcode and town of an address "... | postcode | town" (its last two parts, trimmed);
// both empty without a '|'.
std::pair<QStringView, QStringView> PostcodeAndTown(QStringView address)
{
    const qsizetype last = address.lastIndexOf(u'|');
    if (last < 0)
        return {};
    const QStringView town = address.sliced(last + 1).trimmed();
    // With a single bar, "Street | Town", the postcode stays empty and the town is still found.
    // The test on `last` matters because a start of -1 would make Qt search from the end again.
    const qsizetype before = last > 0 ? address.lastIndexOf(u'|', last - 1) : -1;
    const QStringView postcode = before < 0 ? QStringView() : address.sliced(before + 1, last - before - 1).trimmed();
    // Both views point into `address`, which must outlive them.
    return {postcode, town};
}

} // namespace

QString EstimatesOrderClause(int column)
{
    // `column` must lie between 1 and 8, since it indexes the table unchecked; 4 gives "ORDER BY
    // [QUO-Title]".
    return QStringLiteral("ORDER BY [%1]").arg(QLatin1String(EstimatesOrderFields[column - 1]));
}

bool HasSuppliedQuotationFields(const dao::Database& database)
{
    // Stays 0 when the table cannot be read, so such a base answers false; 19 fields answer false
    // too, 20 answer true.
    int fields = 0;
    dao::ErrorNumberOf([&] { fields = database.TableDefs()[QStringLiteral("Quotation")].Fields().Count(); });
    return fields > FixedQuotationFields;
}

QString EstimatesListQuery(const EstimatesFilters& filters, int column, bool descending, QVariantList& parameters)
{
    QString sql = EstimatesSelect;
    parameters.clear();
    const std::pair<const QString*, const char*> conditions[] = {
        {&filters.projectKind, "p.[ProjectKindString]"},
        {&filters.whoManages, "m.[WhoManageString]"},
        {&filters.whoQuotes, "w.[WhoQuoteString]"},
    };
    // Each value is appended as its "?" is written, so placeholders and parameters keep the same
    // order. With only whoManages set, the text gains " WHERE m.[WhoManageString] = ?" and one
    // parameter.
    for (const auto& [value, field] : conditions) {
        if (value->isEmpty())
            continue;
        sql += parameters.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        sql += QLatin1String(field) + QStringLiteral(" = ?");
        parameters << *value;
    }
    sql += QLatin1Char(' ') + EstimatesOrderClause(column) + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    // The limit applies after the sort, so the rows kept are the first ones in the chosen order.
    return sql + QStringLiteral(" LIMIT %1").arg(EstimatesListLimit);
}

struct EstimateRowReader::Query {
    dao::Database database;
    dao::Recordset rows;
    // The fields taken once: each reads the current record.
    std::array<dao::Field, 11> fields;
};

EstimateRowReader::EstimateRowReader(const dao::Database& database, const EstimatesFilters& filters, int column,
                                     bool descending)
    : query_(std::make_unique<Query>())
{
    QVariantList parameters;
    const QString sql = EstimatesListQuery(filters, column, descending, parameters);
    query_->database = database;
    query_->rows = database.OpenRecordset(sql, parameters, dao::dbOpenSnapshot);
    for (int i = 0; i < int(query_->fields.size()); ++i)
        query_->fields[size_t(i)] = query_->rows.Fields(i);
}

EstimateRowReader::~EstimateRowReader()
{
    // A destructor must not throw, so an error on closing is dropped.
    dao::ErrorNumberOf([&] { query_->rows.Close(); });
}

QList<EstimateRow> EstimateRowReader::Next(int count)
{
    const std::array<dao::Field, 11>& fields = query_->fields;
    const auto text = [&fields](int field) { return fields[size_t(field)].Value().toString(); };
    QList<EstimateRow> rows;
    // The move follows each append, the last one included, so the recordset rests on the first
    // unread row and AtEnd is already true when a batch ends exactly at the last record.
    for (; rows.size() < count && !query_->rows.EOF_(); query_->rows.MoveNext()) {
        rows.append({fields[0].Value().toDouble(), EstimateClientText(text(1), text(8), text(9), text(10)), text(2),
                     text(3), text(4), text(5), text(6), text(7)});
    }
    return rows;
}

bool EstimateRowReader::AtEnd() const
{
    return query_->rows.EOF_();
}

QList<EstimateRow> ReadEstimateRows(const dao::Database& database, const EstimatesFilters& filters, int column,
                                    bool descending)
{
    return EstimateRowReader(database, filters, column, descending).Next(EstimatesListLimit);
}

QString EstimateClientText(const QString& number, const QString& company, const QString& contact,
                           const QString& address)
{
    QString details;
    // The 6 covers two " - " separators; postcode, blank and town together are never longer than
    // the address they come from.
    details.reserve(company.size() + contact.size() + address.size() + 6);
    const auto separate = [&details] {
        if (!details.isEmpty())
            details += QLatin1StringView(" - ");
    };
    for (const QStringView part : {QStringView(company).trimmed(), QStringView(contact).trimmed()}) {
        if (!part.isEmpty()) {
            separate();
            details += part;
        }
    }
    const auto [postcode, town] = PostcodeAndTown(address);
    if (!postcode.isEmpty() || !town.isEmpty()) {
        separate();
        details += postcode;
        if (!postcode.isEmpty() && !town.isEmpty())
            details += QLatin1Char(' ');
        details += town;
    }
    // A number of 10 characters leaves 240 for the details; one of 250 or more leaves none, and
    // the number is then returned alone.
    if (number.size() + details.size() > ClientTextLimit)
        details.truncate(std::max<qsizetype>(ClientTextLimit - number.size(), 0));
    if (details.isEmpty())
        return number;
    QString text;
    text.reserve(number.size() + details.size() + 3);
    text += number;
    text += QLatin1StringView(" (");
    text += details;
    text += QLatin1Char(')');
    return text;
}

QString EstimatesLayoutPath()
{
    return startup::G().UserSettingsFolder + QStringLiteral("FastOpen.INI");
}

EstimatesLayout ReadEstimatesLayout(const QString& path)
{
    EstimatesLayout layout;
    if (!QFileInfo::exists(path))
        return layout;
    const QStringList lines = startup::ReadTextLines(path).value_or(QStringList());
    // Lines count from 1, and one past the end reads as empty, so a short file is no error.
    const auto line = [&lines](int number) { return number <= lines.size() ? lines[number - 1].trimmed() : QString(); };
    int previous = 0;
    for (int col = 0; col < EstimatesListColumns; ++col) {
        bool ok = false;
        const int read = line(col + 1).toInt(&ok);
        // A line that is no number repeats the value read before it, even one out of range:
        // "6000", "x", "100", "y" give 6000, 6000, then the fallbacks 4500 and 8500.
        const int width = ok ? read : previous;
        previous = width;
        layout.widths[size_t(col)] =
            width >= SmallestKeptWidth && width <= LargestKeptWidth ? width : FallbackWidths[size_t(col)];
    }
    layout.filters = {line(9), line(10), line(11)};
    // Unreadable text gives 0, which fails the range test; the direction is then ignored too and
    // the list sorts by column 1 ascending.
    const int column = line(12).toInt();
    if (column >= 1 && column <= EstimatesListColumns) {
        layout.sortColumn = column;
        layout.descending = line(13).toInt() != 0;
    }
    return layout;
}

bool WriteEstimatesLayout(const QString& path, const EstimatesLayout& layout)
{
    QStringList lines;
    for (int width : layout.widths)
        lines << QString::number(width);
    lines << layout.filters.projectKind << layout.filters.whoManages << layout.filters.whoQuotes
          << QString::number(layout.sortColumn) << QString::number(layout.descending ? 1 : 0);
    return startup::WriteTextLines(path, lines);
}

} // namespace management
