// What the environment workbook needs of its estimate window.
#pragma once

#include "platform/dao/Dao.h"

#include <cstddef>

namespace sheet {
class Workbook;
}
namespace startup {
class EstimateWindowBase;
struct EstimateSlotArrays;
} // namespace startup
namespace estimatefile {
struct EstimateOptions;
}

namespace environment {

class EnvironmentWindow {
public:
    virtual ~EnvironmentWindow() = default;

    // Slot, view letter, flags, SetNeedToSave and WriteRecalcInAllWPRRecords.
    virtual startup::EstimateWindowBase& Base() = 0;
    // The option words, PVMode, MasterMoney, EnvironIsLocked and the lock string.
    virtual estimatefile::EstimateOptions& EnvironOptions() = 0;
    // The open estimate database and the workspace of its transactions.
    virtual dao::Database EstimateDatabase() = 0;
    virtual dao::Workspace& EstimateWorkspace() = 0;
    // F1Book1(1).
    virtual sheet::Workbook& EnvironWorkbook() = 0;
    // The working file must be stored at the next save; it holds the present workbook.
    virtual bool& RecordEnvironSheetFlag() = 0;
    virtual bool& UnloadIsOverFlag() = 0;
    // The summary pages are out of date: the refresh notice in view E.
    virtual void NeedAnEnvironRefresh(bool /*setMe*/) {}
    // Whether the environment workbook is on screen (view E).
    virtual bool EnvironWorkbookShown() { return false; }
    // F1Book1(0), whose bill (sheet 2) labels its totals with the master currency; none without one.
    virtual sheet::Workbook* BillWorkbook() { return nullptr; }
    // The per-estimate arrays holding the window's slot (the program's registry).
    virtual startup::EstimateSlotArrays& SlotArrays();
    std::size_t Slot();
};

// The minute view's kind, currency and rate lists after a change of the tables:
// the names before the change (labour rates when `hours`), then the rebuilds.
// A window without a minute view has nothing to rebuild.
class MinuteKindLists {
public:
    virtual ~MinuteKindLists() = default;
    virtual void RememberKindDescriptions(bool /*hours*/) {}
    virtual void CheckForBindCols() {}
    virtual void CheckForBindColsInCur() {}
    virtual void CheckForBindColsInHours() {}
};

// The minute view's lists of `window`'s estimate window.
MinuteKindLists& MinuteKindListsOf(EnvironmentWindow& window);

} // namespace environment
