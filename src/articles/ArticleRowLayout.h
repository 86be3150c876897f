// Which field of Articles each sheet column shows in edit mode, by kind of
// base, with its number format; and the columns a user's right locks.
#pragma once

#include "articles/ArticleBase.h"

#include <QString>

#include <vector>

namespace articles {

struct EditColumn {
    int column;
    int field; // position in Articles
    bool text;
    const char* numberFormat; // empty: as the value stands
};

// Columns 7 and up for the base: the common ones, then those of its kind
// (extended, virtual, forced price, price book, first that applies). Column
// 11 is left out when the discounts come from the discount base.
std::vector<EditColumn> EditColumnsOf(const ArticleBase& base);

// Columns painted in the locked colour in edit mode for the user's right.
std::vector<int> LockedColumnsOf(const ArticleBase& base);
inline constexpr quint32 LockedColumnColor = 16755370;

} // namespace articles
