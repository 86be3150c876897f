// The families tree of an article window: codes with their labels, from the
// base's TreeTable or, for a supplier base whose discount codes live in the
// discount base, from the supplier's discount families; each code under the
// nearest earlier code that begins it.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <vector>

namespace articles {

struct FamilyNode {
    QString key;     // "A00001", numbered in the order of creation
    QString text;    // "[code] Label"
    int parent = -1; // index of the parent node, -1 for a root
    bool leaf = false;
};

struct FamiliesTree {
    std::vector<FamilyNode> nodes;
    // Which article field the codes refer to (TheTreeField): 0 Reference,
    // 1 Familly, 2 Supplier, 9 SupplyKind, other UserDefinedField.
    int treeField = 2;
};

// Places nodes in order of their codes: each under the nearest earlier node
// whose code begins its own (compared ignoring case). A leaf (a group of a
// group base) never holds children.
class FamilyNodePlacer {
public:
    explicit FamilyNodePlacer(FamiliesTree& tree) : tree_(tree) {}
    void add(const QString& code, const QString& label, bool leaf = false);

private:
    FamiliesTree& tree_;
    std::vector<std::pair<int, QString>> ancestors_; // node index and code, from the root down
};

// Above this count of labelled families of one maker, only the families with
// a second label become nodes.
inline constexpr int DiscountFamiliesShownInFull = 500;

// From TreeTable (index TreeIndex) of the base; records that cannot be read are skipped.
FamiliesTree BuildTreeFromTable(const dao::Recordset& treeRecordset);
// From the discount families of maker `codeFab` in table remises (index MainIndex).
FamiliesTree BuildTreeFromDiscounts(const dao::Recordset& discountRecordset, const QString& codeFab);

} // namespace articles
