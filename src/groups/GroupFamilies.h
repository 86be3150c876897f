// The families tree of a group base: its families (TreeGroupsTable) and its
// groups in reference order, each under the nearest family whose code begins
// its reference; groups never hold children, and a family comes before a
// group of the same reference.
#pragma once

#include "articles/FamiliesTree.h"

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

} // namespace groups
