// The update of a task's minute lines from the article bases they came from
// (UpdateLineFromDatabase), in the form the price update of a whole estimate
// runs it: every problem met is written into the update's log.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace transfer {

// The 21 choices of the update ("Y" or "N"), in the order of Update.TMP's lines.
enum UpdateChoice : int {
    MatchDescription,
    MatchReference,
    MatchFamilly,
    MatchSupplier,
    MatchUserField,
    WriteDescription,
    WriteReference,
    WriteFamilly,
    WriteSupplier,
    WriteUserField,
    UpdatePrice, // with the currency
    UpdateDiscount,
    UpdateSupplyKind,
    UpdateTimeKind,
    UpdateTime,
    UpdateUnit,
    UpdateForcedPrice,
    UpdateWorkbook,
    UpdateUserColumns,
    UpdateDocument,
    UpdateComment,
    UpdateChoiceCount
};

struct LineUpdateCall {
    // The range of line numbers; the last is brought down to the task's last line.
    int FirstLine = 1;
    int LastLine = 9999;
    QString TaskKey;
    // The chosen bases ("NN - Base.trb"): lines of any other base are left as they are.
    QStringList ChosenBases;
    // Written into the log once, before the task's first problem.
    QString TaskLabel;
    std::array<QString, UpdateChoiceCount> Choices;
    // Description and Unit are never written.
    bool KeepDescriptions = false;
    // The estimate's currency codes, by currency index (from 1).
    QStringList CurrencyCodes;
    // Shown at the start and every six lines (line, last line), letting events run; true
    // stops the run after the line at hand. None: the run goes to the end.
    std::function<bool(int line, int lastLine)> Progress;
};

// Rewrites the lines of the call's range of `estimate`'s Minute table whose
// article the source base still holds, with the chosen fields; counts them in
// G().UpdatedLineCount and resets the task's header line for recalculation
// (FreeDouble2 0) when one was written. Appends to `log` a line for each line
// whose base is missing or unreadable, whose article is not found or whose
// currency is unknown. True when it wrote into the log.
bool UpdateLineFromDatabase(const dao::Database& estimate, const LineUpdateCall& call, QStringList& log);

} // namespace transfer
