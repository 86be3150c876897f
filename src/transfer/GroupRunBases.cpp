/*
 * Keeps opened group bases by path, so that a later request for the same path gets the same
 * handle; its destructor closes those it opened itself and leaves adopted ones open.
 */
#include "transfer/GroupRunBases.h"

#include "startup/Globals.h"

namespace transfer {

GroupRunBases::~GroupRunBases()
{
    articles_.source.closeAll();
    for (auto& [path, base] : groupBases_)
        if (!adopted_.contains(path))
            dao::ErrorNumberOf([&] { base.Close(); });
}

void GroupRunBases::AdoptGroupBase(const QString& path, const dao::Database& base, dao::Workspace& workspace)
{
    groupBases_.insert_or_assign(path, base);
    adopted_[path] = &workspace;
}

dao::Workspace* GroupRunBases::AdoptedWorkspace(const QString& path) const
{
    const auto found = adopted_.find(path);
    return found == adopted_.end() ? nullptr : found->second;
}

const dao::Database& GroupRunBases::GroupBase(const QString& path)
{
    const auto known = groupBases_.find(path);
    if (known != groupBases_.end())
        return known->second;
    dao::Database base = startup::G().TheWorkspace.OpenDatabase(path, false, true);
    // A std::map keeps its elements in place, so the reference returned stays valid while other
    // paths are added.
    return groupBases_.emplace(path, std::move(base)).first->second;
}

} // namespace transfer
