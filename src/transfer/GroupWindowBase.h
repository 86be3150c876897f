// What the look-ups ask of an open group window; the group window derives
// from it, so that this folder never includes the window's header.
#pragma once

#include "transfer/ArticleWindowBase.h"

#include <QString>

namespace transfer {

// DialogParam10 asking a group window to show, after its search, the minute
// line's workbook written to RetrievedGroupWorkbookFile() instead of the
// group's own.
inline constexpr char RetrieveTheGroupRequest[] = "RETRIEVETHEGROUP";
// TempFolder + "ChkGroup.vts".
QString RetrievedGroupWorkbookFile();

class GroupWindowBase : public DatabaseWindowBase {
public:
    // A "FILTER:R:" or "FILTER:L:" request in DialogParam9 filters the list;
    // otherwise the group of that name and reference is found and shown and,
    // with `importTheGroupIfMatch`, takes the place of the current minute line
    // (the flag comes back false when only a near group was found). Without
    // `keepMeOpen` the window closes after that insertion. With
    // RetrieveTheGroupRequest in DialogParam10 the group found shows the
    // workbook of RetrievedGroupWorkbookFile(), which is then deleted.
    virtual void MatchTheGroup(const QString& theDescroToFind, const QString& theReferenceToFind,
                               bool& importTheGroupIfMatch, bool keepMeOpen) = 0;
    // The window runs its opening now instead of waiting for its timer.
    virtual void Timer4_Timer() = 0;
    virtual void CloseGroupWindow() = 0;
    // The window holds its base for editing: it serves no request.
    virtual bool InEditMode() const = 0;
    virtual int WindowSlot() const = 0;
};

} // namespace transfer
