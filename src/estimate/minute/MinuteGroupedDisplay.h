// Grouped display of the minute: a group head line ("F" in position 3 of its
// FreeField) shown with the figures of its grouped lines ("G"), which are folded
// away. The head's sums are written into the sheet only, never into the lines.
#pragma once

#include <QString>

namespace sheet {
class Sheet;
}

namespace minute {

struct ColumnMap;

struct GroupedDisplaySettings {
    int Slot = 0;        // the estimate slot of the view's column definitions
    int LastColumn = 0;  // the last laid-out column
    int PriceDigits = 2; // GetNbDecRoundedPriceInMinutes
    QString ForcedZero;  // the text shown for a price forced to zero
    bool GroupChangeIsLocked = false;
    QString LockMask; // "X" at p locks slot p on the heads of a locked group
};

class MinuteGroupedDisplay {
public:
    MinuteGroupedDisplay(sheet::Sheet& sheet, const ColumnMap& map, GroupedDisplaySettings settings);

    // A task block starts: no head is open, no group closed.
    void StartBlock()
    {
        head_ = 0;
        closedInBlock_ = false;
    }
    // A group of the current block has been closed.
    bool GroupClosedInBlock() const { return closedInBlock_; }
    // The group code step of line row `row` (attributes: its FreeField as 10
    // characters), before its cells are written. A stray "G" is shown as an
    // ordinary line; the line itself keeps its code.
    void GroupCodeStep(int row, const QString& attributes);
    // Closes the open group, whose rows end before `row`: the head shows the group's figures.
    void CloseGroup(int row);

private:
    int Column(int slot) const;
    void SetZero(int column, int first, int last);
    double Sum(int column, int first, int last) const;
    void LockHead(int row, QChar priceState);
    void LockCells(int row, int firstColumn, int lastColumn, bool locked);
    void WriteColumnFormulasOfGroup(int head, int row);
    void FoldUserColumns(int head, int row);
    void FoldFixedColumns(int head, int row);
    void FoldForcedPrices(int head, int row);
    void WriteUnitCosts(int head);
    void Recalc();

    sheet::Sheet& sheet_;
    const ColumnMap& map_;
    GroupedDisplaySettings settings_;
    int head_ = 0; // the open head's row, 0 when none
    bool recalculated_ = false;
    bool closedInBlock_ = false;
};

} // namespace minute
