// The digits of a number as formulas see it (NumberToText), written in place.
#pragma once

namespace sheet {

// The digits of a finite number, up to 15 significant ones, with '.' as decimal point,
// written at `to` (room for NumberDigitsRoom characters); answers their end.
constexpr int NumberDigitsRoom = 32;
char* NumberDigits(double number, char* to);

} // namespace sheet
