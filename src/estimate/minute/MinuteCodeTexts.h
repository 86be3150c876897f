// Code texts of supply kinds, currencies, labour rates and list columns, as
// the minute cells and picker lists show them.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace minute {

// Estimate option bit of ThirdEnvirWord: the name comes before the number.
constexpr int NameFirstBit = 0x4000;

// Whether code texts put the name first: the estimate's choice, except while kind
// columns are shown, where they always show the number first. The choice itself is
// kept for the display without kind columns.
inline bool NameComesFirst(int thirdEnvirWord, bool kindColumnsShown)
{
    return (thirdEnvirWord & NameFirstBit) && !kindColumnsShown;
}

// "05 - EUR", or with nameFirst "EUR [05]"; `digits` is the width of the number.
QString CodeText(int number, const QString& name, bool nameFirst, int digits = 2);

// Items of a picker list over numbers 1..99 (names[n], present[n]). Numbered:
// every number, the present ones first, each part in number order. Name first:
// the named entries only, sorted by their trimmed names as the sheet sorts texts.
QStringList KindListItems(const std::array<QString, 100>& names, const std::array<bool, 100>& present, bool nameFirst);

} // namespace minute
