// Amounts written in words, in French (standard, Belgian, Swiss), German,
// Italian or English.
#pragma once

#include <QString>

namespace word {

// `amount` in words. With any of the four currency and cents words given, a
// sentence reading the amount as money ("Un euro et cinquante cents.");
// with none, the number in lower case, its decimals after a separator word
// ("douze virgule cinq"). `language`: "Français (Standard)" (also "Français"
// or blank), "Français (Belgique)", "Français (Suisse)", "Deutsch",
// "Italiano"; anything else gives English.
QString SpellAmountInWords(double amount, const QString& language, const QString& currencyPlural,
                           const QString& currencySingular, const QString& centSingular, const QString& centPlural);

} // namespace word
