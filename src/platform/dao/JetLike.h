// The one wildcard matcher of the program (filters typed by users, LIKE-style
// tests in SQL through JETLIKE(value, pattern)):
//   *  any run of characters      ?  one character      #  one digit
//   [abc] [a-z]  one character of the list or range
//   [!abc]       one character not in the list
// Matching is case-blind and accent-blind, like the database's text order.
// A "[" without its "]" stands for itself.
#pragma once

#include "platform/dao/Collation.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace dao {

// A pattern compiled once, for matching many values.
class JetPattern {
public:
    explicit JetPattern(QStringView pattern);
    bool matches(QStringView value) const;
    // The same on UTF-8 text (as SQL hands it over).
    bool matchesUtf8(const char* value, int length) const
    {
        // A first ASCII character that is not the pattern's leading literal fails at once.
        const auto first = static_cast<unsigned char>(length > 0 ? value[0] : '\x80');
        if (leadingLiteral_ && first < 0x80 && detail::kAsciiWeights[first] != leadingWeight_)
            return false;
        return matchesUtf8Walk(value, length);
    }

private:
    struct Token {
        enum Kind : uint8_t { Literal, AnyChar, AnyRun, Digit, Set } kind = Literal;
        bool negated = false;
        uint32_t weight = 0;
        std::vector<std::pair<uint32_t, uint32_t>> ranges; // inclusive weight ranges of a Set
    };
    // `nextWeight(i)` gives the weight of the character at `i` of the value and moves `i` past it.
    template <typename NextWeight> bool matchWith(qsizetype length, NextWeight nextWeight) const;
    static bool matchOne(const Token& token, uint32_t weight);
    bool matchesUtf8Walk(const char* value, int length) const;

    std::vector<Token> tokens_;
    std::vector<uint32_t> contained_; // the literal's weights of a pattern "*literal*"
    bool leadingLiteral_ = false;     // the pattern starts with a character to match
    uint32_t leadingWeight_ = 0;      // that character's weight
};

bool JetLike(QStringView value, QStringView pattern);

} // namespace dao
