/*
 * Reads and writes the quotation base: clients, quotations, their versions and results. A
 * quotation is found by its virtual number and a version by that number plus its own, with the
 * result kept as one more version row under ResultVersionNumber. WriteVersion and WriteResult
 * first write their row and then the summary columns of the quotation, so both steps belong in one
 * transaction. They do not open it themselves: the caller holds an ImmediateTransaction around
 * them and commits it. Database errors are passed on to the caller, except those of a rollback.
 */
#include "management/ManagementBase.h"

#include "management/QuotationData.h"
#include "platform/dao/Dao.h"

#include <QStringList>

namespace management {

namespace {

// Columns are read by position, so the order of kClientColumns must follow the members of
// ClientRecord.
ClientRecord ClientOf(const dao::Recordset& r)
{
    const auto text = [&](int i) { return r(i).Value().toString(); };
    return {text(0), text(1), text(2), text(3), text(4), text(5), text(6)};
}

// Shared by the SELECT in AllClients and the INSERT in WriteClient; a change of order here has to
// be made in ClientOf and in the inserted values too.
const QString kClientColumns = QStringLiteral(
    "[CLI-Number], [CLI-Company], [CLI-Address], [CLI-ContactName], [CLI-Telephone], [CLI-TeleFax], [CLI-Email]");

// The number of the first entry of a value list whose string equals `text` (trimmed, case-blind).
std::optional<double> ValueNumber(const dao::Database& base, const QString& table, const QString& prefix,
                                  const QString& text)
{
    // Names of tables and columns cannot be bound as parameters, so they are put into the text:
    // the prefix "ProjectKind" gives [ProjectKindNumber] and [ProjectKindString]. Callers pass
    // fixed names, never typed text.
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT [%1Number], [%1String] FROM [%2] ORDER BY [%1Number]").arg(prefix, table), {},
        dao::dbOpenSnapshot);
    const QString wanted = text.trimmed().toUpper();
    for (; !r.EOF_(); r.MoveNext())
        if (r(1).Value().toString().trimmed().toUpper() == wanted)
            return r(0).Value().toDouble();
    return std::nullopt;
}

void WriteQuotationFields(const dao::Database& base, double virtualNumber, const QuotationFields& f)
{
    // The estimated price and the currency are each written twice, the second time as the
    // quotation's last amount and last currency. WriteSummary replaces those at the next version
    // or result. A missing second date is stored as day serial 0, not as null.
    base.Execute(QStringLiteral("UPDATE Quotation SET [QUO-ClientNumber] = ?, [QUO-EstimatedPrice] = ?, "
                                "[QUO-LastAmount] = ?, [QUO-BoundDate] = ?, [QUO-DelayedDate] = ?, "
                                "[QUO-Currency] = ?, [QUO-Title] = ?, [QUO-LastCurrency] = ?, [QUO-Comments] = ? "
                                "WHERE [QUO-VirtualNumber] = ?"),
                 {f.clientNumber.trimmed(), f.estimatedPrice, f.estimatedPrice, f.boundDate,
                  f.delayedDate.isValid() ? f.delayedDate : FromDaySerial(0), f.currency, f.title.trimmed(), f.currency,
                  f.comments, virtualNumber});
    const std::pair<const char*, std::optional<double>> lists[] = {
        {"QUO-ProjectKindNumber", ValueNumber(base, "ProjectKindTable", "ProjectKind", f.projectKind)},
        {"QUO-LastManageNumber", ValueNumber(base, "WhoManageTable", "WhoManage", f.whoManages)},
    };
    // A name that is not in its list leaves the number already stored, instead of erasing it.
    for (const auto& [field, number] : lists)
        if (number)
            base.Execute(
                QStringLiteral("UPDATE Quotation SET [%1] = ? WHERE [QUO-VirtualNumber] = ?").arg(QLatin1String(field)),
                {*number, virtualNumber});
}

// Adds the version record (key, number) or finds the one there, then sets its fields.
void WriteVersionRecord(const dao::Database& base, double virtualNumber, int number, const QStringList& fields,
                        QVariantList values)
{
    // `fields` and `values` must run in the same order, one value for each column. `values` is
    // taken by copy because the key is appended to it below.
    dao::Recordset found = base.OpenRecordset(
        QStringLiteral("SELECT 1 FROM VersionTable WHERE [VS-VirtualNumber] = ? AND [VS-VersionNumber] = ?"),
        {virtualNumber, number}, dao::dbOpenSnapshot);
    // Only the key is inserted, and the UPDATE below fills a new row and an existing one alike. On
    // an existing row the columns not named in `fields` keep their values.
    if (found.EOF_())
        base.Execute(QStringLiteral("INSERT INTO VersionTable ([VS-VirtualNumber], [VS-VersionNumber]) VALUES (?, ?)"),
                     {virtualNumber, number});
    found.Close();
    QStringList sets;
    // The fields VS-Result and VS-StdPrice give "[VS-Result] = ?, [VS-StdPrice] = ?".
    for (const QString& field : fields)
        sets << QStringLiteral("[%1] = ?").arg(field);
    // The key goes last, since its two placeholders stand in the WHERE clause after the SET list.
    values << virtualNumber << number;
    base.Execute(QStringLiteral("UPDATE VersionTable SET %1 WHERE [VS-VirtualNumber] = ? AND [VS-VersionNumber] = ?")
                     .arg(sets.join(QStringLiteral(", "))),
                 values);
}

// The quotation's summary after a version or its result.
void WriteSummary(const dao::Database& base, double virtualNumber, int state, double whoQuoted, int result,
                  double amount, const QString& currency)
{
    // The currency is bound twice because the placeholders are positional: once for the blank test
    // and once as the value. A blank one falls back to the quotation's own currency.
    base.Execute(QStringLiteral("UPDATE Quotation SET [QUO-StoredState] = ?, [QUO-LastQuoteNumber] = ?, "
                                "[QUO-LastResult] = ?, [QUO-LastAmount] = ?, [QUO-LastCurrency] = "
                                "CASE WHEN TRIM(?) = '' THEN [QUO-Currency] ELSE ? END WHERE [QUO-VirtualNumber] = ?"),
                 {state, whoQuoted, result, amount, currency, currency, virtualNumber});
}

} // namespace

