/*
 * Serves the value lists and the two ways of prefilling a quotation. AddListValue puts a typed
 * name into one of three list tables, whose names and fields share one pattern.
 * ReadQuotationToCopy gathers an existing quotation into display texts and resolves its list
 * numbers through the same tables. For a text-file import, ReadTessalineValues has to succeed
 * first; its array then goes to ApplyTessalineValues, which merges it with a client found in the
 * database.
 */
#include "management/ValueLists.h"

#include "management/QuotationData.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QDateTime>
#include <QFileInfo>

namespace management {

namespace {

using startup::Text;

constexpr int ListValueWidth = 50;
// Counts the repeats after the first try, so a failing write is tried six times with five waits of
// one second between.
constexpr int ListValueRetries = 5;
constexpr int TessalineLines = 39;
const QString EmptyDateMask = QStringLiteral("  .  .    ");
const QString EmptyTimeMask = QStringLiteral("  :  ");

// The result is the stem of a table name: "WhoQuote" gives table WhoQuoteTable with the fields
// WhoQuoteString and WhoQuoteNumber.
QString ListTable(ValueList list)
{
    switch (list) {
    case ValueList::ProjectKind: return QStringLiteral("ProjectKind");
    case ValueList::WhoQuote: return QStringLiteral("WhoQuote");
    case ValueList::WhoManage: break;
    }
    return QStringLiteral("WhoManage");
}

bool Listed(const dao::Database& database, const QString& table, const QString& value)
{
    // Both sides are trimmed and put in upper case, so names that differ just in case or outer
    // spaces count as the same.
    const QString wanted = value.trimmed().toUpper();
    dao::Recordset rs = database.OpenRecordset(QStringLiteral("SELECT [%1String] FROM [%1Table]").arg(table), {},
                                               dao::dbOpenSnapshot);
    for (; !rs.EOF_(); rs.MoveNext()) {
        if (rs.Fields(0).Value().toString().trimmed().toUpper() == wanted)
            return true;
    }
    return false;
}

// The name of a list value's number, looked up in its table.
std::optional<QString> ListString(const dao::Database& database, const QString& table, double number)
{
    dao::Recordset rs = database.OpenRecordset(
        QStringLiteral("SELECT [%1String] FROM [%1Table] WHERE [%1Number] = ?").arg(table), {number},
        dao::dbOpenSnapshot);
    if (rs.EOF_())
        return std::nullopt;
    return rs.Fields(0).Value().toString();
}

void DateAndTime(const QVariant& value, QString& date, QString& time)
{
    // A null and a stored serial of 0 both count as no date and give the blank masks.
    const double serial = value.isNull() ? 0 : dao::DateToSerial(value.toDateTime());
    if (serial == 0) {
        date = EmptyDateMask;
        time = EmptyTimeMask;
        return;
    }
    const QDateTime when = value.toDateTime();
    date = when.toString(QStringLiteral("dd.MM.yyyy"));
    time = when.toString(QStringLiteral("hh:mm"));
}

} // namespace

// Returns the name as stored, or an empty text when nothing was typed, the name was already listed
// or the write kept failing; the last two show a message.
QString AddListValue(const dao::Database& database, ValueList list, const QString& name)
{
    const QString value = ui::InputBox(name, name).trimmed().left(ListValueWidth);
    if (value.isEmpty())
        return {};
    const QString table = ListTable(list);
    ui::BusyCursor busy;
    dao::Error failure(0, {});
    bool listed = false;
    const QString insert = QStringLiteral("INSERT INTO [%1Table] ([%1String], [%1Number]) VALUES (?, ?)").arg(table);
    for (int attempt = 0;; ++attempt) {
        // The current time serves as the new entry's number and is taken afresh on each try. Six
        // decimals of a day are steps of about 0.09 seconds, so two entries made within one step
        // would share a number.
        const double number = startup::RoundToDecimals(dao::DateToSerial(QDateTime::currentDateTime()), 6);
        const int error = dao::ErrorNumberOf(
            [&] {
                // The check is repeated with every attempt, because the name may have been added
                // by someone else during the wait.
                listed = Listed(database, table, value);
                if (!listed)
                    database.Execute(insert, {value, number});
            },
            &failure);
        if (!error)
            break;
        if (attempt == ListValueRetries) {
            ui::MsgBox(Text(3268) + startup::Space + database.Name() + Text(568), ui::vbCritical);
            return {};
        }
        ui::WaitSeconds(1);
    }
    if (listed) {
        ui::MsgBox(value + startup::Space + Text(2714) + startup::Space + database.Name() + QLatin1Char('.'),
                   ui::vbExclamation);
        return {};
    }
    return value;
}

std::optional<CopiedQuotation> ReadQuotationToCopy(const dao::Database& database, double key)
{
    dao::Recordset rs = database.OpenRecordset(QStringLiteral("Quotation"), dao::dbOpenTable);
    rs.setIndex(QStringLiteral("QuotationIndex"));
    // The index must be set before Seek. "<=" takes the last record at or below the key: with keys
    // 10 and 20, a key of 15 finds 10, and NoMatch is left for a key below them all.
    rs.Seek(QStringLiteral("<="), {key});
    if (rs.NoMatch())
        return std::nullopt;
    const auto field = [&rs](const char* name) { return rs.Fields(QLatin1String(name)).Value(); };
    CopiedQuotation copy;
    copy.number = field("QUO-QuotationNumber").toString();
    copy.title = field("QUO-Title").toString();
    copy.estimatedPrice = PriceBoxText(field("QUO-EstimatedPrice").toDouble());
    DateAndTime(field("QUO-BoundDate"), copy.dueDate, copy.dueTime);
    DateAndTime(field("QUO-DelayedDate"), copy.delayedDate, copy.delayedTime);
    // A number that is not in its list gives an empty optional, so the caller can tell it from an
    // empty name.
    copy.projectKind = ListString(database, QStringLiteral("ProjectKind"), field("QUO-ProjectKindNumber").toDouble());
    copy.whoManages = ListString(database, QStringLiteral("WhoManage"), field("QUO-LastManageNumber").toDouble());
    copy.comments = field("QUO-Comments").toString();
    copy.clientNumber = field("QUO-ClientNumber").toString();
    return copy;
}

QString TessalineFilePath()
{
    return startup::G().UserSettingsFolder + QStringLiteral("Tessaline.txt");
}

bool ReadTessalineValues(std::array<QString, 19>& values)
{
    const QString path = TessalineFilePath();
    if (!QFileInfo::exists(path)) {
        ui::MsgBox(Text(7932), ui::vbExclamation, Text(5254));
        return false;
    }
    const std::optional<QStringList> lines = startup::ReadTextLines(path);
    // An unreadable file and one that is too short get the same message, and `values` is untouched
    // in both cases. With exactly 39 lines the last value is empty.
    if (!lines || lines->size() < TessalineLines) {
        ui::MsgBox(Text(9859) + startup::Space + path, ui::vbCritical);
        return false;
    }
    // Value n (1 to 18) on line 2n + 2; value 19 is every line from line 40 on.
    for (int n = 1; n <= 18; ++n)
        values[size_t(n - 1)] = lines->at(2 * n + 1);
    values[18] = lines->mid(TessalineLines).join(QLatin1Char('\r'));
    return true;
}

void ApplyTessalineValues(const std::array<QString, 19>& values, const dao::Database* database, bool numberEnabled,
                          ImportedQuotation& fields)
{
    const auto value = [&values](int n) { return values[size_t(n - 1)]; };
    // The file's number is taken just when the caller allows it; otherwise the one already in
    // `fields` stays.
    if (numberEnabled)
        fields.number = value(1);
    fields.title = value(15);
    ClientFields& client = fields.client;
    client.Client[6] = value(3);
    if (database) {
        std::optional<ClientRecord> known;
        // A dao error during the lookup is dropped and counts as an unknown client, so the import
        // goes on with the file's values alone.
        dao::ErrorNumberOf([&] { known = LookUpClient(*database, value(3)); });
        if (known)
            FillClientFields(*known, client, false);
    }
    // These assignments come after the lookup so that the file wins over the database, even where
    // its line is empty.
    client.Client[0] = value(4);
    for (const QString& civility : Civilities()) {
        // The civility changes just on an exact match with a known one; otherwise what was there
        // before stays.
        if (civility == value(8))
            client.Sex = civility;
    }
    client.Client[2] = value(9);
    client.Client[1] = value(5);
    client.Client[7] = value(6);
    client.Client[8] = value(7);
    client.Client[3] = value(10);
    client.Client[4] = value(11);
    client.Client[5] = value(12);
}

} // namespace management
