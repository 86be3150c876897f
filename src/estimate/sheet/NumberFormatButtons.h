// The four number-format buttons of the format toolbar.
#pragma once

#include <QString>

namespace sheetcommands {

enum NumberFormatButton : qint16 { CurrencyButton = 0, PercentButton = 1, ThousandsButton = 2, DateButton = 3 };

// The sheet's own format a button gives the selection; empty for any other code.
QString NumberFormatOfButton(qint16 code);

} // namespace sheetcommands
