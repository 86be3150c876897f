// New minute lines from the records of the transfer file: each record becomes
// one line, the lines from the insertion line on moving down, and the record's
// attached files, free text and tagged extras complete it.
#pragma once

#include "estimate/minute/MinuteRowProtection.h"
#include "platform/dao/Dao.h"
#include "transfer/TransferFile.h"

#include <QString>

#include <optional>
#include <vector>

namespace minute {

// The values of the lines a transfer replaces, in line order, given back to
// the new lines of the same rank.
struct KeptLineValues {
    std::vector<double> Quantities;
    std::vector<QString> Descriptions; // kept only with the option DoNotReplaceDescription
    std::vector<QString> Units;        // likewise
    std::vector<double> QuantitiesPerUnit;
    bool GiveDescriptions = false; // the user kept the descriptions and units
    bool GiveQuantities = false;   // the user kept the quantities (and quantities per unit)
};

// Reads the kept values of lines first..last of `key`: the quantities, the
// descriptions and units when asked, the quantities per unit of user field
// `perUnitField` (none when below 0). At most 5000 lines.
KeptLineValues ReadKeptLineValues(const dao::Database& estimate, const QString& key, int first, int last,
                                  bool descriptions, int perUnitField);

// What the insertion needs of the estimate and of its caller.
struct ArticleInsertSettings {
    int Slot = 0;                      // the estimate's slot: currency codes, hours-rate units, user columns
    bool ImportWithNoPriceOff = false; // prices net of the discount, the discount stored as 0
    QString FileOfBase;                // DatabaseSource of the lines ("NN - Base.trb")
    bool ThatWasAVDB = false;          // each record names its own source
    int LockTheConfig = 0;             // 1..3: the lines are locked (letters of the lock table)
    bool InsideGroup = false;          // the insertion line belongs to a print group
    bool SurlinedPVLines = false;      // the highlighter colour of the extras is not applied
    // Group records (a group expansion or a configurator) rather than articles.
    bool GroupInserting = false;
    bool DoNotGrayFirstRow = false;   // no group heading gets the heading mark
    bool NewGroupMarks = false;       // bit 0x10 of NewDataOptions: the heading words decide the marks
    bool BoldGroups = true;           // headings bold, unless bit 0x100 of FourthEnvirWord
    bool GroupStructureShown = false; // the group-structure column is shown
    int QuantityPerUnitField = -1;    // the quantity-per-unit user field, -1 when none
    bool FormulasBeforeExtended = false;
    SubstitutionFields Substitutes; // where the inserted values are copied when the main columns carry formulas
    const KeptLineValues* Kept = nullptr;
};

struct ArticleInsertResult {
    int Inserted = 0;
    bool QuantityInserted = false; // a line has a quantity: the minute is to be recalculated
    bool GroupLines = false;       // group records were inserted
    QString UnknownCurrency;       // the first currency code the estimate does not have (index 99)
    bool BadExtra = false;         // a tagged value of an extra was not a number
    int BadExtraMessage = 0;       // its message: a user column's or the quantity per unit's
    QString DocumentFailure;       // the first failure to attach a Word document (null: none)
    QString WorkbookFailure;       // the first failure to attach a workbook (null: none)
    QString LastAttachmentError;   // the last error text of an attachment
    QString GroupDocumentFailure;  // the group's own document or workbook could not be attached
    QString GroupWorkbookFailure;
};

// The currency index of a record's currency text: a number as it stands, else
// the estimate's currency whose code matches its first three letters; 99 when
// none does, 0 for an empty text.
int CurrencyIndexOf(const QString& currency, int slot, bool* unknown = nullptr);

// The file a record names in the temporary folder: its name only, so that a
// transfer file never reaches outside that folder; empty for none.
QString TransferWorkFile(const QString& name);

// Inserts the records as lines `line`, `line` + 1 ... of `taskIndex`, the lines
// from `line` on moving down; only as many as the 9999 limit leaves room for.
ArticleInsertResult InsertTransferArticles(const dao::Database& estimate, const QString& taskIndex, int line,
                                           const std::vector<transfer::TransferArticle>& records,
                                           const ArticleInsertSettings& settings);

// A line's FreeField marks it as a member of a print group ("G" at position 3).
bool MarksGroupMember(const QString& freeField);

// The line where articles go in the minute of `taskIndex` when it is not open:
// its last line when blank, else a new empty line after it (line 1, with the
// header line when missing, for a minute without lines); nullopt when the
// minute is full. `insideGroup` tells whether the last line belongs to a print group.
std::optional<int> PrepareClosedMinuteLine(const dao::Database& estimate, const QString& taskIndex, bool& insideGroup);

} // namespace minute
