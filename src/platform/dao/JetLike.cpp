/*
 * Compiles a wildcard pattern once into tokens of character weights, then tests values against
 * them weight by weight. UTF-16 and UTF-8 values share matchWith, each with its own reader that
 * decodes one character at a time. An ASCII value tested against "*text*" takes a plain search
 * instead. kAsciiWeights and TextWeight have to agree on ASCII, or the same value could match in
 * one encoding and not in the other.
 */
#include "platform/dao/JetLike.h"

#include "platform/dao/Collation.h"

#include <algorithm>

namespace dao {

namespace {

std::vector<char32_t> CodePoints(QStringView text)
{
    std::vector<char32_t> result;
    result.reserve(text.size());
    for (char32_t c : text.toUcs4())
        result.push_back(c);
    return result;
}

} // namespace

JetPattern::JetPattern(QStringView pattern)
{
    const std::vector<char32_t> p = CodePoints(pattern);
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = p[i];
        Token token;
        token.kind = Token::Literal;
        if (c == U'*') {
            token.kind = Token::AnyRun;
        } else if (c == U'?') {
            token.kind = Token::AnyChar;
        } else if (c == U'#') {
            token.kind = Token::Digit;
        } else if (c == U'[') {
            // The first "]" ends the list, so a "]" cannot be a member of it.
            size_t close = i + 1;
            while (close < n && p[close] != U']')
                ++close;
            if (close == n) {
                token.weight = detail::TextWeight(c); // no "]": the "[" is a character
            } else {
                size_t j = i + 1;
                token.kind = Token::Set;
                // "!" negates only when something follows it: "[!a]" excludes a, while "[!]" is a
                // list holding "!" itself.
                if (j < close && p[j] == U'!' && j + 1 < close) {
                    token.negated = true;
                    ++j;
                }
                if (j == close) { // "[]" matches the empty text: nothing to consume
                    i = close;
                    continue;
                }
                while (j < close) {
                    const uint32_t low = detail::TextWeight(p[j]);
                    // A range needs a character between "-" and "]": "[a-z]" is one range, but
                    // "[a-]" lists "a" and "-" separately.
                    if (j + 2 < close && p[j + 1] == U'-') {
                        const uint32_t high = detail::TextWeight(p[j + 2]);
                        // A range whose weights run backwards is dropped, yet its three characters
                        // are still skipped. A list left empty matches nothing, or any one
                        // character when negated.
                        if (low <= high)
                            token.ranges.emplace_back(low, high);
                        j += 3;
                    } else {
                        token.ranges.emplace_back(low, low);
                        ++j;
                    }
                }
                i = close;
            }
        } else {
            token.weight = detail::TextWeight(c);
        }
        // "a**b" becomes "a*b". The early return in matchWith and the "*text*" test below both
        // count on a run of stars being one token.
        if (token.kind == Token::AnyRun && !tokens_.empty() && tokens_.back().kind == Token::AnyRun)
            continue;
        tokens_.push_back(std::move(token));
    }
    // "*text*": a search for the text's weights.
    const auto literal = [](const Token& token) { return token.kind == Token::Literal; };
    // Three tokens leave at least one literal between the stars, so a non-empty contained_ is the
    // sign that the plain search applies.
    if (tokens_.size() >= 3 && tokens_.front().kind == Token::AnyRun && tokens_.back().kind == Token::AnyRun &&
        std::all_of(tokens_.begin() + 1, tokens_.end() - 1, literal))
        for (auto token = tokens_.begin() + 1; token != tokens_.end() - 1; ++token)
            contained_.push_back(token->weight);
    leadingLiteral_ = !tokens_.empty() && tokens_.front().kind == Token::Literal;
    leadingWeight_ = leadingLiteral_ ? tokens_.front().weight : 0;
}

