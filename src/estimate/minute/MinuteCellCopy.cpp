/*
 * Reduces the text shown in a cell to the code it contains. CopiedCodeLength gives the code's
 * length from the column, and CopiedCellValue uses such a length to cut the code out.
 */
#include "estimate/minute/MinuteCellCopy.h"

#include "startup/ColumnDefinition.h"
#include "startup/Globals.h"

namespace minute {

namespace {

constexpr int CopiedLocalDoubleSlot = 6; // the currency code
constexpr int CopiedSupplyKindSlot = 7;
constexpr int CopiedTimeKindSlot = 13;
constexpr int KindCodeLength = 2;
constexpr int ListCodeLength = 3;

} // namespace

int CopiedCodeLength(int slot, int field)
{
    if (field == CopiedLocalDoubleSlot || field == CopiedSupplyKindSlot || field == CopiedTimeKindSlot)
        return KindCodeLength;
    // The range test comes first because it protects the array access.
    if (field >= 1 && field < startup::MinuteFieldCount &&
        startup::G().Estimates.ViewColumnDefs[std::size_t(slot)][std::size_t(field)].ListBox)
        return ListCodeLength;
    return 0;
}

QString CopiedCellValue(const QString& text, int codeLength, bool nameFirst)
{
    if (codeLength <= 0)
        return text;
    // "EUR [05]" with length 2 takes two characters from position 5, giving "05".
    if (nameFirst)
        return text.endsWith(QLatin1Char(']')) && text.size() > codeLength
                   ? text.mid(text.size() - 1 - codeLength, codeLength)
                   : QStringLiteral("0");
    // "05 - EUR" gives "05"; "5 - EUR" has no separator at position 2 and gives "0".
    return text.mid(codeLength, 3) == QLatin1String(" - ") ? text.left(codeLength) : QStringLiteral("0");
}

} // namespace minute
