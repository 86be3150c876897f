// The French quotation letter shipped with the program: the firm's block (the
// estimate's variables of the firm), the customer's block, the quotation's
// reference and date, the bill's lines at selling prices, the totals with the
// VAT rate and the total in words, the validity and the customer's acceptance,
// every value a merge field named by the language table.
#pragma once

#include <QString>

namespace word {

// The estimate variables that hold the firm's block: the firm, its address, postcode and
// town, telephone, e-mail and SIRET number.
inline constexpr int FirstFirmVariableText = 8620, FirmVariableCount = 6;

// Writes the letter as a .docx at `path` (replaced); false with `error` set.
bool WriteQuotationLetterTemplate(const QString& path, QString& error);

} // namespace word
