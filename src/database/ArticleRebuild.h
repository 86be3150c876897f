// An article base of an older layout (without the attachment fields) rebuilt
// into the current plain layout: the articles copied into a new file that then
// takes the base's name.
#pragma once

#include <QString>

#include <functional>

namespace database {

struct RebuildOutcome {
    enum class Failure { None, TempInUse, Create, Copy, Swap };
    Failure failed = Failure::None;
    QString tempPath;
    int errorNumber = 0;
    QString description;
};

// `progress` gets the articles copied and their count now and then. A failure
// before the swap leaves the base untouched.
RebuildOutcome RebuildArticleBaseFile(const QString& path, const std::function<void(int copied, int total)>& progress);

// Whether the base's Articles lacks a field of the current layout's attachments.
bool HasOlderArticleLayout(const QString& path);

} // namespace database
