// Reading text as the user types it into a cell: numbers with the program's decimal
// separator, percentages, dates and times, TRUE/FALSE and error values.
#pragma once

#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Value.h"

namespace sheet {

// The value the text stands for; a Text value when it is no number, date, boolean or error.
// `impliedFormat` (when given) receives the number format the entry suggests ("0%",
// "dd/mm/yyyy", "hh:mm" ...) or stays empty.
Value ParseEntry(const QString& text, const FormatSettings& settings, QString* impliedFormat = nullptr);
// Only numbers, percentages, dates and times; nothing otherwise.
std::optional<double> ParseNumberText(const QString& text, const FormatSettings& settings);

// Characters of the Windows Latin code page (CHAR, CODE, older delimited files):
// the character of a code 0..255, and the code of a character (-1 when it has none).
QChar Cp1252Char(unsigned char code);
int Cp1252Code(QChar c);

} // namespace sheet