ImmediateTransaction::ImmediateTransaction(const dao::Database& base) : base_(base)
{
    // Takes the write lock at the start instead of at the first write, so that what is read inside
    // the transaction stays true until the commit. If this throws, the object was never built and
    // no rollback is sent.
    base_.Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

ImmediateTransaction::~ImmediateTransaction()
{
    // Covers an early return and an exception alike. The error of the rollback is swallowed,
    // because a destructor running during an exception must not throw another.
    if (open_)
        dao::ErrorNumberOf([&] { base_.Execute(QStringLiteral("ROLLBACK")); });
}

void ImmediateTransaction::Commit()
{
    base_.Execute(QStringLiteral("COMMIT"));
    // Cleared only after COMMIT has gone through, so a failed commit is still rolled back by the
    // destructor.
    open_ = false;
}

std::vector<ClientRecord> AllClients(const dao::Database& base)
{
    std::vector<ClientRecord> clients;
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT %1 FROM Client ORDER BY [CLI-Number]").arg(kClientColumns), {}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        clients.push_back(ClientOf(r));
    return clients;
}

// Updates the client with this number or adds it. The record is taken by value because the company
// name is shortened on the way.
void WriteClient(const dao::Database& base, ClientRecord client)
{
    const int width = base.TableDefs()[QStringLiteral("Client")].Fields()[QStringLiteral("CLI-Company")].Size();
    // A company column of up to 50 characters cuts the name at 50, a wider one at 255. The second
    // trim removes a space the cut may have left at the end.
    client.company = client.company.trimmed().left(width < 51 ? 50 : 255).trimmed();
    // The six columns after the number, in the order of kClientColumns. The number is added at the
    // end for the UPDATE, where it is the WHERE value, and at the front for the INSERT.
    const QVariantList values{client.company,   client.address, client.contact,
                              client.telephone, client.fax, client.email};
    if (LookUpClient(base, client.number)) {
        base.Execute(QStringLiteral("UPDATE Client SET [CLI-Company] = ?, [CLI-Address] = ?, [CLI-ContactName] = ?, "
                                    "[CLI-Telephone] = ?, [CLI-TeleFax] = ?, [CLI-Email] = ? WHERE [CLI-Number] = ?"),
                     values + QVariantList{client.number.trimmed()});
        return;
    }
    base.Execute(QStringLiteral("INSERT INTO Client (%1) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(kClientColumns),
                 QVariantList{client.number.trimmed()} + values);
}

std::optional<double> FindQuotationNumber(const dao::Database& base, const QString& number)
{
    const QString wanted = number.trimmed().toUpper();
    // A blank number finds nothing, so quotations stored without a number are not taken for a
    // match.
    if (wanted.isEmpty())
        return std::nullopt;
    // The base's text order is case- and accent-blind: it narrows to the candidates, which
    // are then compared without case only.
    dao::Recordset r =
        base.OpenRecordset(QStringLiteral("SELECT [QUO-VirtualNumber], [QUO-QuotationNumber] FROM Quotation "
                                          "WHERE TRIM([QUO-QuotationNumber]) = ? COLLATE JETTEXT "
                                          "ORDER BY [QUO-VirtualNumber]"),
                           {wanted}, dao::dbOpenSnapshot);
    // When several quotations carry the same number, the one with the lowest virtual number is
    // returned.
    for (; !r.EOF_(); r.MoveNext())
        if (r(1).Value().toString().trimmed().toUpper() == wanted)
            return r(0).Value().toDouble();
    return std::nullopt;
}

bool QuotationExists(const dao::Database& base, double virtualNumber)
{
    dao::Recordset r = base.OpenRecordset(QStringLiteral("SELECT 1 FROM Quotation WHERE [QUO-VirtualNumber] = ?"),
                                          {virtualNumber}, dao::dbOpenSnapshot);
    return !r.EOF_();
}

// Creates the quotation at state 1, recorded without versions. A virtual number already in the
// base is started afresh: its state and last result are reset and its versions removed.
void WriteNewQuotation(const dao::Database& base, double virtualNumber, const QuotationFields& fields)
{
    if (QuotationExists(base, virtualNumber)) {
        base.Execute(QStringLiteral("UPDATE Quotation SET [QUO-StoredState] = 1, [QUO-QuotationNumber] = ?, "
                                    "[QUO-LastResult] = 0 WHERE [QUO-VirtualNumber] = ?"),
                     {fields.quotationNumber.trimmed(), virtualNumber});
        // This removes the result row as well, since it lies in the same table; left there, the
        // old outcome would show on the new quotation.
        base.Execute(QStringLiteral("DELETE FROM VersionTable WHERE [VS-VirtualNumber] = ?"), {virtualNumber});
    } else {
        base.Execute(QStringLiteral("INSERT INTO Quotation ([QUO-StoredState], [QUO-QuotationNumber], "
                                    "[QUO-VirtualNumber]) VALUES (1, ?, ?)"),
                     {fields.quotationNumber.trimmed(), virtualNumber});
    }
    WriteQuotationFields(base, virtualNumber, fields);
}

bool UpdateQuotation(const dao::Database& base, double virtualNumber, const QuotationFields& fields)
{
    // An UPDATE that matches no row is not an error, so the existence is tested to tell the caller
    // that the quotation is gone.
    if (!QuotationExists(base, virtualNumber))
        return false;
    WriteQuotationFields(base, virtualNumber, fields);
    return true;
}

void WriteDelayedDate(const dao::Database& base, double virtualNumber, const QDateTime& delayed)
{
    // Touches this one column only; for a virtual number not in the base it changes nothing.
    base.Execute(QStringLiteral("UPDATE Quotation SET [QUO-DelayedDate] = ? WHERE [QUO-VirtualNumber] = ?"),
                 {delayed, virtualNumber});
}

std::optional<int> StoredState(const dao::Database& base, double virtualNumber)
{
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT [QUO-StoredState] FROM Quotation WHERE [QUO-VirtualNumber] = ?"), {virtualNumber},
        dao::dbOpenSnapshot);
    // No value means that there is no such quotation, which WriteIntoBase reports differently from
    // a closed one.
    if (r.EOF_())
        return std::nullopt;
    return r(0).Value().toInt();
}

// Writes version `number` and brings the summary in line with it. Recording the same number again
// overwrites the row.
void WriteVersion(const dao::Database& base, double virtualNumber, int number, const VersionFields& f)
{
    QStringList fields{QStringLiteral("VS-StdPrice")};
    QVariantList values{f.stdPrice};
    for (int i = 0; i < 4; ++i) {
        // The loop counts from 0 and the columns from 1: index 0 goes to VS-PriceVs1 and
        // VS-TextVs1. Each price is followed by its text in both lists, which keeps them aligned.
        fields << QStringLiteral("VS-PriceVs%1").arg(i + 1) << QStringLiteral("VS-TextVs%1").arg(i + 1);
        values << f.variantPrices[std::size_t(i)] << f.variantTexts[std::size_t(i)].trimmed();
    }
    fields << QStringLiteral("VS-Currency") << QStringLiteral("VS-VersionDate") << QStringLiteral("VS-QualityNumber")
           << QStringLiteral("VS-Comments");
    values << f.currency << f.versionDate << f.qualityNumber << f.comments;
    const std::optional<double> whoQuotes = ValueNumber(base, "WhoQuoteTable", "WhoQuote", f.whoQuotes);
    // An unknown name leaves the version's column out of the update, whereas the summary below
    // gets 0.
    if (whoQuotes) {
        fields << QStringLiteral("VS-WhoQuoteNumber");
        values << *whoQuotes;
    }
    WriteVersionRecord(base, virtualNumber, number, fields, values);
    // The state is always one above the version recorded, so version 1 gives state 2. The last
    // result goes back to 0, as a new version has no outcome yet.
    WriteSummary(base, virtualNumber, number + 1, whoQuotes.value_or(0), 0, f.stdPrice, f.currency);
}

// Writes the result row, then closes the quotation in its summary. Without a valid award date the
// row gets day serial 0.
void WriteResult(const dao::Database& base, double virtualNumber, const ResultFields& f)
{
    WriteVersionRecord(base, virtualNumber, ResultVersionNumber,
                       {QStringLiteral("VS-Result"), QStringLiteral("VS-StdPrice"), QStringLiteral("VS-VersionDate"),
                        QStringLiteral("VS-Currency"), QStringLiteral("VS-Comments")},
                       {f.result, f.amount, f.awardDate.isValid() ? f.awardDate : FromDaySerial(0), f.currency,
                        f.comments});
    // The result does not say who quoted, but the summary overwrites that column, so it is taken
    // from the latest real version. The limit on the number keeps out the result row just written.
    dao::Recordset last = base.OpenRecordset(
        QStringLiteral("SELECT [VS-WhoQuoteNumber] FROM VersionTable WHERE [VS-VirtualNumber] = ? AND "
                       "[VS-VersionNumber] < ? ORDER BY [VS-VersionNumber] DESC LIMIT 1"),
        {virtualNumber, ResultVersionNumber}, dao::dbOpenSnapshot);
    const double whoQuoted = last.EOF_() ? 0 : last(0).Value().toDouble();
    last.Close();
    WriteSummary(base, virtualNumber, ClosedState, whoQuoted, f.result, f.amount, f.currency);
}

std::optional<StoredVersion> ReadVersion(const dao::Database& base, double virtualNumber, int number)
{
    // The left join still returns a version whose quoter is not set or no longer in the list; a
    // plain join would make that version seem missing.
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT v.*, w.[WhoQuoteString] FROM VersionTable v LEFT JOIN WhoQuoteTable w "
                       "ON w.[WhoQuoteNumber] = v.[VS-WhoQuoteNumber] "
                       "WHERE v.[VS-VirtualNumber] = ? AND v.[VS-VersionNumber] = ?"),
        {virtualNumber, number}, dao::dbOpenSnapshot);
    if (r.EOF_())
        return std::nullopt;
    // Null columns come out as 0 or an empty text through the conversions below.
    const auto field = [&r](const QString& name) { return r(name).Value(); };
    StoredVersion v;
    v.stdPrice = field(QStringLiteral("VS-StdPrice")).toDouble();
    for (int i = 0; i < 4; ++i) {
        v.variantPrices[std::size_t(i)] = field(QStringLiteral("VS-PriceVs%1").arg(i + 1)).toDouble();
        v.variantTexts[std::size_t(i)] = field(QStringLiteral("VS-TextVs%1").arg(i + 1)).toString();
    }
    v.currency = field(QStringLiteral("VS-Currency")).toString();
    // A missing name stays apart from an empty one, and ShowVersion then leaves its selection
    // alone.
    if (const QVariant name = field(QStringLiteral("WhoQuoteString")); !name.isNull())
        v.whoQuotes = name.toString();
    v.versionDate = field(QStringLiteral("VS-VersionDate")).toDateTime();
    v.qualityNumber = field(QStringLiteral("VS-QualityNumber")).toInt();
    v.comments = field(QStringLiteral("VS-Comments")).toString();
    // Meaningful for the row under ResultVersionNumber; WriteVersion does not set this column.
    v.result = field(QStringLiteral("VS-Result")).toInt();
    return v;
}

