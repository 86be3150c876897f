// A group base (.GRP) as its window uses it: opening shared or exclusive, the
// groups in name or reference order, the wildcard filter, new, duplicated and
// deleted groups, the families, the widening of old compositions and the
// compaction with a dated copy.
#pragma once

#include "platform/dao/Dao.h"

#include <QByteArrayView>
#include <QString>

#include <string>
#include <vector>

namespace groups {

// List orders (ListOrder): the third shows the families tree.
enum ListOrder : int { NameOrder = 0, ReferenceOrder = 1, TreeOrder = 2 };

// The list holds at most this many groups; the others stay in the base.
inline constexpr int MaxListedGroups = 10000;
// New groups are numbered above this; the first one of an empty base gets FirstGroupIndex.
inline constexpr int LowestGroupIndex = 1000;
inline constexpr int FirstGroupIndex = 1001;
// Composition texts narrower than this are widened when the base opens.
inline constexpr int WideDescriptionSize = 250;

struct GroupRecord {
    QString name;
    QString reference;
    QString unit;
    double price = 0;
    int index = 0; // MasterGroupIndex
    bool locked = false;
};

// Group keys in order, kept as UTF-8 end to end: only the keys a filter reaches turn into text.
class GroupKeys {
public:
    void append(QByteArrayView utf8);
    int count() const { return int(ends_.size()); }
    bool isEmpty() const { return ends_.empty(); }
    QString at(int index) const;

private:
    std::string utf8_;
    std::vector<std::size_t> ends_; // where each key ends in utf8_
};

struct Family {
    QString code;
    QString name;
};

// Opens the base: shared and read-only, or exclusively for writing.
dao::Database OpenGroupBase(dao::Workspace& workspace, const QString& path, bool forWrite);

// The groups in `order` (reference order for the tree), at most `limit`.
std::vector<GroupRecord> ReadGroups(const dao::Database& base, int order, int limit = MaxListedGroups);
// Whether the group's name, reference or unit holds a double quote (the list's look-ups
// put these values between double quotes).
bool HasDoubleQuote(const GroupRecord& group);
// Turns every double quote of the groups' names, references and units into an apostrophe,
// each field saved by itself; a field that cannot be saved keeps its value.
void ReplaceDoubleQuotes(const dao::Database& base);
// The keys (names in name order, references otherwise) of the groups whose key
// matches the wildcard `pattern`, in that order.
GroupKeys MatchingGroupKeys(const dao::Database& base, int order, const QString& pattern);
bool HasFamiliesTable(const dao::Database& base);

// The number a new group takes: one more than the largest, at least
// LowestGroupIndex; FirstGroupIndex in an empty base.
int NextGroupIndex(const dao::Database& base);
// Adds a group named `name` with the next number, in one transaction; with a
// source number, the new group takes every composition row of that group.
// Returns the new number.
int AddGroup(dao::Workspace& workspace, const dao::Database& base, const QString& name, int sourceIndex = 0);
// Deletes the group `index` and its composition rows, in one transaction.
void DeleteGroup(dao::Workspace& workspace, const dao::Database& base, int index);

std::vector<Family> ReadFamilies(const dao::Database& base);
// Replaces the families of the base by `families`, in one transaction.
void SaveFamilies(dao::Workspace& workspace, const dao::Database& base, const std::vector<Family>& families);
// Creates the families table of an older base.
void AddFamiliesTable(const dao::Database& base);

// The width of the composition's description field (0 when unreadable).
int CompositionDescriptionSize(const dao::Database& base);
// Copies the base to `backupPath`, then widens the composition's description
// (255) and reference (50) fields in one transaction. The base must be closed.
void WidenComposition(const QString& path, const QString& backupPath);

// The older layouts of the group table, in the order they are looked for: no index on the
// references, fewer than 5 fields (no unit nor price), fewer than 6 (no calculation).
enum class GroupsLayout { Current, NoReferenceIndex, NoUnit, NoCalculation };
GroupsLayout GroupsLayoutOf(const dao::Database& base);
// Rebuilds the base at `path` (closed) in the current layout: a new base at `rebuiltPath`
// takes its groups (the fields the old layout has) and composition rows in one transaction,
// then the two files swap names, the old base staying at `rebuiltPath`. A failure leaves the
// base as it was.
void RebuildGroupsLayout(const QString& path, const QString& rebuiltPath, GroupsLayout layout);

} // namespace groups
