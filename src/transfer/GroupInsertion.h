// Groups of a group base put into the minute of the receiving estimate: the
// current group with quantity 1, or the marked groups, each with its typed
// quantity, the last marked first, in one run with one recalculation. The
// group window's insert tools and its drop hand-over (InsertFromMinute) call
// this.
#pragma once

#include "transfer/GroupExpansion.h"

#include <optional>
#include <vector>

namespace transfer {

// A marked group: its key and the quantity typed for it.
struct MarkedGroup {
    long groupKey = 0;
    QString quantity;
    QString name;           // shown when its quantity is no number
    QStringList parameters; // the lines of a frame import for a calculation group
};

struct GroupInsertRequest {
    QString basePath;
    int directory = 1;
    long currentGroup = 0;           // inserted when nothing is marked
    std::vector<MarkedGroup> marked; // in marking order
    bool replaceLine = false;        // the first group expanded takes the current minute line's place
    GroupExpansionOptions options;
    GroupProgress* progress = nullptr;
};

struct GroupInsertOutcome {
    bool failed = false;  // a group was not found, or an expansion failed or was cancelled
    bool refused = false; // nothing started: a quantity is no number, or a run is already going
    int badQuantity = -1; // the marked group whose quantity is no number
    int inserted = 0;     // groups that went in
};

// InsertGroupsIntoMinute. In view A or B the last group's name and reference
// are left in DialogParam10 and DialogParam9 for the receiving task.
GroupInsertOutcome InsertGroupsIntoMinute(const GroupInsertRequest& request, GroupInsertTarget& target);

// The group of the base whose reference is `reference` (and whose name is
// `name` when both are given; by the name alone without a reference),
// compared case-blind; the first in name (or reference) order.
std::optional<long> MatchTheGroup(const QString& basePath, const QString& name, const QString& reference);

// The group matching a minute line's reference (or label) takes the current
// line's place with the quantity handed over in DialogValue11; text 3487
// when none matches.
GroupInsertOutcome ReplaceLineByMatchingGroup(const QString& basePath, int directory, const QString& name,
                                              const QString& reference, GroupInsertTarget& target);

// DeleteWordTemplateCopies: leftover TRMsWord*.dot copies of the temporary folder.
void DeleteWordTemplateCopies();

} // namespace transfer
