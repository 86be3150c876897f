// What the look-ups ask of an open group window; the group window derives
// from it, so that this folder never includes the window's header.
#pragma once

#include "transfer/ArticleWindowBase.h"

namespace transfer {

class GroupWindowBase : public DatabaseWindowBase {
public:
    // A "FILTER:R:" or "FILTER:L:" request in DialogParam9 filters the list;
    // otherwise the group of that name and reference is found and shown and,
    // with `importTheGroupIfMatch`, takes the place of the current minute line
    // (the flag comes back false when only a near group was found). Without
    // `keepMeOpen` the window closes after that insertion.
    virtual void MatchTheGroup(const QString& theDescroToFind, const QString& theReferenceToFind,
                               bool& importTheGroupIfMatch, bool keepMeOpen) = 0;
    // The window runs its opening now instead of waiting for its timer.
    virtual void Timer4_Timer() = 0;
    virtual void CloseGroupWindow() = 0;
    virtual int WindowSlot() const = 0;
};

} // namespace transfer
