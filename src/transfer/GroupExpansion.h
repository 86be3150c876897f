// A group of a group database made into priced minute lines: its rows, with
// the rows of its sub-groups nested in, each resolved at that moment to its
// article, written to the transfer file and handed to the receiving minute.
// The same run in test mode is the group check: problems go to a log and
// nothing is inserted.
#pragma once

#include "transfer/Globals.h"

#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

class QTextStream;

namespace sheet {
class Workbook;
}

namespace transfer {

class GroupRunBases;

// Option bits of the receiving estimate read by the expansion and the insertion.
inline constexpr int GroupHeaderCheckBit = 64;       // EnvirWord: no group record
inline constexpr int SellingPriceFromGroupBit = 32;  // NewDataOptions
inline constexpr int ForcedPriceFromArticleBit = 64; // NewDataOptions
inline constexpr int FirstBlankLineBit = 32;         // FourthEnvirWord
inline constexpr int BlankLineBetweenGroupsBit = 1;  // FourthEnvirWord
inline constexpr int KeepReplacedLabelsBit = 8192;   // FourthEnvirWord: DoNotReplaceLabelsInGroups
inline constexpr int GroupBlocksBit = 16;            // NewDataOptions: inserted groups kept as blocks
// DialogValue11 for a replaced line whose quantity is 0 (0 there means "no quantity handed over").
inline constexpr double NoQuantityMarker = -12345678.9;

// What the expansion reads of the estimate receiving the group.
struct GroupEstimateContext {
    QString viewLetter;                                 // "M", "A", "B" ...
    std::vector<std::pair<QString, QString>> variables; // the estimate's variables, names and values
    int envirWord = 0;
    int fourthEnvirWord = 0;
    int newDataOptions = 0;
    bool subGroupHeadings = true; // CutGroupsOfGroups: a sub-group keeps a heading line
    bool overflowValue = false;   // OverflowVal: an article not found gets an outsized price
    bool importWithNoPriceOff = false;
    bool structureShown = false; // the estimate shows the group-structure column
    int currentLevel = 1;        // structure level of the minute's current line (1..8)
    bool currentLineIsGroup = false;
    double replacedQuantityPerUnit = 0; // quantity per unit of the line a group replaces (0: none)
    QString databaseLanguage;
};

// The description, unit and quantity of the minute line a group replaces.
struct ReplacedLineLabels {
    QString description;
    QString unit;
    double quantity = 0;
    bool empty() const { return description.trimmed().isEmpty() && unit.trimmed().isEmpty() && quantity == 0; }
};

// The estimate window receiving groups: what the insertion asks of its minute.
class GroupInsertTarget {
public:
    virtual ~GroupInsertTarget() = default;
    virtual GroupEstimateContext EstimateContext() const = 0;
    // MinuteInsertArticles: the transfer file's records made into minute lines.
    virtual bool InsertTransferFile(const MinuteInsertRequest& request) = 0;
    // One empty minute line at the cursor, the cursor moved onto the line after it.
    virtual void InsertBlankLineAtCursor() = 0;
    // The undo point of the minute before the lines go in.
    virtual void BeginMinuteUndo(const QString& text) = 0;
    // While deferred each insertion leaves the minute unrecalculated.
    virtual void DeferMinuteRecalculation(bool deferred) = 0;
    virtual void RecalculateMinute() = 0;
    virtual ReplacedLineLabels CurrentLineLabels() const = 0;
    // How the selected minute lines meet supplier configurations: 0 none,
    // 1 whole blocks, -2 one line of kind "T", anything else part of a block.
    virtual int SelectedConfigurationBlocks() const = 0;
    // The selected minute lines belong to an inserted group.
    virtual bool SelectionOnAGroup() const = 0;
    // The "WRITE_" names of a calculation group's workbook give their cells'
    // values to the estimate's variables; a changed variable is defined again
    // in the estimate's workbooks and in `book`, and the estimate needs saving.
    // True when any changed.
    virtual bool WriteGroupVariables(sheet::Workbook& book)
    {
        (void)book;
        return false;
    }
};

// The boxes of the group window that shape a run.
struct GroupExpansionOptions {
    // Keys an article of an ordinary base is found by: description,
    // reference, family, supplier, user field.
    std::array<bool, 5> keys{true, true, true, true, true};
    bool articleDocuments = false; // attach the articles' documents
    bool articleWorkbooks = false; // attach the articles' workbooks, quantities from price sheets
    bool groupDocument = false;    // attach the group's Word document, its tags filled
    bool groupWorkbook = false;    // attach a calculation group's workbook
};

// One group of a group database: the base's full path, its directory number
// (1..10) and the group's MasterGroupIndex.
struct GroupSource {
    QString basePath;
    int directory = 1;
    long groupKey = 0;
};

// One run of the expansion.
struct GroupExpansionRun {
    GroupSource group;
    double quantity = 1;
    bool testOnly = false;
    bool replaceCurrent = false;
    bool blankLineBefore = false;
    const ReplacedLineLabels* keepLabels = nullptr; // the replaced line's labels go to this group
    GroupExpansionOptions options;
    QTextStream* checkLog = nullptr; // test mode: problem lines go there
    // The bases kept open across the groups of one command; without it the
    // run opens its own and closes them when it ends.
    GroupRunBases* bases = nullptr;
    // Test mode: a composition row whose article is found by reference in a
    // base of references or discount codes takes the article's texts.
    bool correctRows = false;
    // The parameter lines a frame import gave the group's list row, applied
    // to a calculation group's workbook before its rows are read.
    QStringList parameters;
    GroupProgress* progress = nullptr; // shows the run; none in a check
};

// A composition row corrected from its article (CorrectRowFromArticle).
struct GroupRowCorrection {
    int order = 0; // ArticleOrder
    QString description;
    QString family;
    QString supplier;
    QString userField;
};

struct GroupExpansionResult {
    bool failed = false;  // nothing inserted: failed, refused or cancelled
    bool stopped = false; // ended early (a group inside itself, a sub-group error, too many rows)
    bool problemsLogged = false;
    int recordsWritten = 0; // group records included
    QString groupName;
    QString groupReference;
    std::vector<GroupRowCorrection> corrections; // saved in the group base
};

// ExpandTheGroup: the group's rows expanded, looked up and written to the
// transfer file, then (not in test mode) inserted through `target`; a test
// run needs no target.
GroupExpansionResult ExpandTheGroup(const GroupExpansionRun& run, GroupInsertTarget* target);

// A quantity as typed in a group row or a list: blanks left out, "." or ","
// as the decimal separator; false when it is no number. Empty reads 0.
bool ParseGroupQuantity(const QString& text, double& value);

} // namespace transfer
