// The clients of a management database: lookups by number, the client fields of a form
// filled from a record, renumbering in the quotations, and the client workbook that the
// export writes and the import reads back.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace dao {
class Database;
} // namespace dao

namespace sheet {
class Workbook;
} // namespace sheet

namespace management {

// A record of the Client table, as stored.
struct ClientRecord {
    QString number;
    QString company;
    QString address;
    QString contact;
    QString telephone;
    QString fax;
    QString email;
};

// The client whose number is `number` (trimmed; compared as the database compares texts).
std::optional<ClientRecord> LookUpClient(const dao::Database& database, const QString& number);
// The client with the highest number at or below `number`.
std::optional<ClientRecord> LastClientAtOrBelow(const dao::Database& database, const QString& number);

// The client controls of a form: Client(0) company, (1) street, (2) contact name,
// (3) telephone, (4) fax, (5) e-mail, (6) number, (7) postcode, (8) town, and Sex.
struct ClientFields {
    std::array<QString, 9> Client;
    QString Sex;
};
// Fills the fields from `record` as the management window does: an address without "|"
// changes the street only; a contact without a civility puts the first civility in Sex and
// the whole text in the name, one without a blank changes the name only. The number is
// written only `withNumber`.
void FillClientFields(const ClientRecord& record, ClientFields& fields, bool withNumber);

// Gives the quotations and follow-up rows of client `oldNumber` the number `newNumber`.
// A base without follow-up rows renumbers the quotations only.
void RenumberClient(const dao::Database& database, const QString& oldNumber, const QString& newNumber);
// Whether a quotation refers to the client.
bool ClientInUse(const dao::Database& database, const QString& number);

// The client workbook's nine column headings.
QStringList ClientWorkbookHeadings();
// Writes the first sheet of `book`: the headings in row 1, tinted, then one client per row
// in the order of `clients`, the address split into street, postcode and town.
void FillClientWorkbook(sheet::Workbook& book, const QList<ClientRecord>& clients);

struct ClientImportCount {
    int added = 0;
    int updated = 0;
};
// Adds or updates one client per row of the first sheet of `book` (rows 2 to 16384 whose
// first column is not blank; numbers in upper case). A row that cannot be stored counts
// for neither.
ClientImportCount ImportClientRows(const dao::Database& database, const sheet::Workbook& book);

} // namespace management
