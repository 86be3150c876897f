// The update of a task's minute lines from the article bases they came from
// (UpdateLineFromDatabase): in a whole-estimate run every problem met is
// written into the update's log; an interactive run asks the user.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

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

// Where the written values go when the minute's main columns carry formulas:
// the number of the user field (36..95) standing in for the column; 0 none.
struct LineUpdateSubstitutes {
    int Quantity = 0;
    int PricePerUnit = 0;
    int TimePerUnit = 0;
    int FreeDouble2 = 0; // forced price
};

// What the update reads of the active estimate.
struct LineUpdateEstimate {
    // The estimate's currency codes, by currency index (from 1).
    QStringList CurrencyCodes;
    // The description language: an extended base's long text of that language is the description.
    QString DatabaseLanguage;
    // Prices net of their discount, the discount written as 0.
    bool ImportWithNoPriceOff = false;
    LineUpdateSubstitutes Substitutes;
    // The shown names of the minute's columns by field number (user columns 36..95).
    QStringList ColumnNames;
    // "X" at position k (from 1) ticks user column k for the extended fields.
    QString ColumnMask;
    // Lines marked "U" count as price requests while the group's lines are locked.
    bool GroupChangeIsLocked = false;
    // Lines of rows shown as columns (EncodingFreeNumField 1 or 2) have no base.
    bool ThereAreRowInColsShown = false;
};

// Opens the list of chosen bases in DialogParam12 of an interactive run: each
// follows as ";", the directory in two digits, " - " and the base name in upper
// case without stamp and extension.
inline constexpr char RegisteredBasesMarker[] = "DBTOREGISTER";

// What the calls of one whole-estimate update keep open from one task to the
// next: the base of the last lines, the discount base, the dated copies listed.
class LineUpdateSources;
std::shared_ptr<LineUpdateSources> MakeLineUpdateSources();

struct LineUpdateCall {
    // Lines left without price get the price-request mark.
    bool MarkEmptyPrices = false;
    // The range of line numbers; in a whole-estimate run the last is the task's last line.
    int FirstLine = 1;
    int LastLine = 9999;
    QString TaskKey;
    // Interactive (a command on the open minute): questions instead of log lines.
    bool SingleMinute = false;
    // The chosen bases ("NN - Base.trb") of a whole-estimate run: lines of any other base are left as they are.
    QStringList ChosenBases;
    // Written into the log once, before the task's first problem.
    QString TaskLabel;
    std::array<QString, UpdateChoiceCount> Choices;
    // A base searched instead of each line's own ("NN - Base.trb") for `SearchText`: with a
    // leading blank a description, else a reference.
    QString GivenBase;
    QString SearchText;
    // A one-line call whose article is not found ends without a message.
    bool SilentSingleLine = false;
    // Lines from an outside configurator: no question for lines not found, every
    // written line goes through the price-request marking.
    bool FromConfigurator = false;
    // Description and Unit are never written.
    bool KeepDescriptions = false;
    // Never ask for a base for the lines that have none.
    bool NeverAskForBase = false;
    LineUpdateEstimate Estimate;
    // Shared by the calls of one run; none: the call opens and closes its own.
    std::shared_ptr<LineUpdateSources> Sources;
    // Shown at the start and every six lines (line, last line), letting events run; true
    // stops the run after the line at hand. None: the run goes to the end.
    std::function<bool(int line, int lastLine)> Progress;
};

// What an interactive call leaves besides the lines.
struct LineUpdateOutcome {
    bool Ended = false;        // the user ended the run
    bool WarningShown = false; // given-base mode: the last line ended with a warning
    bool SilentMiss = false;   // a silent one-line call found nothing
    QString LastBasePath;      // the last base opened
};

// Rewrites the lines of the call's range of `estimate`'s Minute table whose
// article their source base (or its newest dated copy) still holds, with the
// chosen fields; counts them in G().UpdatedLineCount and resets the task's
// header line for recalculation (FreeDouble2 0) when one was written. A
// whole-estimate run appends to `log` a line for each line whose base is
// missing or unreadable, whose article is not found or whose currency is
// unknown; an interactive run asks instead. True when, in a whole-estimate run,
// it wrote into the log, or, interactively, a line was written.
bool UpdateLineFromDatabase(const dao::Database& estimate, const LineUpdateCall& call, QStringList& log,
                            LineUpdateOutcome* outcome = nullptr);

} // namespace transfer
