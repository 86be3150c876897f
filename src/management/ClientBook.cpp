/*
 * Reads and writes the clients of a database and carries them to and from a workbook. Lookups go
 * through SeekClient, which positions an indexed table recordset and copies the record found into
 * a ClientRecord. FillClientWorkbook and ImportClientRows share one layout of nine columns, in the
 * order of ClientWorkbookHeadings, so a change of columns must be made in all three. Addresses and
 * contacts are single fields in the table and are split or joined by helpers on the way. Single
 * refused values, rejected rows and a table that cannot be updated are passed over, not raised to
 * the caller.
 */
#include "management/ClientBook.h"

#include "management/QuotationData.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

namespace management {

namespace {

const QString ClientTableName = QStringLiteral("Client");
const QString ClientIndexName = QStringLiteral("ClientIndex");
constexpr int LastImportRow = 16384;

QString FieldText(const dao::Recordset& rs, const char* field)
{
    return rs.Fields(QLatin1String(field)).Value().toString();
}

ClientRecord CurrentClient(const dao::Recordset& rs)
{
    // Filled by position, so the fields must stay in the order of the ClientRecord members.
    return {FieldText(rs, "CLI-Number"),    FieldText(rs, "CLI-Company"),   FieldText(rs, "CLI-Address"),
            FieldText(rs, "CLI-ContactName"), FieldText(rs, "CLI-Telephone"), FieldText(rs, "CLI-TeleFax"),
            FieldText(rs, "CLI-Email")};
}

std::optional<ClientRecord> SeekClient(const dao::Database& database, const char* comparison, const QString& number)
{
    // Seek works on the current index of a table-type recordset, so the recordset is opened with
    // dbOpenTable and the index is set before the search.
    dao::Recordset rs = database.OpenRecordset(ClientTableName, dao::dbOpenTable);
    rs.setIndex(ClientIndexName);
    rs.Seek(QLatin1String(comparison), {number.trimmed()});
    if (rs.NoMatch())
        return std::nullopt;
    return CurrentClient(rs);
}

// Stores one value of an imported row; a value the field refuses is skipped.
void SetIgnoringErrors(dao::Recordset& rs, const char* field, const QString& value)
{
    dao::ErrorNumberOf([&] { rs.Fields(QLatin1String(field)).setValue(value); });
}

} // namespace

std::optional<ClientRecord> LookUpClient(const dao::Database& database, const QString& number)
{
    return SeekClient(database, "=", number);
}

std::optional<ClientRecord> LastClientAtOrBelow(const dao::Database& database, const QString& number)
{
    return SeekClient(database, "<=", number);
}

void FillClientFields(const ClientRecord& record, ClientFields& fields, bool withNumber)
{
    // The fields are changed in place: whatever is not assigned below keeps what the form held
    // before.
    fields.Client[0] = record.company;
    const Address address = SplitAddress(record.address);
    fields.Client[1] = address.street;
    // An address without its bars is a street alone: the postcode and town stay.
    if (record.address.contains(QLatin1Char('|'))) {
        fields.Client[7] = address.postcode;
        fields.Client[8] = address.town;
    }
    const SplitContactResult contact = SplitContact(record.contact);
    if (contact.hasCivilityWord)
        fields.Sex = contact.contact.civility;
    fields.Client[2] = contact.contact.name;
    fields.Client[3] = record.telephone;
    fields.Client[4] = record.fax;
    fields.Client[5] = record.email;
    if (withNumber)
        fields.Client[6] = record.number;
}

void RenumberClient(const dao::Database& database, const QString& oldNumber, const QString& newNumber)
{
    // A table name cannot be a bound parameter, so it is put into the SQL from this fixed list,
    // while both numbers are bound. Each table has its own error guard, so a failure in one does
    // not stop the other.
    for (const char* table : {"Quotation", "TrackFollowTable"}) {
        const QString sql = QStringLiteral("UPDATE [%1] SET [QUO-ClientNumber] = ? WHERE [QUO-ClientNumber] = ?")
                                .arg(QLatin1String(table));
        // A base without follow-up rows has no such table.
        dao::ErrorNumberOf([&] { database.Execute(sql, {newNumber, oldNumber}); });
    }
}

bool ClientInUse(const dao::Database& database, const QString& number)
{
    // One row is enough to answer, so the query stops at the first quotation found.
    dao::Recordset rs = database.OpenRecordset(
        QStringLiteral("SELECT 1 FROM Quotation WHERE [QUO-ClientNumber] = ? LIMIT 1"), {number.trimmed()},
        dao::dbOpenSnapshot);
    return !rs.EOF_();
}

QStringList ClientWorkbookHeadings()
{
    // The order here is the column order of the workbook. The import command of the client list
    // compares row 1 with these same texts and refuses a workbook that differs.
    QStringList headings;
    for (int n : {7303, 2415, 864, 1589, 6713, 4971, 6259, 2778, 2332})
        headings << startup::Text(n);
    return headings;
}

void FillClientWorkbook(sheet::Workbook& book, const QList<ClientRecord>& clients)
{
    book.clear();
    sheet::Sheet& s = book.sheet(1);
    const QStringList headings = ClientWorkbookHeadings();
    for (int col = 1; col <= headings.size(); ++col)
        s.setText(1, col, headings[col - 1]);
    // After the loop, row is one past the last client: three clients fill rows 2 to 4 and leave 5,
    // so the text format below covers rows 1 to 4. With no clients it covers the headings alone.
    int row = 2;
    for (const ClientRecord& client : clients) {
        const Address address = SplitAddress(client.address);
        const QStringList cells{client.number,  client.company,  address.street,
                                address.postcode, address.town,  client.contact,
                                client.telephone, client.fax,    client.email};
        for (int col = 1; col <= cells.size(); ++col)
            s.setText(row, col, cells[col - 1]);
        ++row;
    }
    // Widths are in 1/256 of a character: 4000 is about 15.6 characters.
    const int widths[] = {4000, 5000, 7000, 2500, 3500, 5000, 4000, 4000, 5000};
    for (int col = 1; col <= 9; ++col)
        s.setColWidthChars256(col, col, widths[col - 1]);
    // "@" is the text format, so a number such as 007 typed over a cell later keeps its zeros.
    s.setNumberFormat({1, 1, row - 1, 9}, QStringLiteral("@"));
    s.modifyFormat({1, 1, 1, 9}, [](sheet::CellFormat& format) {
        format.font.bold = true;
        format.fill.pattern = 1;
        format.fill.foreground = 12640511; // red 255, green 224, blue 192
    });
}

ClientImportCount ImportClientRows(const dao::Database& database, const sheet::Workbook& book)
{
    const sheet::Sheet& s = book.sheet(1);
    dao::Recordset rs = database.OpenRecordset(ClientTableName, dao::dbOpenTable);
    rs.setIndex(ClientIndexName);
    ClientImportCount count;
    // Bounds the loop even when the sheet reports more used rows.
    const int last = std::min(s.lastRow(), LastImportRow);
    for (int row = 2; row <= last; ++row) {
        const QString number = s.text(row, 1).trimmed().toUpper();
        if (number.isEmpty())
            continue;
        // Searched afresh for each row, so a number that comes twice in the sheet is added by its
        // first row and updated by the second, counting once in each total.
        rs.Seek(QStringLiteral("="), {number});
        const bool adding = rs.NoMatch();
        // A refused field value is dropped by SetIgnoringErrors and the rest of the row is kept;
        // an error from AddNew, Edit or Update fails the whole row.
        const int failed = dao::ErrorNumberOf([&] {
            adding ? rs.AddNew() : rs.Edit();
            SetIgnoringErrors(rs, "CLI-Number", number);
            SetIgnoringErrors(rs, "CLI-Company", s.text(row, 2).trimmed());
            // Columns 3, 4 and 5 hold street, postcode and town, which go back into the single
            // address field.
            SetIgnoringErrors(rs, "CLI-Address", JoinAddress({s.text(row, 3), s.text(row, 4), s.text(row, 5)}));
            SetIgnoringErrors(rs, "CLI-ContactName", s.text(row, 6));
            SetIgnoringErrors(rs, "CLI-Telephone", s.text(row, 7).trimmed());
            SetIgnoringErrors(rs, "CLI-TeleFax", s.text(row, 8).trimmed());
            SetIgnoringErrors(rs, "CLI-Email", s.text(row, 9).trimmed());
            rs.Update();
        });
        if (failed) {
            // Drops the half-filled record before the next row is tried. It is guarded too,
            // because when AddNew or Edit itself failed there may be nothing to cancel.
            dao::ErrorNumberOf([&] { rs.CancelUpdate(); });
            continue;
        }
        // The conditional yields the member itself, so the increment changes one of the two
        // counters.
        ++(adding ? count.added : count.updated);
    }
    return count;
}

} // namespace management
