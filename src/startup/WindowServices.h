// What lower floors ask of an estimate window's task records and prices,
// answered by the parts that own them. The defaults do nothing.
#pragma once

class QString;

namespace startup {

// The task records behind the tree and the estimate workbook.
class TaskRecordsService {
public:
    virtual ~TaskRecordsService() = default;
    // Rebuilds the tree and the estimate workbook from the task records (flags -1/0).
    virtual void ReindexCurrentFile(int /*fromOrder*/, int /*keepHidden*/, int /*doNotRenumer*/) {}
    // True when the estimate workbook no longer follows the task records; the
    // mismatch is shown unless `silent`.
    virtual bool CheckBordereauMatchesTree(bool /*silent*/) { return false; }
    // Marks every task record (and the task sheet's unit prices) as needing recalculation.
    virtual void WriteRecalcInAllWPRRecords() {}
    // Re-reads the selected task into the window (mode 0).
    virtual void ReadInformation(int /*mode*/) {}
    // Records the bordereau block of `row` into its task's row format ("XXXCHECKXXX": found from the row).
    virtual void X_RecInWPRMemo(int /*row*/, QString& /*bookmark*/) {}
    // The estimate sheet's selection change handled again (tools and marks of the active cell).
    virtual void RefreshSheetSelection() {}
    // The nomenclature's branch choice (TheNomTreeSelector) is forgotten.
    virtual void ForgetNomenclatureBranch() {}
};

// The selling prices of the estimate.
class PriceMarks {
public:
    virtual ~PriceMarks() = default;
    // The selling prices have just been marked as needing a global recalculation.
    virtual void PricesMarkedWrong() {}
    // The global recalculation of every minute and task price.
    virtual void RecalculateAllPrices() {}
};

} // namespace startup
