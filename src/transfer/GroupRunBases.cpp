#include "transfer/GroupRunBases.h"

#include "startup/Globals.h"

namespace transfer {

GroupRunBases::~GroupRunBases()
{
    articles_.source.closeAll();
    for (auto& [path, base] : groupBases_)
        dao::ErrorNumberOf([&] { base.Close(); });
}

const dao::Database& GroupRunBases::GroupBase(const QString& path)
{
    const auto known = groupBases_.find(path);
    if (known != groupBases_.end())
        return known->second;
    dao::Database base = startup::G().TheWorkspace.OpenDatabase(path, false, true);
    return groupBases_.emplace(path, std::move(base)).first->second;
}

} // namespace transfer
