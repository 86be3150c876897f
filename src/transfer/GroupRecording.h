// Minute lines recorded as a group of a group base: the lines' keys and the
// article base each came from become the group's rows, under the name chosen
// in the new-group dialog, while a lock file beside the base keeps other
// writers out.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;

namespace transfer {

// A selected minute line as the recording reads it.
struct MinuteLineForGroup {
    QString description;
    QString reference;
    QString family;
    QString supplier;
    QString userField;
    double quantity = 0;
    QString source; // DatabaseSource: "NN - Base.trb"
    QVariant level; // the group-structure field, invalid when the estimate has none
};

// The first non-empty description, reference and unit of the lines.
struct GroupDefaults {
    QString name;
    QString reference;
    QString unit;
};

// The line pre-check: false when the user stops it or no line has a key.
bool PrecheckLinesForGroup(const std::vector<MinuteLineForGroup>& lines);

// The hold of a group base's lock file (the base's path with ".LCK"): taken
// by the first writer, who then writes its name into it; another writer is
// told who holds it.
class GroupBaseLock {
public:
    GroupBaseLock();
    ~GroupBaseLock();
    GroupBaseLock(const GroupBaseLock&) = delete;
    GroupBaseLock& operator=(const GroupBaseLock&) = delete;
    // False after telling the user who holds it, or when it cannot be made.
    bool Take(const QString& basePath);

private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
};

struct GroupRecordingRequest {
    QString basePath;
    int directory = 1;
    std::vector<MinuteLineForGroup> lines;
    GroupDefaults defaults;
    bool structureShown = false;
    std::vector<int> levels; // the group levels found in the lines
    int firstLevel = 0;
    // Shows the new-group dialog modally.
    std::function<void(QDialog&)> runModal;
};

// The group written (its key), or nothing when the user cancelled or the
// base refused; every failure is told.
std::optional<long> RecordLinesAsGroup(const GroupRecordingRequest& request);

} // namespace transfer