inline bool JetPattern::matchOne(const Token& token, uint32_t weight)
{
    switch (token.kind) {
    case Token::Literal: return token.weight == weight;
    case Token::AnyChar: return true;
    case Token::Digit: return weight >= detail::kFirstDigitWeight && weight <= detail::kLastDigitWeight;
    case Token::Set: {
        bool in = false;
        for (const auto& [low, high] : token.ranges)
            in = in || (weight >= low && weight <= high);
        return in != token.negated;
    }
    case Token::AnyRun: break;
    }
    return false;
}

// Keeps one point to return to, the latest "*", which is enough because a later star can take up
// whatever an earlier one would have. "*ab" on "aab": "a" matches at 0, "b" fails at 1, the star
// takes the first "a", and "ab" then matches from 1.
template <typename NextWeight> bool JetPattern::matchWith(qsizetype length, NextWeight nextWeight) const
{
    // Weights are read from the value as the match goes: nothing is copied or allocated.
    const size_t m = tokens_.size();
    constexpr size_t none = size_t(-1);
    qsizetype v = 0;
    size_t p = 0;
    size_t starToken = none;
    qsizetype starValue = 0;
    while (v < length) {
        if (p < m && tokens_[p].kind == Token::AnyRun) {
            if (p + 1 == m) // a last "*" takes whatever is left
                return true;
            starToken = p++;
            starValue = v;
            continue;
        }
        // The reader moves a copy, so a failed token leaves v where it was.
        qsizetype after = v;
        if (p < m && matchOne(tokens_[p], nextWeight(after))) {
            ++p;
            v = after;
        } else if (starToken != none) {
            p = starToken + 1;
            // Called only to move starValue past one whole character, which may be several units
            // long; the weight is not needed.
            nextWeight(starValue);
            v = starValue;
        } else {
            return false;
        }
    }
    // With the value used up, only stars may remain. An empty pattern therefore matches only an
    // empty value.
    while (p < m && tokens_[p].kind == Token::AnyRun)
        ++p;
    return p == m;
}

bool JetPattern::matches(QStringView value) const
{
    return matchWith(value.size(), [value](qsizetype& i) {
        char32_t c = value[i].unicode();
        // A surrogate pair is read as one character, as in the compiled pattern, so "?" takes both
        // halves. An unpaired half is weighed by itself.
        if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value[i].unicode(), value[i + 1].unicode());
            ++i;
        }
        ++i;
        return detail::TextWeight(c);
    });
}

bool JetPattern::matchesUtf8Walk(const char* value, int length) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(value);
    // In pure ASCII one byte is one character, so byte offsets serve as positions. A value shorter
    // than the text never enters the loop and fails.
    if (!contained_.empty() && std::all_of(bytes, bytes + length, [](unsigned char b) { return b < 0x80; })) {
        const auto weights = [bytes](qsizetype i) { return detail::kAsciiWeights[bytes[i]]; };
        const qsizetype m = qsizetype(contained_.size());
        for (qsizetype start = 0; start + m <= length; ++start) {
            qsizetype k = 0;
            while (k < m && weights(start + k) == contained_[size_t(k)])
                ++k;
            if (k == m)
                return true;
        }
        return false;
    }
    // ASCII bytes are read as they come, without a pass over the value first.
    return matchWith(length, [bytes, length](qsizetype& i) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            return detail::kAsciiWeights[lead];
        }
        // The number of continuation bytes due, or -1 for a byte that cannot start a character. C3
        // A9 gives extra 1 and c = 3, then 3 * 64 + 0x29 = 233, "é".
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        char32_t c = extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        for (int k = 1; k <= extra; ++k) {
            // i has not moved yet, so a sequence that breaks off uses up only its lead byte and
            // the next byte is read afresh.
            if (i + k >= length || (bytes[i + k] & 0xC0) != 0x80) {
                extra = -1;
                break;
            }
            c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        // A broken sequence counts as one replacement character, as Qt decodes it.
        i += extra < 0 ? 1 : extra + 1;
        return detail::TextWeight(extra < 0 ? char32_t(0xFFFD) : c);
    });
}

// Compiles the pattern at each call; to test many values, keep a JetPattern.
bool JetLike(QStringView value, QStringView pattern)
{
    return JetPattern(pattern).matches(value);
}

} // namespace dao
