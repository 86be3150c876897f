// The families tree of a group base: its families (TreeGroupsTable) and its
// groups in reference order, each under the nearest family whose code begins
// its reference; groups never hold children, and a family comes before a
// group of the same reference.
#pragma once

#include "articles/FamiliesTree.h"

#include <vector>

namespace dao {
class Database;
}

namespace groups {

articles::FamiliesTree BuildGroupFamiliesTree(const dao::Database& base);

// "[reference] Name" split into its reference and name (trimmed); the
// reference is empty when the text has no bracketed code.
struct NodeKeys {
    QString reference;
    QString name;
};
NodeKeys SplitNodeText(const QString& text);

// The node a request for a group lands on among the tree's nodes, in tree
// order: by reference (a group of that reference, else the first node sorting
// after it, not found), else by name; then every group by name and again by
// reference. Compared upper-cased and trimmed; a text without "[...]" counts
// whole as both keys. With nothing found nor passed, the node of key
// "A00001", not found; -1 for an empty request or tree.
struct TreeRequestMatch {
    int node = -1;
    bool found = false;
};
TreeRequestMatch MatchTreeRequest(const std::vector<articles::FamilyNode>& nodes, const QString& name,
                                  const QString& reference);

} // namespace groups
