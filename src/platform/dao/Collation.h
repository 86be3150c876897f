// The one text order of the databases: case-blind and accent-blind. Every text
// comparison, index and ORDER BY goes through it (SQL collation "JETTEXT"):
// blanks and punctuation first, then digits, then letters, letters compared
// without case and accents ("Élan" equals "elan").
#pragma once

#include <QStringView>

#include <cstdint>

namespace dao {

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int CompareText(QStringView a, QStringView b);
inline bool SameText(QStringView a, QStringView b)
{
    return CompareText(a, b) == 0;
}

namespace detail {

// Sort weight of one character; characters of equal weight are the same text.
uint32_t TextWeight(char32_t c);
// The weight of a digit or a letter, for character ranges.
inline constexpr uint32_t kFirstDigitWeight = 0x100;
inline constexpr uint32_t kLastDigitWeight = 0x109;
int CompareUtf8(const char* a, int aLength, const char* b, int bLength);

} // namespace detail

} // namespace dao
