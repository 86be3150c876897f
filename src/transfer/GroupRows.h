// The rows of a stored group as the expansion walks them, and the nesting of
// sub-groups (rows naming a group of a .GRP base) into them.
#pragma once

#include "platform/sheet/Value.h"

#include <QString>

#include <optional>
#include <vector>

namespace transfer {

class GroupRunBases;

// One composition row of the expansion.
struct GroupRow {
    enum class Labour { FromArticle, Own, None };
    double quantity = 0; // per unit of the group being inserted
    bool textRow = false;
    QString description;
    QString reference;
    QString family;
    QString supplier;
    QString userField;
    int directory = 0;
    QString file;
    Labour labour = Labour::FromArticle;
    double ownTime = 0;
    int ownKind = 0;
    int level = 1;
    double perUnit = 0;        // quantity per unit of its enclosing group
    bool heading = false;      // the heading line of a sub-group
    QString headingUnit;       // its group's unit
    std::vector<QString> path; // the groups it lies in, outermost first
    int storedOrder = 0;       // ArticleOrder of a row of the inserted group itself (0: a nested one)
    // A virtual row of a calculation group: the shown texts of its columns 24 to 70.
    std::vector<QString> virtualCells;
    // A sub-group row of a calculation group: the column (30..256) of the
    // sub-group's calculation sheet that receives rows 1 to 500 of a column of
    // the enclosing group's calculation sheet (none: 0).
    int handOverColumn = 0;
    QString handOverCode; // the letters of the column handed over
    std::vector<sheet::Value> handOver;
};

// The labour option of a row from its ArticleFutureUse text: its letter, the
// own time over 16 characters, "T" and the own kind. Empty or "|" texts take
// the article's labour.
void ReadRowFlags(const QString& flags, GroupRow& row);

// A group of a group base: its record and its rows in their order.
struct StoredGroup {
    QString name;
    QString reference;
    QString unit;
    double sellingPrice = 0;
    bool calculation = false; // it keeps a calculation workbook
    QString identity;         // base and key: how a group is known on the nesting path
    long key = 0;             // MasterGroupIndex
    std::vector<GroupRow> rows;
};

// The group of MasterGroupIndex `key` in the base at `path`, opened read-only
// through the run's `bases`; nothing when the base or the group cannot be read.
std::optional<StoredGroup> ReadStoredGroup(GroupRunBases& bases, const QString& path, long key);

struct SubGroupOptions {
    bool headings = true; // a sub-group keeps a heading line
    bool structureShown = false;
    bool testOnly = false;
    GroupProgress* progress = nullptr; // told of each sub-group expanded
};

struct SubGroupFailure {
    enum Kind { None, InsideItself, TooManyRows, Other };
    Kind kind = None;
    QString text; // the failure's text (Other)
};

inline constexpr int GroupWorkRowLimit = 5000;
// The end of a row's file name that makes it a sub-group row.
inline constexpr char SubGroupFileTag[] = ".GRP";
// The file name of a virtual row of a calculation group.
inline constexpr char VirtualRowFile[] = "VIRTUALROW";

// Replaces every sub-group row (file ending ".GRP", quantity not 0, any in
// test mode) by its group's rows, quantities multiplied, level raised by one;
// the rows put in are examined in turn, so nesting has no depth limit. A group
// met again on its own path, or more than GroupWorkRowLimit rows, stop it.
// The sub-groups' bases are read through the run's `bases`.
SubGroupFailure ExpandSubGroups(std::vector<GroupRow>& rows, const SubGroupOptions& options, GroupRunBases& bases);

struct GroupRowCorrection;
// The corrected texts written into the rows of group `key` of the base at
// `path`, in one transaction; false, the base unchanged, on failure.
bool SaveRowCorrections(const QString& path, long key, const std::vector<GroupRowCorrection>& corrections,
                        GroupRunBases* bases = nullptr);

} // namespace transfer
