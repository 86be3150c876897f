// New minute lines from the records of the transfer file: each record becomes
// one line, the lines from the insertion line on moving down, and the record's
// free text and tagged extras complete it.
#pragma once

#include "platform/dao/Dao.h"
#include "transfer/TransferFile.h"

#include <QString>

#include <vector>

namespace minute {

// What the insertion needs of the estimate and of its caller.
struct ArticleInsertSettings {
    int Slot = 0;                      // the estimate's slot: currency codes, hours-rate units, user columns
    bool ImportWithNoPriceOff = false; // prices net of the discount, the discount stored as 0
    QString FileOfBase;                // DatabaseSource of the lines ("NN - Base.trb")
    bool ThatWasAVDB = false;          // each record names its own source
    int LockTheConfig = 0;             // 1..3: the lines are locked ("T", "V", "W" at position 4)
    bool InsideGroup = false;          // the insertion line belongs to a print group
    bool SurlinedPVLines = false;      // the highlighter colour of the extras is not applied
};

struct ArticleInsertResult {
    int Inserted = 0;
    bool QuantityInserted = false; // a line has a quantity: the minute is to be recalculated
    QString UnknownCurrency;       // the first currency code the estimate does not have (index 99)
    bool BadExtra = false;         // a tagged value of an extra was not a number
};

// The currency index of a record's currency text: a number as it stands, else
// the estimate's currency whose code matches its first three letters; 99 when
// none does, 0 for an empty text.
int CurrencyIndexOf(const QString& currency, int slot, bool* unknown = nullptr);

// Inserts the records as lines `line`, `line` + 1 ... of `taskIndex`, the lines
// from `line` on moving down; only as many as the 9999 limit leaves room for.
ArticleInsertResult InsertTransferArticles(const dao::Database& estimate, const QString& taskIndex, int line,
                                           const std::vector<transfer::TransferArticle>& records,
                                           const ArticleInsertSettings& settings);

} // namespace minute
