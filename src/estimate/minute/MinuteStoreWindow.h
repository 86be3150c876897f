// What the store of a typed minute value needs of the estimate window beside
// the minute sheet: the edit under way, the line recalculation and its snapshot,
// the minute recalculation, the totals and modal dialogs.
#pragma once

#include "estimate/minute/MinuteRowProtection.h"
#include "platform/dao/Dao.h"

#include <QString>

class QDialog;

namespace sheet {
class Workbook;
}

namespace minute {

struct MinuteSheetState;
struct MinuteDisplaySettings;

// The cell edit under way in the minute sheet. The store moves LineNumber and
// Row over companion and member lines and always sets them back.
struct MinuteCellEdit {
    QString TaskKey;
    int LineNumber = 0;
    int Row = 0;
    int Column = 0;
    QString PreviousText; // the cell's text, or "=" and its formula
    // The last line recalculation put the line back as it stood before the edit.
    bool EditWasCancelled = false;
};

class MinuteStoreWindow {
public:
    virtual ~MinuteStoreWindow() = default;
    virtual int MinuteSlot() const = 0;
    virtual sheet::Workbook& MinuteBook() = 0;
    virtual sheet::Workbook& EnvironWorkbook() = 0;
    virtual dao::Database MinuteDatabase() = 0;
    virtual MinuteSheetState& MinuteState() = 0;
    virtual MinuteDisplaySettings MinuteSettings() const = 0;
    virtual MinuteCellEdit& MinuteEdit() = 0;
    // The substitution fields found for the view shown (minute or nomenclature).
    virtual SubstitutionFields ShownSubstitutes() const = 0;
    // Puts the minute recordset on the line of the active row; false, with its
    // message, on a row that is no minute line.
    virtual bool SetTheMinuteRecordset(bool moveDown) = 0;
    // Keeps the values of the line of MinuteEdit() for a restore.
    virtual void RememberCurrentLineValues() = 0;
    // Recalculates and shows the line of MinuteEdit(); sets EditWasCancelled.
    virtual void RecalculateCurrentMinuteLine() = 0;
    // Recalculates the whole open minute (after a group change or a deletion).
    virtual void RecalculateOpenMinute() = 0;
    virtual void ShowMinuteTotals() = 0;
    // Marks the task `key` for recalculation, keeping its present totals.
    virtual void MarkTaskForRecalculation(const QString& key) = 0;
    virtual void WriteRecalcInAllWPRRecords() = 0;
    // The environment workbook's formulas may read the changed values.
    virtual void AskEnvironmentRefresh() = 0;
    virtual void RunModal(QDialog& dialog) = 0;
    virtual void GiveFocusTOActiveControl() = 0;
    // Redraws the group brackets shortly after a group level changed.
    virtual void StartGroupStructureTimer() = 0;
};

} // namespace minute
