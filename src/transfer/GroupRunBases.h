// The bases a run of the group expansion keeps open: every group base a
// group or sub-group was read from, and the article base the last row was
// found in with its discount base. A command that expands many groups (the
// marked groups inserted, a base checked) hands one holder to each expansion,
// so that no base is reopened per group; everything closes with the holder.
// Nothing is written through them.
#pragma once

#include "transfer/VirtualSource.h"

#include <QString>

#include <map>

namespace transfer {

// The article base a group row was last looked up in, as the finder left it.
struct OpenArticleBase {
    VirtualSourceRun source;
    QString named; // the folder and file name a row gave for the base open
    bool usable = false;
    bool empty = false;
    bool byReference = false; // its articles are found by reference alone
    bool locked = false;
    int discountProblem = 0; // text of a discount problem, 0 when none
};

class GroupRunBases {
public:
    GroupRunBases() = default;
    ~GroupRunBases();
    GroupRunBases(const GroupRunBases&) = delete;
    GroupRunBases& operator=(const GroupRunBases&) = delete;

    // The group base at `path`, opened read-only at its first use; throws
    // dao::Error when it cannot be opened (and is then tried again next time).
    const dao::Database& GroupBase(const QString& path);
    // A group base its window already holds open (in edit mode, exclusively):
    // read and written through that window's base and workspace, never closed here.
    void AdoptGroupBase(const QString& path, const dao::Database& base, dao::Workspace& workspace);
    // The adopted workspace of the base at `path`; null when the base was not adopted.
    dao::Workspace* AdoptedWorkspace(const QString& path) const;
    OpenArticleBase& Articles() { return articles_; }

private:
    std::map<QString, dao::Database> groupBases_;
    std::map<QString, dao::Workspace*> adopted_;
    OpenArticleBase articles_;
};

} // namespace transfer
