/*
 * Locks and colours the cells of the line rows and frames runs of protected rows with a dashed
 * outline. A MinuteRowProtector is fed the rows of one task from top to bottom: ProtectLine sets a
 * row's locks from its attribute characters and either extends the open block or closes it and
 * perhaps opens another. The block's first row and colour carry over between calls, so CloseBlock
 * must follow a task's last row. LockEntryColumns works on whole columns instead, once the rows
 * stand.
 */
#include "estimate/minute/MinuteRowProtection.h"

#include "estimate/minute/ColumnLocks.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Sheet.h"
#include "startup/Globals.h"

namespace minute {

namespace {

constexpr int LongTextLength = 11;
constexpr sheet::Color Red = 0x0000FF;

bool Locked(const RowProtectionSettings& s)
{
    return s.GroupChangeIsLocked;
}

} // namespace

// Each part is replaced in the caller's string before joining, so the mask keeps its positions:
// the first character of the second string always stands for slot 41.
QString BuildLockMask(QString& oneToForty, QString& fortyOneToEighty, QString& eightyOneToEnd)
{
    for (QString* part : {&oneToForty, &fortyOneToEighty, &eightyOneToEnd})
        *part = FixedColumnLockString(*part);
    return oneToForty + fortyOneToEighty + eightyOneToEnd;
}

// The sheet, the map and the settings are held by reference and must outlive the protector.
MinuteRowProtector::MinuteRowProtector(sheet::Sheet& sheet, const ColumnMap& map, const RowProtectionSettings& settings,
                                       int lastColumn)
    : sheet_(sheet), map_(map), settings_(settings), lastColumn_(lastColumn)
{
}

void MinuteRowProtector::LockRow(int row, sheet::Color colour)
{
    sheet_.modifyFormat({row, 1, row, lastColumn_}, [&](sheet::CellFormat& f) {
        f.locked = true;
        f.font.color = colour;
    });
}

// A column below 1 means that the field is not shown, so callers may pass a looked-up column
// without a test. With `locked` false the same call opens a cell again.
void MinuteRowProtector::LockCell(int row, int column, sheet::Color colour, bool locked)
{
    if (column < 1)
        return;
    sheet_.modifyFormat(sheet::Range::cell(row, column), [&](sheet::CellFormat& f) {
        f.locked = locked;
        f.font.color = colour;
    });
}

void MinuteRowProtector::OpenBlock(int row, sheet::Color colour)
{
    blockFirst_ = row;
    blockColour_ = colour;
}

// `row` is the first row after the block: a block opened at row 5 and closed with row 8 frames
// rows 5 to 7. The block is forgotten even when no outline is drawn, otherwise the next task would
// extend it.
void MinuteRowProtector::CloseBlock(int row)
{
    if (blockFirst_ > 0 && (Locked(settings_) || blockColour_ == settings_.ProtectedCellColor) &&
        row - 1 >= blockFirst_) {
        sheet::BorderSpec outline;
        outline.outline = int(sheet::LineStyle::Dashed);
        outline.color = blockColour_;
        sheet_.setBorders({blockFirst_, 1, row - 1, lastColumn_}, outline);
        if (settings_.ShowMinGrid) {
            // The row beneath gives up its top line, which would share an edge with the dashed
            // bottom of the outline.
            sheet::BorderSpec noTop;
            noTop.top = int(sheet::LineStyle::None);
            sheet_.setBorders({row, 1, row, lastColumn_}, noTop);
        }
    }
    blockFirst_ = 0;
}

void MinuteRowProtector::MarkLongText(int row, const QString& longText)
{
    const int column = map_.ThePositionOfDescro;
    if (longText.size() < LongTextLength || column < 1)
        return;
    sheet::BorderSpec sides;
    sides.left = sides.right = int(sheet::LineStyle::None);
    sheet_.setBorders(sheet::Range::cell(row, column), sides);
    sheet::BorderSpec top;
    top.top = settings_.ShowDoubleBorders ? int(sheet::LineStyle::Dashed) : int(sheet::LineStyle::None);
    top.color = settings_.ShowDoubleBorders ? Red : 0;
    sheet_.setBorders(sheet::Range::cell(row, column), top);
    sheet::BorderSpec bottom;
    bottom.bottom = settings_.ShowMinGrid ? int(sheet::LineStyle::Thick) : int(sheet::LineStyle::Medium);
    bottom.color = Red;
    sheet_.setBorders(sheet::Range::cell(row, column), bottom);
}

// `attributes` must have at least 10 characters, as positions 2, 3, 8 and 9 are read without a
// check. The branches exclude each other: states V, U and W count only with locked groups, and
// otherwise such a line falls through to the test of position 8.
void MinuteRowProtector::ProtectLine(int row, const QString& attributes, const QString& longText)
{
    const QChar group = attributes.at(2);
    const QChar state = attributes.at(3);
    const bool locked = Locked(settings_);
    const auto column = [&](int slot) { return map_.GetTheColFromField(slot); };
    bool extends = false;
    bool startsBlock = false;
    sheet::Color colour = settings_.ProtectedCellColor;
    bool longTextMark = true;
    if (state == QLatin1Char('S') || state == QLatin1Char('R')) {
        ProtectRowForPriceState(sheet_, map_, row, lastColumn_, attributes, settings_.ProtectedCellColor);
        extends = blockFirst_ > 0;
        startsBlock = true;
        longTextMark = false;
    } else if (state == QLatin1Char('T')) {
        LockRow(row, settings_.ProtectedCellColor);
        startsBlock = true;
        longTextMark = false;
    } else if (state == QLatin1Char('V') && locked) {
        LockRow(row, settings_.LockedColumnColor);
        if (group == QLatin1Char('F')) {
            // The row was locked as a whole just before, so the quantity cell and its substitute
            // have to be opened after it.
            LockCell(row, column(SlotQuantity), 0, false);
            if (settings_.Substitutes.Quantity > 0)
                LockCell(row, column(settings_.Substitutes.Quantity), 0, false);
        }
        startsBlock = true;
        colour = settings_.LockedColumnColor;
    } else if (state == QLatin1Char('U') && locked) {
        LockRow(row, settings_.LockedColumnColor);
        extends = blockFirst_ > 0;
        startsBlock = true;
        colour = settings_.LockedColumnColor;
    } else if (state == QLatin1Char('W') && locked) {
        if (settings_.LockMask.trimmed().size() > 0) {
            const int last = map_.ThereAreAddedColsInODBC ? 96 : 35;
            // Character p - 1 of the mask belongs to slot p, so an X at index 11 locks the column
            // of slot 12. The second condition ends the loop early on a mask shorter than the slot
            // range.
            for (int p = 1; p <= last && p < settings_.LockMask.size() + 1; ++p) {
                const int c = column(p);
                if (settings_.LockMask.at(p - 1) == QLatin1Char('X') && c >= 1 && c <= 95)
                    LockCell(row, c, settings_.LockedColumnColor);
            }
        }
    } else if (attributes.at(8) == QLatin1Char('V') || attributes.at(8) == QLatin1Char('Y')) {
        const QChar drives = attributes.at(9);
        // A substitute column is locked in place of the field's own column, not along with it.
        const auto lockShown = [&](int slot, qint16 substitute) {
            LockCell(row, column(substitute >= 1 ? substitute : slot), settings_.ProtectedCellColor);
        };
        // A blank locks price, price off and time, "2" locks the quantity, and "1" locks all four.
        if (drives == QLatin1Char(' ') || drives == QLatin1Char('1')) {
            lockShown(SlotPricePerUnit, settings_.Substitutes.PricePerUnit);
            lockShown(SlotPriceOff, 0);
            lockShown(SlotTimePerUnit, settings_.Substitutes.TimePerUnit);
        }
        if (drives == QLatin1Char('1') || drives == QLatin1Char('2'))
            lockShown(SlotQuantity, settings_.Substitutes.Quantity);
    }
    // A T row at 5 followed by S rows at 6 and 7 gives one block, which a plain row 8 closes. An
    // extended block keeps the colour of its first row.
    if (!extends) {
        CloseBlock(row);
        if (startsBlock)
            OpenBlock(row, colour);
    }
    if (longTextMark)
        MarkLongText(row, longText);
    // Runs last so that these cells end up open whatever the state branches above locked.
    if (!locked && group == QLatin1Char('F')) {
        const auto open = [&](int c) {
            if (c >= 1)
                LockCell(row, c, 0, false);
        };
        if (settings_.Substitutes.Quantity > 0)
            open(column(settings_.Substitutes.Quantity));
        open(column(SlotFreeDouble2));
        if (settings_.Substitutes.FreeDouble2 > 0)
            open(column(settings_.Substitutes.FreeDouble2));
    }
}

void ProtectRowForPriceState(sheet::Sheet& sheet, const ColumnMap& map, int row, int lastColumn,
                             const QString& attributes, sheet::Color protectedColour)
{
    sheet.modifyFormat({row, 1, row, lastColumn}, [&](sheet::CellFormat& f) {
        f.locked = true;
        f.font.color = protectedColour;
    });
    std::vector<int> open = {SlotSupplyKind,  SlotPriceOff, SlotCoeffOnPrice,
                             SlotTimePerUnit, SlotTimeKind, SlotFreeDouble2};
    // The length is checked here because this function can be called without ProtectLine, which
    // relies on the full 10 characters.
    if (attributes.size() > 3 && attributes.at(3) == QLatin1Char('R'))
        open.push_back(SlotPricePerUnit);
    for (int slot : open)
        if (const int c = map.GetTheColFromField(slot); c >= 1)
            sheet.modifyFormat(sheet::Range::cell(row, c), [](sheet::CellFormat& f) {
                f.locked = false;
                f.font.color = 0;
            });
}

// `slot` picks the view's column definitions, while `i` runs over the fields.
void LockEntryColumns(sheet::Sheet& sheet, int slot, int rowCount, const std::vector<RowRange>& openForcedPrices)
{
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
    for (int i = 0; i < startup::MinuteFieldCount; ++i) {
        const auto& d = defs[std::size_t(i)];
        if (d.AllowEntry != 2 || d.PositionOfField <= 0)
            continue;
        // Positions count from the first field column, after three leading sheet columns: position
        // 1 is sheet column 4.
        const int c = d.PositionOfField + 3;
        sheet.modifyFormat({1, c, rowCount, c}, [](sheet::CellFormat& f) { f.locked = true; });
        if (i != SlotFreeDouble2)
            continue;
        for (const auto& [first, last] : openForcedPrices) {
            if (first < 1 || last < first)
                break;
            sheet.modifyFormat({first, c, last, c}, [](sheet::CellFormat& f) { f.locked = false; });
        }
    }
}

} // namespace minute
