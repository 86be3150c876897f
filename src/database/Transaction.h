// All of a piece of work on the workspace's databases, or nothing of it.
#pragma once

#include "platform/dao/Dao.h"

namespace database {

// Runs `work` inside a transaction of the workspace, rolled back when it throws.
template <class Work> void InTransaction(dao::Workspace& workspace, Work&& work)
{
    workspace.BeginTrans();
    try {
        work();
        workspace.CommitTrans();
    } catch (...) {
        dao::ErrorNumberOf([&] { workspace.Rollback(); });
        throw;
    }
}

} // namespace database
