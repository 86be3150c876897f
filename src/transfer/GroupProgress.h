// What a group run shows while it works; the group window's panel answers.
#pragma once

#include <functional>

namespace transfer {

struct GroupRow;
struct TransferArticle;

// A text number shown alone while a step runs (the copies of the group's
// workbook and document, the document's tags).
using GroupStepShown = std::function<void(int text)>;

class GroupProgress {
public:
    virtual ~GroupProgress() = default;
    // Sub-group row `workRow` (of at most 5000 work rows) is about to be expanded.
    virtual void SubGroup(const GroupRow& row, int workRow) = 0;
    // The article of `row`, row `done + 1` of `count`, is about to be looked up.
    virtual void Row(const GroupRow& row, int done, int count) = 0;
    // The article the lookup found.
    virtual void Found(const TransferArticle& article) = 0;
    // The lookup met a problem (an article missing among them); `text` says
    // it as the row's status.
    virtual void Problem(int text) = 0;
    // A step after the rows: `text` alone.
    virtual void Step(int text) = 0;
};

} // namespace transfer
