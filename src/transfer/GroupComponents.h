// Articles dragged from an article window into a group's composition: each
// becomes a component row that keeps the article's keys, its source base and
// the quantity (prices are looked up when the group is inserted into an
// estimate).
#pragma once

#include "transfer/TransferFile.h"

#include <QString>

#include <vector>

namespace transfer {

class ArticleWindowBase;

// The base file name a component keeps: a four-character bracketed stamp
// becomes "~WEB", so that the row names the supplier base whatever its issue.
QString GroupComponentBaseName(const QString& fileName);

struct GroupComponent {
    double quantity = 0;
    QString description, reference, family, supplier, userField;
    int directory = 0;
    QString baseFile;
};

// The components of the transfer file's records. `ownDirectory` and `ownBase`
// name the window's base; a virtual base's records name their source
// instead ("NN - Base.trb"). Quantities are 0 in a group with a calculation
// workbook. Records without keys and base are left out.
std::vector<GroupComponent> GroupComponentsOf(const std::vector<TransferArticle>& records, bool fromVirtualBase,
                                              int ownDirectory, const QString& ownBase, bool groupHasWorkbook);

// Inserts the components after composition row `afterRow` (0: first) of group
// `groupIndex` (MasterGroupIndex) of the group base at `groupBasePath`, the rows
// below moving down, in one transaction. `priceBook`: the group base keeps the
// quantity in ZizaZuvoQuantity too. False, the base unchanged, on failure.
bool InsertComponentsInGroup(const QString& groupBasePath, int groupIndex, int afterRow,
                             const std::vector<GroupComponent>& components, bool priceBook);

// The articles picked in the window (its selection, written to the transfer
// file and read back) as components; none when nothing was picked.
std::vector<GroupComponent> PickedGroupComponents(ArticleWindowBase& window, bool groupHasWorkbook);

// InsertArticleInGroup: the window's selection written to the transfer file
// (file only), read back and inserted into the group. False when nothing was
// inserted.
bool InsertArticleInGroup(ArticleWindowBase& window, const QString& groupBasePath, int groupIndex, int afterRow,
                          bool groupHasWorkbook, bool priceBookGroupBase);

} // namespace transfer
