// Filling the management window from elsewhere: values added to the choice lists, another
// quotation of the base copied, and the values the project monitor leaves in Tessaline.txt.
#pragma once

#include "management/ClientBook.h"

#include <QString>

#include <array>
#include <optional>

namespace dao {
class Database;
} // namespace dao

namespace management {

enum class ValueList { ProjectKind, WhoQuote, WhoManage };

// Asks for a value (prompt and title `name`, the list's name), cut to 50 characters, and
// stores it in the list's table with the present date and time as its number. A value
// already listed (compared trimmed, in upper case) is refused; a base that stays busy is
// reported after five retries a second apart. Returns the value stored, empty when none.
QString AddListValue(const dao::Database& database, ValueList list, const QString& name);

// The data of another quotation, as the window's controls show them.
struct CopiedQuotation {
    QString number;
    QString title;
    QString estimatedPrice; // "0.00" with the decimal separator; empty for 0
    // "dd.mm.yyyy" and "hh:nn", or the empty masks for a date 0.
    QString dueDate, dueTime, delayedDate, delayedTime;
    std::optional<QString> projectKind; // the list's string, when the number is listed
    std::optional<QString> whoManages;
    QString comments;
    QString clientNumber;
};
// The quotation with the highest key at or below `key`; none in an empty base.
std::optional<CopiedQuotation> ReadQuotationToCopy(const dao::Database& database, double key);

// Tessaline.txt in the user settings folder.
QString TessalineFilePath();
// Values 1 to 19 of the file (value n at index n - 1). False, after telling the user, when
// the file is missing or shorter than 39 lines.
bool ReadTessalineValues(std::array<QString, 19>& values);

// What the import writes: quotation number (unless its box is disabled), title, then the
// client number (the known client's details fill the fields first), company, civility (only
// one of the list), contact, street, postcode, town, telephone, fax and e-mail.
struct ImportedQuotation {
    QString number;
    QString title;
    ClientFields client;
};
void ApplyTessalineValues(const std::array<QString, 19>& values, const dao::Database* database,
                          bool numberEnabled, ImportedQuotation& fields);

} // namespace management
