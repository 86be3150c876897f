// Rebinding the minute sheet with the user's position kept, the complete
// layout of it, and the unit values of one minute line.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace calc {

class MinuteSheetHost;

// Where the user stands on the minute sheet.
struct MinutePosition {
    int ActiveRow = 0;
    int ActiveCol = 0;
    int TopRow = 0;
    int LeftCol = 0;
    bool SelectLines = false; // a selection of whole lines
    int FirstRow = 0;
    int LastRow = 0;
};

// Lays the minute sheet out for `task` (or the first task key of its column 2)
// and puts the position back; the selection rows come back in order. Without
// any task, text 2554 and no layout.
void RebindMinuteRestoringPosition(MinuteSheetHost& window, MinutePosition& position, const QString& task);

// A complete layout of the minute sheet, columns included; the position is not kept.
void RebindMinuteSheet(MinuteSheetHost& window);

// The rates and coefficients a unit value reads, of one estimate.
struct UnitValueContext {
    int Slot = 0;
    bool PrecisionAsDisplayed = false;
    int PriceDecimals = 2; // GetNbDecRoundedPriceInMinutes
};

// "SellingPrice", "MaterialCost" or "WorkforceCost" of the line `line` stands on;
// any other name shows "ERROR" and gives 0.
double GetUnitValueOfMinuteLine(const dao::Recordset& line, const QString& name, const UnitValueContext& context);

// User columns 36..95 of the view of `slot` that carry a picker list.
int CountListBoxUserColumns(int slot);

} // namespace calc
