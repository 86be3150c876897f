#include "platform/dao/Collation.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>

namespace dao::detail {

namespace {

constexpr uint32_t kOtherWeightBase = 0x1000;

uint32_t FoldedWeight(char32_t c)
{
    // The base letter of a canonical decomposition ("é" -> "e"), then the case fold.
    for (int depth = 0; depth < 4 && c < 0x10000; ++depth) {
        const QChar ch(static_cast<char16_t>(c));
        if (ch.decompositionTag() != QChar::Canonical)
            break;
        const QString decomposition = ch.decomposition();
        if (decomposition.isEmpty())
            break;
        c = decomposition.at(0).unicode();
    }
    c = QChar::toCaseFolded(c);
    return c < 128 ? kAsciiWeights[c] : kOtherWeightBase + c;
}

// The one-byte codes of the weights of ASCII characters, their rank from 1 (0 ends
// a key); every other weight is kOtherWeightBase or more and takes four bytes.
constexpr uint32_t kAsciiWeightEnd = kFirstLetterWeight + 26;
constexpr uint8_t kLongCode = 0xF0;

constexpr std::array<uint8_t, kAsciiWeightEnd> MakeAsciiCodes()
{
    std::array<bool, kAsciiWeightEnd> used{};
    for (const uint32_t weight : kAsciiWeights)
        used[weight] = true;
    std::array<uint8_t, kAsciiWeightEnd> codes{};
    uint8_t rank = 0;
    for (uint32_t weight = 0; weight < kAsciiWeightEnd; ++weight)
        if (used[weight])
            codes[weight] = ++rank;
    return codes;
}

constexpr std::array<uint8_t, kAsciiWeightEnd> kAsciiCodes = MakeAsciiCodes();
static_assert(kAsciiCodes[kAsciiWeights['z']] < kLongCode);

void AppendWeightCode(std::string& key, uint32_t weight)
{
    if (weight < kAsciiWeightEnd) {
        key.push_back(char(kAsciiCodes[weight]));
        return;
    }
    const char code[] = {char(kLongCode), char(weight >> 16), char(weight >> 8), char(weight)};
    key.append(code, sizeof code);
}

const uint32_t* BmpWeights()
{
    static std::unique_ptr<uint32_t[]> table;
    static std::once_flag once;
    std::call_once(once, [] {
        table.reset(new uint32_t[0x10000]);
        for (char32_t c = 0; c < 0x10000; ++c)
            table[c] = (c >= 0xD800 && c < 0xE000) ? kOtherWeightBase + c : FoldedWeight(c);
    });
    return table.get();
}

// Reads one code point of UTF-8; invalid bytes stand for themselves.
char32_t NextUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        return 0xDC00 + b;
    }
    if (end - p < extra)
        return 0xDC00 + b;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xDC00 + b;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

// The number of leading bytes `a` and `b` share, among their first `length`.
int SharedBytes(const char* a, const char* b, int length)
{
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (const quint64 differ = x ^ y) {
            const int bits =
                std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
            return i + bits / 8;
        }
    }
    while (i < length && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

uint32_t TextWeight(char32_t c)
{
    if (c < 128)
        return kAsciiWeights[c];
    if (c < 0x10000)
        return BmpWeights()[c];
    return kOtherWeightBase + c;
}

int CompareUtf8(const char* a, int aLength, const char* b, int bLength)
{
    // Equal bytes weigh the same: the comparison starts after the bytes both texts share.
    const int shared = SharedBytes(a, b, std::min(aLength, bLength));
    // Most texts part at an ASCII byte of both. An ASCII byte always starts a
    // character, so the shared bytes before it read alike: its weights decide
    // unless they are equal (a letter in another case).
    if (shared < aLength && shared < bLength) {
        const auto ca = static_cast<unsigned char>(a[shared]);
        const auto cb = static_cast<unsigned char>(b[shared]);
        if ((ca | cb) < 0x80 && kAsciiWeights[ca] != kAsciiWeights[cb])
            return kAsciiWeights[ca] < kAsciiWeights[cb] ? -1 : 1;
    }
    // Else from the shared bytes backed up to follow an ASCII byte (where a
    // character starts in both, whatever the bytes after it).
    int start = shared;
    while (start > 0 && static_cast<unsigned char>(a[start - 1]) >= 0x80)
        --start;
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const unsigned char* const ea = pa + aLength;
    const unsigned char* const eb = pb + bLength;
    pa += start;
    pb += start;
    while (pa < ea && pb < eb) {
        uint32_t wa;
        uint32_t wb;
        if (*pa < 0x80 && *pb < 0x80) {
            wa = kAsciiWeights[*pa++];
            wb = kAsciiWeights[*pb++];
        } else {
            wa = TextWeight(NextUtf8(pa, ea));
            wb = TextWeight(NextUtf8(pb, eb));
        }
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    return pb < eb ? -1 : 0;
}

void AppendTextSortKey(std::string& key, const char* text, int length)
{
    auto p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + length;
    while (p < end) {
        if (*p < 0x80)
            key.push_back(char(kAsciiCodes[kAsciiWeights[*p++]]));
        else
            AppendWeightCode(key, TextWeight(NextUtf8(p, end)));
    }
    key.push_back('\0');
}

} // namespace dao::detail

namespace dao {

namespace {

char32_t NextUtf16(const char16_t*& p, const char16_t* end)
{
    const char16_t u = *p++;
    if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p))
        return QChar::surrogateToUcs4(u, *p++);
    return u;
}

} // namespace

int CompareText(QStringView a, QStringView b)
{
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    const char16_t* const ea = pa + a.size();
    const char16_t* const eb = pb + b.size();
    while (pa < ea && pb < eb) {
        uint32_t wa;
        uint32_t wb;
        if ((*pa | *pb) < 0x80) {
            wa = detail::kAsciiWeights[*pa++];
            wb = detail::kAsciiWeights[*pb++];
        } else {
            wa = detail::TextWeight(NextUtf16(pa, ea));
            wb = detail::TextWeight(NextUtf16(pb, eb));
        }
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    return pb < eb ? -1 : 0;
}

} // namespace dao
