// The group check: each group of a base test-expanded, its rows looked up in
// their article bases, every problem written to the log UDTERROR.TMP of the
// temporary folder, which is then opened; nothing goes into an estimate.
#pragma once

#include "transfer/GroupExpansion.h"

#include <functional>
#include <vector>

namespace transfer {

inline constexpr char CheckLogName[] = "UDTERROR.TMP";

struct GroupCheckRequest {
    QString basePath;
    int directory = 1;
    std::vector<long> groups; // the groups to check, in list order
    GroupExpansionOptions options;
    std::function<bool()> stopRequested;             // read before each group; may be empty
    std::function<void(std::size_t index)> starting; // told before group `index` of `groups`; may be empty
    // In edit mode: rows found by reference take their articles' texts, saved in the base.
    bool correctRows = false;
    // The group window's own open base and workspace, when it holds the base.
    const dao::Database* openBase = nullptr;
    dao::Workspace* openWorkspace = nullptr;
};

struct GroupCheckReport {
    bool problems = false; // the log holds problem lines
    bool stopped = false;  // a check of several groups ended before its last
    int checked = 0;
    QString logPath;
};

// CheckGroupsForErrors: writes the log, then opens it with the desktop's
// opener when it holds problems, else says all is well.
GroupCheckReport CheckGroupsForErrors(const GroupCheckRequest& request);

} // namespace transfer