// The result row is left out of the search: with versions 1 to 3 and a result stored, the answer
// is 3.
int HighestVersionNumber(const dao::Database& base, double virtualNumber)
{
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT MAX([VS-VersionNumber]) FROM VersionTable WHERE [VS-VirtualNumber] = ? AND "
                       "[VS-VersionNumber] < ?"),
        {virtualNumber, ResultVersionNumber}, dao::dbOpenSnapshot);
    // MAX over no rows still returns one row holding null, hence the second test. A quotation
    // without versions counts as being at version 1.
    return r.EOF_() || r(0).Value().isNull() ? 1 : r(0).Value().toInt();
}

double LastVersionPrice(const dao::Database& base, double virtualNumber)
{
    // Sorting downwards with a limit of one takes the row with the highest number; without any row
    // the price is 0.
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT [VS-StdPrice] FROM VersionTable WHERE [VS-VirtualNumber] = ? "
                       "ORDER BY [VS-VersionNumber] DESC LIMIT 1"),
        {virtualNumber}, dao::dbOpenSnapshot);
    return r.EOF_() ? 0 : r(0).Value().toDouble();
}

// The strings come in the order of their numbers, but a position in the list is not the number:
// gaps in the numbering are not kept.
QStringList ValueListStrings(const dao::Database& base, const QString& table, const QString& prefix)
{
    QStringList strings;
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT [%1String] FROM [%2] ORDER BY [%1Number]").arg(prefix, table), {}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        strings << r(0).Value().toString().trimmed();
    return strings;
}

} // namespace management
