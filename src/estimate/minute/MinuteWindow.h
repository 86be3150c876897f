// What the minute sheet build and the minute commands need of the estimate window.
#pragma once

#include "estimate/minute/MinuteRowProtection.h"
#include "platform/dao/Dao.h"

#include <QString>

namespace sheet {
class Workbook;
}

namespace minute {

struct MinuteSheetState;

// The estimate's settings that the minute sheet shows (from its options).
struct MinuteDisplaySettings {
    QString ViewLetter; // "M", "H" or "N"
    qint16 SharedRoundedMinute = 0;
    qint16 EnvirWord = 0;
    qint16 SecondEnvirWord = 0;
    qint16 ThirdEnvirWord = 0;
    qint16 GlobalInterligne = 0;
    qint16 RoundedQtyInMinute = 0;
    bool ThisEstimateIsASituation = false;
    bool MinuteEnterMovesDown = false;
    bool TheRowsAreShownGrouped = false; // groups of lines are shown folded under their head
    bool NomRowMode = false;             // the nomenclature shows each line's own quantity
    qint16 SurlinedPVLines = 0;          // 1..6: lines with a selling price painted in that mark's colour
    QString MasterMoney;
    QString SharingUser; // the user the estimate is shared by, upper case; empty when not shared
    RowProtectionSettings Protection;
};

class MinuteWindow {
public:
    virtual ~MinuteWindow() = default;
    virtual int MinuteSlot() const = 0;
    // The minute workbook, the task workbook (sheet 1 tasks, sheet 2 bordereau)
    // and the environment workbook.
    virtual sheet::Workbook& MinuteBook() = 0;
    virtual sheet::Workbook& TaskBook() = 0;
    virtual sheet::Workbook& EnvironWorkbook() = 0;
    virtual dao::Database MinuteDatabase() = 0;
    virtual MinuteSheetState& MinuteState() = 0;
    virtual MinuteDisplaySettings MinuteSettings() const = 0;
    // Task tree nodes by screen position.
    virtual bool TaskNodeExists(int position) const = 0;
    virtual bool TaskNodeHasChildren(int position) const = 0;
    // Height of the window, in twips: the build fills about three of them.
    virtual int MinuteWindowHeight() const = 0;
    // The two tools of the task totals in the minute.
    virtual void EnableMinuteTaskTools(bool enabled) = 0;
    // True while the window switches views (messages are then kept back).
    virtual bool SwitchingViews() const = 0;
};

} // namespace minute
