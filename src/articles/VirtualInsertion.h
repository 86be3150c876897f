// Articles dropped on a virtual base: each record of the transfer file
// replaces the virtual record standing for the same article (found by its
// keys through bound parameters, whatever the window shows), keeping what the
// base's keep mode says and the node of its families tree, or is added.
#pragma once

#include "articles/ArticleBase.h"
#include "articles/SortKeys.h"
#include "transfer/TransferFile.h"

#include <QDate>

#include <vector>

namespace articles {

// Where the dropped articles come from: a virtual base keeps each article's
// own base (line 17 of its record); any other base names itself.
struct DroppedArticlesSource {
    bool virtualBase = false;
    int directory = 0;
    QString baseFileName;
};

// What a virtual record keeps as its own when it is replaced (the keep mode's bits).
inline constexpr int KeepsKindsAndTime = 1;
inline constexpr int KeepsForcedPrice = 2;

// Writes the records into the virtual base in one transaction: all or none.
// `treeField` is the field of the base's families tree (-1 without a tree).
// Returns the keys of the last record. Throws dao::Error.
ArticleKeys InsertIntoVirtualBase(const ArticleBase& target, int keepMode, int treeField,
                                  const std::vector<transfer::TransferArticle>& records,
                                  const DroppedArticlesSource& source, const QDate& today);

} // namespace articles
