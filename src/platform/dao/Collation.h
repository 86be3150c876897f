// The one text order of the databases: case-blind and accent-blind. Every text
// comparison, index and ORDER BY goes through it (SQL collation "JETTEXT"):
// blanks and punctuation first, then digits, then letters, letters compared
// without case and accents ("Élan" equals "elan").
#pragma once

#include <QStringView>

#include <array>
#include <cstdint>
#include <string>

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
inline constexpr uint32_t kFirstLetterWeight = 0x200;

constexpr std::array<uint32_t, 128> MakeAsciiWeights()
{
    std::array<uint32_t, 128> weights{};
    for (uint32_t c = 0; c < 128; ++c) {
        if (c >= '0' && c <= '9')
            weights[c] = kFirstDigitWeight + (c - '0');
        else if (c >= 'a' && c <= 'z')
            weights[c] = kFirstLetterWeight + (c - 'a');
        else if (c >= 'A' && c <= 'Z')
            weights[c] = kFirstLetterWeight + (c - 'A');
        else
            weights[c] = c;
    }
    return weights;
}

// TextWeight of the ASCII characters.
inline constexpr std::array<uint32_t, 128> kAsciiWeights = MakeAsciiWeights();
int CompareUtf8(const char* a, int aLength, const char* b, int bLength);
// Appends the sort key of a UTF-8 text: keys compared byte by byte (a shorter key
// first) order as CompareUtf8 orders their texts; the key ends with a 0 byte, which
// no character gives, so that keys of several values put end to end order as the
// values one after the other.
void AppendTextSortKey(std::string& key, const char* text, int length);

} // namespace detail

} // namespace dao
