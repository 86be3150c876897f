// The five sort keys of an article window: key k is field k of Articles,
// shown in sheet column k + 2, ordered by its composite index.
#pragma once

#include <QString>

#include <array>

namespace articles {

enum SortKey : int { KeyDescription = 0, KeyReference = 1, KeyFamily = 2, KeyUserField = 3, KeySupplier = 4 };
inline constexpr int SortKeyCount = 5;

// The five key texts of an article, in field order: description, reference,
// family, user-defined field, supplier.
using ArticleKeys = std::array<QString, SortKeyCount>;
bool IsBlankKeys(const ArticleKeys& keys);

struct SortKeyInfo {
    const char* field;                       // "Description" stands for the description field of the language shown
    const char* index;                       // its index in Articles
    std::array<int, SortKeyCount> seekOrder; // the key texts in the index's field order
    int headingOther;                        // heading of its column while another key is in force
    int headingOwn;                          // heading while it is in force
    int buttonCaption;                       // caption of the sort-key button
    int noMatchText;                         // the no-match warning's last text
};

// The entry of a key; keys outside 0..4 give key 0's.
const SortKeyInfo& SortKeyOf(int key);

// The field of the description shown: Extend255Text01..05 for languages 1..5,
// Description otherwise.
QString DescriptionFieldName(int language);

// The field a filter pattern applies to (0..4 the keys, 5 SupplyKind).
QString PatternFieldName(int patternField, int language);
inline constexpr int PatternOnSupplyKind = 5;

} // namespace articles
