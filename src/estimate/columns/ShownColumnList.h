// The shown-column list of the column definer: the future sheet's field
// columns and kind columns in order with their sheet letters, rebuilt from the
// work copies; reordering by drop; column formulas following moved letters.
#pragma once

#include "estimate/columns/DefinerWork.h"

#include <QString>

#include <map>
#include <vector>

namespace columns {

enum class ShownItemKind { Field, KindHeader, KindSubRow };

struct ShownItem {
    ShownItemKind Kind = ShownItemKind::Field;
    int Slot = -1;       // field columns
    int KindColumn = -1; // kind headers and sub-rows
    int SubColumn = -1;  // sub-rows
    qint16 KindCode = 0;
    QString Text;
    QString Letter; // empty for a kind header

    // What the item stands for, the same from one rebuild to the next.
    QString identity() const;
};

// Sub-columns of a kind: 4 for a supply kind, 3 for a labour kind.
int SubColumnsOfKind(qint16 code);
// Texts of a kind's header and of its sub-column k in the lists.
QString KindHeaderText(int estimateSlot, qint16 code);
QString KindSubRowText(qint16 code, int k);

// The fields of the available list: every slot below 95 not shown, except
// the ones never offered.
std::vector<int> AvailableFieldSlots(const ColumnSet& columns);

// Rebuilds the list from the work copies: compacts the positions, places the
// kind columns (writing back their locations) and gives every sheet column
// its letter, from D on. When a formula is set on a shown column, the letters
// of `previous` are followed into every column and group formula.
std::vector<ShownItem> FillShownColumnList(DefinerWork& work, int estimateSlot, const std::vector<ShownItem>& previous);

// Each position from the list: item k (1-based, kind lines counted) gives
// position k to its field column; every other slot is not shown.
void PositionsFromShownList(ColumnSet& columns, const std::vector<ShownItem>& items);

// Every whole-column reference L1:L65536 (or L1:L1048576, this sheet's last
// row; "$" marks kept) as L2, the cell of that column in the formula row.
QString CollapseWholeColumnReferences(const QString& formula);

// The formula with every whole-column reference L1:L65536 as L2, then every
// row-2 reference of a moved letter (old -> new) rewritten in one pass; empty
// optional text when no reference moved.
struct LetterRewrite {
    QString Formula;
    bool Changed = false;
};
LetterRewrite RewriteFormulaLetters(const QString& formula, const std::map<QString, QString>& moves);

// Drops item `dragged` on item `target` (-1: empty space, the end) of `items`.
// A column dropped on another stands just before it, on the item right below
// it the two swap, at the end after the last; a kind column dropped on a
// column stands just before it. False (a beep) when the drop changes nothing.
bool DropOnShownList(DefinerWork& work, const std::vector<ShownItem>& items, int dragged, int target);

} // namespace columns
