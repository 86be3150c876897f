// FixForcedPricesInMinutes: the selling prices the minute lines have now
// written into their forced unit selling price (FreeDouble2), line by line or
// group by group, and the forced-price flag of every task cleared.
#pragma once

#include "estimate/minute/TransposeTasks.h"
#include "platform/dao/Dao.h"

#include <vector>

namespace minute {

// Bit of EnvirWord: the explanation of the forced-price fix is no longer shown.
inline constexpr int FixExplanationSkippedBit = 0x2000;

// What the command needs of the estimate window.
class FixForcedPricesWindow {
public:
    virtual ~FixForcedPricesWindow() = default;
    virtual int FixSlot() const = 0;
    virtual dao::Database FixDatabase() = 0;
    // The window's recordset on table Minute, in its index order (task, line).
    virtual dao::Recordset& FixMinuteTable() = 0;
    // GetNbDecRoundedPriceInMinutes.
    virtual int FixPriceDigits() const = 0;
    // Bit 0x2000 of EnvirWord: the explanation is not shown again.
    virtual bool FixExplanationSkipped() const = 0;
    virtual void FixDone() = 0; // the estimate needs a save and a global recalculation
    virtual void GiveFixFocus() = 0;
    // The estimate sheet's task rows, in screen order, for the transposition.
    virtual std::vector<TransposedTaskRow> FixTaskRows() = 0;
    // The workspace of the estimate's database, whose transaction the transposition runs in.
    virtual dao::Workspace FixWorkspace() = 0;
    // Tree, sheets and totals rebuilt from the records after a transposition, the estimate marked changed.
    virtual void FixRebuildAfterTransposition() = 0;
};

// The line fix: a line with a computed unit selling price and no forced one gets
// it, rounded to `digits`, as its forced price (a negative price forced positive,
// its quantity negated). The line `line` stands on is edited in place.
void FixLinePrice(dao::Recordset& line, int digits);

// The forcing mode "FORCEALLROWS" (`groups` false) or "FORCEROWSANDGROUPS" over
// every task line of `table` (table Minute in index order), the buffer and
// glossary lines left alone; the table's position is kept.
void FixMinutePrices(const dao::Database& db, dao::Recordset& table, int digits, bool groups);

// The command behind "ID_FixInMin", with its dialog and questions: the forced prices
// fixed, or the lowest tasks transposed into groups of lines.
void FixForcedPricesInMinutes(FixForcedPricesWindow& window);

// The command as the main window's dispatcher reaches it; the default does nothing.
class FixForcedPricesCommands {
public:
    virtual ~FixForcedPricesCommands() = default;
    // The selling prices of the minute lines written into their forced prices (dialog and questions its own).
    virtual void FixForcedPricesInMinutes() {}
};

} // namespace minute
