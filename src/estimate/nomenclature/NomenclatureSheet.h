// The nomenclature sheet: sheet 2 of the estimate window while view N shows
// the bill of materials, one row per minute line, and the view state that its
// build and its services share.
#pragma once

#include "estimate/minute/MinuteColumnLayout.h"

#include <QString>

#include <array>

namespace sheet {
class Sheet;
}

namespace nomview {

// A line row holds its minute line's task key in column 2 and line number in
// column 3, both hidden; a field of column position p shows in column p + 3.
inline constexpr int TaskKeyColumn = 2;
inline constexpr int LineNumberColumn = 3;
inline constexpr int FirstFieldColumn = 4;
// Outside the view's columns: the average coefficients of the total rows.
inline constexpr int AverageCoefficientColumn = 200;

// The captions of the article total and grand total rows.
inline constexpr int ArticleTotalText = 6124;
inline constexpr int GrandTotalText = 6327;
// The minute fields a total row sums over its lines.
inline constexpr std::array<int, 6> SummedFields{minute::SlotQuantity,  minute::SlotTotalSupply,
                                                 minute::SlotTotalTime, minute::SlotTotalAmountForTime,
                                                 minute::SlotTotalCost, minute::SlotLineSellingPrice};

// The minute line a row stands for.
struct RowLine {
    QString taskKey;
    int lineNumber = 0;
    bool valid() const { return !taskKey.isEmpty() && lineNumber != 0; }
};

// The line of `row`; invalid for title, total, heading and blank rows.
RowLine LineOfRow(const sheet::Sheet& sheet, int row);

// Whether the carry-back tool takes the values of `row`: a line row, outside line mode.
bool CarriesBack(const sheet::Sheet& sheet, int row, bool lineMode);

// What a build leaves for the view's other services.
struct ViewState {
    bool TheNomInPaging = false;               // a build runs
    bool ExitPaging = false;                   // a running build stops at its next check point
    bool TotalAreShownInNomenclatures = false; // the rows were written in totals mode
    int TheSavedLastColInNOM = 0;              // the last column of the cached view
};

} // namespace nomview
