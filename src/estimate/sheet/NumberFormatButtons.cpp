/*
 * Maps the code of a toolbar button to a number format, so that PercentButton gives "0%" and an
 * unknown code an empty string.
 */
#include "estimate/sheet/NumberFormatButtons.h"

namespace sheetcommands {

QString NumberFormatOfButton(qint16 code)
{
    switch (code) {
    case CurrencyButton: return QStringLiteral("#,##0.00 \"\u20AC\";-#,##0.00 \"\u20AC\"");
    case PercentButton: return QStringLiteral("0%");
    case ThousandsButton: return QStringLiteral("#,##0.00");
    case DateButton: return QStringLiteral("dd/mm/yyyy");
    default: return {};
    }
}

} // namespace sheetcommands
