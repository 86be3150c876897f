// Group databases (.GRP): groups of articles in a tree of families, created in
// the ordinary or the price-book layout, and the check made before one opens.
#pragma once

#include "database/DatabaseCreation.h"

#include <QString>

#include <optional>
#include <vector>

namespace dao {
class Database;
class Workspace;
} // namespace dao

namespace database {

// A group record and its composition rows as they are written.
struct NewGroupRecord {
    QString name;      // empty: text 5040
    QString reference; // empty: text 5041
    QString unit;
    double sellingPrice = 0;
    bool locked = false; // LockTheGroup
};

struct NewGroupRow {
    QString description;
    QString reference;
    QString family;
    QString supplier;
    QString userField;
    double quantity = 0;
    int directory = 0;
    QString file;
    QString flags;                // ArticleFutureUse
    double priceBookQuantity = 0; // ZizaZuvoQuantity, in a price-book base
};

// Writes a group and its rows in one transaction under a new key, one above
// the highest of the base (groups and family nodes), after removing the group
// `replaced` and its rows when given. The new key, or nothing when the
// writing failed and was rolled back.
std::optional<long> WriteGroup(const dao::Database& base, const NewGroupRecord& group,
                               const std::vector<NewGroupRow>& rows, std::optional<long> replaced = std::nullopt);

// Replaces the composition of group `groupIndex` by `rows`, numbered 1, 2, 3...
// in their order, in one transaction of `workspace` (which holds `base`):
// false, the old rows kept, when any write failed. `priceBook`: the base keeps
// the price-book quantity too.
bool ReplaceGroupRows(dao::Workspace& workspace, const dao::Database& base, long groupIndex,
                      const std::vector<NewGroupRow>& rows, bool priceBook);

// TreeGroupsTable, the families tree, with its two indexes; its name and text
// defaults come from the language table (texts 5040 and 5041).
TableSpec TreeGroupsTableSpec();

// Makes the tables of a group database in the new, empty `database`.
void BuildGroupDatabase(const dao::Database& database, bool priceBook);

// Creates the group database `fileName` in `folder` (which ends with its
// separator): Groups, TreeGroupsTable and ArticlesInGroup, and with priceBook
// the price-book quantity field and the ZizaZuvo table. Jet 3.x unless
// useJet3 is false. Returns true when it failed, after the error box (text
// 4121); what was made before the error stays in the file.
bool CreateGroupDatabase(const QString& folder, const QString& fileName, bool useJet3, bool priceBook);

// True when the group database opens read-only with a readable Groups table;
// otherwise shows why and returns false.
bool CheckGroupDatabase(const QString& path);

} // namespace database
