/*
 * Folds runs of sheet rows into their head row while the rows are laid out one after another.
 * GroupCodeStep reads a row's codes, opens or extends a group and closes the one before; head_
 * carries the open group from call to call. Closing works on the rows from the head to the one
 * before the given row: it settles formulas, sums or zeroes columns, then derives per-unit figures
 * from the head's fresh sums. A group that ends its block needs a CloseGroup call of its own,
 * since StartBlock drops an open head without folding it.
 */
#include "estimate/minute/MinuteGroupedDisplay.h"

#include "estimate/minute/MinuteColumnFormulas.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

namespace minute {

namespace {

// How a user column is totalled on a group head (SumGroupsKind).
enum GroupSumKind : int { HeadKeepsValue = 0, SumOfFormula = 1, ZeroEverywhere = 2, HeadFormula = 3 };

const auto& GroupedDefs(int slot)
{
    return startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
}

// A formula that cannot be built or set costs its own cell only: the exception stops here, so the
// remaining rows and columns are still folded.
template <typename Step> void IgnoringGroupErrors(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

MinuteGroupedDisplay::MinuteGroupedDisplay(sheet::Sheet& sheet, const ColumnMap& map, GroupedDisplaySettings settings)
    : sheet_(sheet), map_(map), settings_(std::move(settings))
{
}

// Callers take a result below 1 to mean that the view does not show the slot, and test for it
// before touching a cell.
int MinuteGroupedDisplay::Column(int slot) const
{
    return map_.GetTheColFromField(slot);
}

// An empty range writes nothing, as with head + 1 to row - 1 for a head without members.
void MinuteGroupedDisplay::SetZero(int column, int first, int last)
{
    for (int r = first; r <= last; ++r)
        sheet_.setNumber(r, column, 0);
}

double MinuteGroupedDisplay::Sum(int column, int first, int last) const
{
    double sum = 0;
    for (int r = first; r <= last; ++r)
        sum += sheet_.number(r, column);
    return sum;
}

// An empty or unset range is ignored, so a LastColumn still at 0 locks nothing.
void MinuteGroupedDisplay::LockCells(int row, int firstColumn, int lastColumn, bool locked)
{
    if (firstColumn >= 1 && lastColumn >= firstColumn)
        sheet_.modifyFormat({row, firstColumn, row, lastColumn}, [&](sheet::CellFormat& f) { f.locked = locked; });
}

// S, R and T decide alone, while U, V and W count only when group changes are locked; otherwise
// they fall to the last branch with the remaining states. Where the whole row is locked, that
// comes first, because it would shut the cells opened after it.
void MinuteGroupedDisplay::LockHead(int row, QChar priceState)
{
    const bool locked = settings_.GroupChangeIsLocked;
    const auto unlock = [&](std::initializer_list<int> slots) {
        for (int slot : slots)
            if (const int c = Column(slot); c > 0)
                LockCells(row, c, c, false);
    };
    if (priceState == QLatin1Char('S') || priceState == QLatin1Char('R') ||
        (priceState == QLatin1Char('U') && locked)) {
        LockCells(row, 1, settings_.LastColumn, true);
        if (priceState == QLatin1Char('R'))
            unlock({SlotPricePerUnit});
        // Opened for S, R and a locked U alike; the price per unit above is extra for R.
        unlock({SlotSupplyKind, SlotPriceOff, SlotCoeffOnPrice, SlotTimePerUnit, SlotTimeKind, SlotUserDefinedField,
                SlotFreeDouble2});
    } else if (priceState == QLatin1Char('T') || (priceState == QLatin1Char('V') && locked)) {
        LockCells(row, 1, settings_.LastColumn, true);
    } else if (priceState == QLatin1Char('W') && locked) {
        // There is no blanket lock here: a column whose mask position is not X keeps the state it
        // had. Slots count from 1, so slot 3 is tested at LockMask[2], and a short mask ends the
        // loop early.
        const int positions = AnyUserColumnShown(settings_.Slot) ? 96 : 35;
        for (int p = 1; p <= positions && p <= settings_.LockMask.size(); ++p)
            if (settings_.LockMask[p - 1] == QLatin1Char('X'))
                if (const int c = Column(p); c > 0)
                    LockCells(row, c, c, true);
    } else {
        LockCells(row, 1, settings_.LastColumn, true);
        unlock({SlotQuantity, SlotUnit, SlotDescription, SlotSupplier, SlotReference, SlotFamilly, SlotUserDefinedField,
                SlotFreeDouble2, SlotFreeUSERTextField});
        for (int slot = startup::FirstUserColumnSlot; slot < startup::MinuteFieldCount; ++slot)
            if (const int c = Column(slot); c > 0)
                LockCells(row, c, c, false);
    }
}

void MinuteGroupedDisplay::GroupCodeStep(int row, const QString& attributes)
{
    // A FreeField too short to hold a code counts as blank, which closes an open group like an
    // ordinary line does.
    const QChar code = attributes.size() > 2 ? attributes[2] : QLatin1Char(' ');
    const int status = map_.TheIndexForGroupedStatus;
    if (code == QLatin1Char('F')) {
        sheet_.setText(row, status, QStringLiteral("C"));
        LockHead(row, attributes.size() > 3 ? attributes[3] : QLatin1Char(' '));
        // Folds the preceding group, which ends at row - 1. It also resets head_, so the new head
        // can be recorded only afterwards.
        CloseGroup(row);
        head_ = row;
    } else if (code == QLatin1Char('G') && head_ > 0) {
        // head_ is left alone, so the group grows by this row until another code closes it.
        sheet_.setRowHidden(row, row, true);
        sheet_.setText(row, status, QStringLiteral("H"));
        LockCells(row, 1, settings_.LastColumn, true);
    } else {
        sheet_.setText(row, status, QString());
        CloseGroup(row);
        head_ = 0;
    }
}

// Runs at most once until recalculated_ is cleared, so code that has changed cells and needs fresh
// results must clear the flag first.
void MinuteGroupedDisplay::Recalc()
{
    if (!recalculated_)
        sheet_.workbook().recalc();
    recalculated_ = true;
}

void MinuteGroupedDisplay::CloseGroup(int row)
{
    if (head_ < 1)
        return;
    const int head = head_;
    head_ = 0;
    closedInBlock_ = true;
    // A recalculation made for an earlier group does not cover the rows of this one.
    recalculated_ = false;
    const auto& defs = GroupedDefs(settings_.Slot);
    // One formula among these columns is enough, as the recalculation covers the whole workbook.
    // The folds below read these cells as numbers and need current results.
    for (int slot : {SlotQuantity, SlotPricePerUnit, SlotTimePerUnit, SlotFreeDouble2})
        if (!defs[std::size_t(slot)].ColumnFormula.isEmpty()) {
            Recalc();
            break;
        }
    if (map_.TheMinuteHandlesFormulas)
        Recalc();
    // The order matters: FoldForcedPrices reads the selling price that FoldFixedColumns has put on
    // the head, and WriteUnitCosts reads the totals folded there.
    WriteColumnFormulasOfGroup(head, row);
    FoldUserColumns(head, row);
    FoldFixedColumns(head, row);
    FoldForcedPrices(head, row);
    WriteUnitCosts(head);
}

// Writes the row formulas of the summed columns on the head and its members, then turns the head's
// result in the user columns into a plain number, ready for FoldUserColumns to add up.
void MinuteGroupedDisplay::WriteColumnFormulasOfGroup(int head, int row)
{
    const auto& defs = GroupedDefs(settings_.Slot);
    const int lastUsed = sheet_.lastCol();
    for (int c = FirstFieldColumn; c <= lastUsed && c < MapColumnCount; ++c) {
        const int slot = map_.ColumnContentCodes[std::size_t(c)];
        if (slot < 0 || slot >= startup::MinuteFieldCount)
            continue;
        const auto& d = defs[std::size_t(slot)];
        if (d.SumGroupsKind != SumOfFormula || d.ColumnFormula.isEmpty())
            continue;
        for (int r = head; r < row; ++r)
            IgnoringGroupErrors([&] { sheet_.setFormula(r, c, ColumnFormulaForRow(settings_.Slot, r, slot)); });
    }
    for (int slot = startup::FirstUserColumnSlot; slot < startup::MinuteFieldCount; ++slot) {
        const auto& d = defs[std::size_t(slot)];
        const int c = Column(slot);
        if (c < 1 || d.ColumnFormula.isEmpty() || d.SumGroupsKind == HeadKeepsValue ||
            d.SumGroupsKind == ZeroEverywhere || d.SumGroupsKind == HeadFormula)
            continue;
        // Clearing the flag forces a new pass for each such column, since formulas have been
        // written and the previous turn replaced one by its value.
        recalculated_ = false;
        Recalc();
        sheet_.setNumber(head, c, sheet_.number(head, c));
    }
}

void MinuteGroupedDisplay::FoldUserColumns(int head, int row)
{
    const auto& defs = GroupedDefs(settings_.Slot);
    for (int slot = startup::FirstUserColumnSlot; slot < startup::MinuteFieldCount; ++slot) {
        const int c = Column(slot);
        // The companion column must survive this step: FoldForcedPrices may still need its numbers
        // as weights.
        if (c < 1 || c == map_.SHAREDColGroupStructure || c == map_.CompanionColumn)
            continue;
        const auto& d = defs[std::size_t(slot)];
        switch (d.SumGroupsKind) {
        case HeadKeepsValue: SetZero(c, head + 1, row - 1); break;
        case ZeroEverywhere: SetZero(c, head, row - 1); break;
        case HeadFormula:
            // The head is zeroed too, so it shows 0 when there is no group formula or when setting
            // it fails.
            SetZero(c, head, row - 1);
            if (!d.FormulaOnGroups.trimmed().isEmpty())
                IgnoringGroupErrors(
                    [&] { sheet_.setFormula(head, c, GroupFormulaForRow(settings_.Slot, head, slot)); });
            break;
        default: {
            // The sum is taken before the rows are cleared and includes the head's own value: a
            // head of 5 with members 3 and 2 ends as 10, 0, 0.
            const double sum = Sum(c, head, row - 1);
            SetZero(c, head, row - 1);
            sheet_.setNumber(head, c, sum);
        }
        }
    }
}

void MinuteGroupedDisplay::FoldFixedColumns(int head, int row)
{
    const int quantityColumn = Column(SlotQuantity);
    const double quantity = quantityColumn > 0 ? sheet_.number(head, quantityColumn) : 0;
    // A zero or hidden quantity gives 0 instead of a division by zero.
    const auto perUnit = [&](double value) { return quantity == 0 ? 0 : value / quantity; };
    const auto fold = [&](int slot) {
        const int c = Column(slot);
        if (c < 1)
            return;
        const double sum = Sum(c, head, row - 1);
        SetZero(c, head, row - 1);
        sheet_.setNumber(head, c, sum);
    };
    // These totals are folded first because the price and time per unit below divide the head's
    // new sums.
    for (int slot : {SlotTotalSupply, SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost})
        fold(slot);
    if (Column(SlotTotalCost) > 0)
        for (int slot : {SlotKSPForSupply, SlotKSPForTime})
            if (const int c = Column(slot); c > 0)
                SetZero(c, head, row - 1);
    if (const int c = Column(SlotUnit); c > 0 && sheet_.text(head, c).trimmed().isEmpty())
        sheet_.setText(head, c, startup::Text(2411));
    const auto headNumber = [&](int slot) { return Column(slot) > 0 ? sheet_.number(head, Column(slot)) : 0; };
    if (const int c = Column(SlotPricePerUnit); c > 0)
        sheet_.setNumber(head, c, perUnit(headNumber(SlotTotalSupply)));
    if (const int c = Column(SlotTimePerUnit); c > 0)
        sheet_.setNumber(head, c, perUnit(headNumber(SlotTotalTime)));
    for (int slot :
         {SlotLocalDouble, SlotSupplyKind, SlotPriceOff, SlotCoeffOnPrice, SlotTimeUnit, SlotTimeKind, SlotCoeffOnTime})
        if (const int c = Column(slot); c > 0)
            sheet_.setNumber(head, c, 0);
    // Each value is weighted by its own line's quantity, then divided by the head's. With a head
    // of 10 at quantity 2 and a member of 5 at quantity 4, the sum is 40 and the head shows 20.
    if (const int c = Column(SlotFreeDouble1); c > 0) {
        double sum = 0;
        for (int r = head; r < row; ++r)
            sum += sheet_.number(r, c) * (quantityColumn > 0 ? sheet_.number(r, quantityColumn) : 0);
        SetZero(c, head, row - 1);
        sheet_.setNumber(head, c, perUnit(sum));
    }
    if (const int c = Column(SlotLineSellingPrice); c > 0) {
        const double sum = Sum(c, head, row - 1);
        SetZero(c, head, row - 1);
        const int d = settings_.PriceDigits;
        // The unit price is rounded before it is multiplied back, so the head can differ from the
        // plain sum: 100 over quantity 3 with 2 digits gives 33.33, then 99.99.
        const double unitPrice = quantity == 0 ? 0 : startup::RoundToDecimals(sum / quantity, d);
        sheet_.setNumber(head, c, startup::RoundToDecimals(unitPrice * quantity, d));
    }
}

void MinuteGroupedDisplay::FoldForcedPrices(int head, int row)
{
    const int c = Column(SlotFreeDouble2);
    if (c < 1)
        return;
    const int quantityColumn = Column(SlotQuantity);
    const int companion = map_.CompanionColumn;
    const int sellingPrice = Column(SlotLineSellingPrice);
    const double quantity = quantityColumn > 0 ? sheet_.number(head, quantityColumn) : 0;
    bool allForcedZero = true; // condition A
    bool anyValue = false;     // condition B
    // The texts are judged before any zeroing. A text starting with ". 0" also counts as a value,
    // so both conditions can hold at once, and show then lets the forced-zero text win.
    for (int r = head; r < row; ++r) {
        const QString text = sheet_.text(r, c);
        allForcedZero = allForcedZero && (text + QStringLiteral("   ")).startsWith(QLatin1String(". 0"));
        anyValue = anyValue || (!text.trimmed().isEmpty() && text.trimmed() != QLatin1String("0"));
    }
    const auto weightedSum = [&](int weightColumn) {
        double sum = 0;
        for (int r = head; r < row; ++r)
            sum += sheet_.number(r, c) * (weightColumn > 0 ? sheet_.number(r, weightColumn) : 0);
        SetZero(c, head, row - 1);
        return sum;
    };
    const auto show = [&](double value) {
        if (allForcedZero)
            sheet_.setText(head, c, settings_.ForcedZero);
        else
            sheet_.setNumber(head, c, value);
    };
    if (quantity == 0 && companion < 1) {
        // From here on, the branches that divide by the quantity can rely on it not being zero.
        sheet_.setNumber(head, c, 0);
    } else if (quantity != 0 && sellingPrice > 0) {
        SetZero(c, head, row - 1);
        // The selling price was already folded and rounded, so 99.99 over quantity 3 shows 33.33.
        show(anyValue ? startup::RoundToDecimals(sheet_.number(head, sellingPrice) / quantity, settings_.PriceDigits)
                      : 0);
    } else if (companion > 0) {
        // Weighted by the companion column, the sum stands as it is, without division by the
        // quantity; this also serves a head of quantity 0.
        const double sum = weightedSum(companion);
        show(anyValue ? sum : 0);
    } else {
        const double sum = weightedSum(quantityColumn);
        show(anyValue ? sum / quantity : 0);
    }
}

// Divides the head's folded totals, so a total of 120 at quantity 4 gives 30. Without a quantity
// the cells are left untouched.
void MinuteGroupedDisplay::WriteUnitCosts(int head)
{
    const int quantityColumn = Column(SlotQuantity);
    if (quantityColumn < 1 || sheet_.number(head, quantityColumn) == 0)
        return;
    const double quantity = sheet_.number(head, quantityColumn);
    const std::pair<int, int> unitCosts[] = {{map_.SHAREDColCostFOUnitaire, SlotTotalSupply},
                                             {map_.SHAREDColCostMOUnitaire, SlotTotalAmountForTime},
                                             {map_.SHAREDColTimeUnitaire, SlotTotalTime}};
    for (const auto& [column, source] : unitCosts)
        if (column > 0 && Column(source) > 0)
            sheet_.setNumber(head, column, sheet_.number(head, Column(source)) / quantity);
}

} // namespace minute
