// The rows of a group window's list: the groups in the list's order, the rows
// a filter hides, and the marks with their quantities for a multiple
// insertion. The window shows it; it holds no widget.
#pragma once

#include "groups/GroupBase.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace groups {

// Marking numbers start here and grow while the window lives.
inline constexpr int FirstMarkNumber = 1000;
// A typed quantity holds at most this many characters.
inline constexpr int QuantityWidth = 10;

struct GroupRow {
    GroupRecord group;
    QString quantity; // empty: not marked
    int markNumber = 0;
    bool hidden = false;
    QStringList parameters; // the parameter lines of a frame import
};

class GroupList {
public:
    void setGroups(const std::vector<GroupRecord>& groups, int order);
    int order() const { return order_; }
    int count() const { return int(rows_.size()); }
    const GroupRow& row(int index) const { return rows_.at(std::size_t(index)); }
    // The row of this name and reference (ignoring case and blanks), -1 when none.
    int find(const QString& name, const QString& reference) const;
    int findIndex(int groupIndex) const;
    // The row a caller's request for a group lands on. With a reference: the
    // first row of that reference (and of that name when one is given), else
    // of that reference alone; without one, the first row of that name. In
    // the order of the key searched, the first row past the wanted key stops
    // the search: that row is taken, not exact. Row -1 when nothing is taken.
    struct RequestMatch {
        int row = -1;
        bool exact = false;
    };
    RequestMatch matchRequest(const QString& name, const QString& reference) const;
    // The visible row a search for `text` lands on: the first whose key is at
    // or after it, row 0 for an empty text, the last row past the last key.
    int searchRow(const QString& text) const;

    // Hides the rows whose key is not among `keys` (in the list's order);
    // returns the count of keys.
    int filter(const GroupKeys& keys);
    void clearFilter();
    int firstVisibleRow() const;

    // Marks.
    void toggleMark(int index);
    // A digit or the decimal separator typed with Ctrl on row `index`: added
    // to the quantity when that row was typed last, else replacing it.
    void typeQuantity(int index, QChar key, const QString& decimalSeparator);
    void clearQuantity(int index);
    // The quantity as it stands (a trailing decimal separator taken off).
    void setQuantity(int index, const QString& quantity);
    // Backspace on row `index`: its quantity's last character goes; an empty
    // quantity unmarks the row.
    void backspaceQuantity(int index);
    // A new row is selected: the next typed digit starts a new quantity.
    void endQuantityTyping() { quantityTypingRow_ = -1; }
    // A list edit written to the base.
    void setGroup(int index, const GroupRecord& group) { rows_.at(std::size_t(index)).group = group; }
    // A row marked by a frame import with its quantity and parameters.
    void markImported(int index, const QString& quantity, const QStringList& parameters);
    void clearMarks();
    int markedCount() const;
    // Marked rows, the last marked first.
    std::vector<int> markedRowsLatestFirst() const;

private:
    void mark(int index);

    std::vector<GroupRow> rows_;
    int order_ = NameOrder;
    int nextMarkNumber_ = FirstMarkNumber;
    int quantityTypingRow_ = -1;
};

} // namespace groups
