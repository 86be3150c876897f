// Protection of the minute line rows: the price state and calculation-workbook
// marks of each line, the locks of locked groups, the column entry locks, and
// the outlines around runs of protected lines.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QString>

#include <vector>

namespace sheet {
class Sheet;
}

namespace minute {

struct ColumnMap;

// The substitution columns' found definitions (user slots 36..95, 0 when none).
struct SubstitutionFields {
    qint16 Quantity = 0;     // TheGlbSubColumnField
    qint16 PricePerUnit = 0; // TheGlbSubColumnFieldMT
    qint16 TimePerUnit = 0;  // TheGlbSubColumnFieldWF
    qint16 FreeDouble2 = 0;  // TheGlbSubColumnFieldPF
};

struct RowProtectionSettings {
    bool GroupChangeIsLocked = false;
    QString LockMask; // 120 characters, "X" at p locks slot p on the lines of a locked group
    bool ShowMinGrid = false;
    bool ShowDoubleBorders = false;
    sheet::Color ProtectedCellColor = 0xFF0000; // text of cells protected by the line's state
    sheet::Color LockedColumnColor = 16512;     // text of cells locked by a locked group
    SubstitutionFields Substitutes;
};

// The lock mask of three stored strings, each padded with blanks to 40 characters
// (the padded strings are given back).
QString BuildLockMask(QString& oneToForty, QString& fortyOneToEighty, QString& eightyOneToEnd);

// A row range of the line rows of one task (first, last).
using RowRange = std::pair<int, int>;

class MinuteRowProtector {
public:
    MinuteRowProtector(sheet::Sheet& sheet, const ColumnMap& map, const RowProtectionSettings& settings,
                       int lastColumn);
    // Protects line row `row` after its cells were written; `attributes` is its
    // FreeField as 10 characters, `longText` its DataTextString.
    void ProtectLine(int row, const QString& attributes, const QString& longText);
    // Closes the open block of a task whose last line row is rowAfterLast - 1.
    void CloseBlock(int rowAfterLast);

private:
    void LockRow(int row, sheet::Color colour);
    void LockCell(int row, int column, sheet::Color colour, bool locked = true);
    void MarkLongText(int row, const QString& longText);
    void OpenBlock(int row, sheet::Color colour);

    sheet::Sheet& sheet_;
    const ColumnMap& map_;
    const RowProtectionSettings& settings_;
    int lastColumn_;
    int blockFirst_ = 0; // 0: no open block
    sheet::Color blockColour_ = 0;
};

// ProtectRowForPriceState: locks the row in the protected colour, then opens the
// cells of PricePerUnit (state "R" only), SupplyKind, PriceOff, CoeffOnPrice,
// TimePerUnit, TimeKind and FreeDouble2 again.
void ProtectRowForPriceState(sheet::Sheet& sheet, const ColumnMap& map, int row, int lastColumn,
                             const QString& attributes, sheet::Color protectedColour);

// Locks the columns whose definition has AllowEntry 2 from row 1 to rowCount;
// FreeDouble2 stays open on `openForcedPrices` (in order, up to the first bad range).
void LockEntryColumns(sheet::Sheet& sheet, int slot, int rowCount, const std::vector<RowRange>& openForcedPrices);

} // namespace minute
