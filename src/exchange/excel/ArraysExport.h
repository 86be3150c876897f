// The estimate's arrays, the printable sheets of its minute lines' calculation
// workbooks, gathered into one workbook opened in the office program; split into
// part files of 254 sheets, saved one by one, when there are more.
#pragma once

#include <QString>

#include <vector>

namespace dao {
class Database;
}

namespace excel {

// The export workbook's file in the temporary folder; part files add a three-digit number.
inline const QString ArraysExportName = QStringLiteral("XL-Virazevu");
constexpr int ArraysPerPartFile = 254;

// One task record of the estimate, in screen order.
struct ArrayTaskRecord {
    QString key;
    QString label;
    QString thirdLines;
    bool hasSubTasks = false;
};

// What the export reads of the estimate window.
class ArraysExportWindow {
public:
    virtual ~ArraysExportWindow() = default;
    // The estimate's task records in screen order; `current` receives the index of the
    // current task among them (-1 when none).
    virtual std::vector<ArrayTaskRecord> ArrayTaskRecords(int& current) = 0;
    // The estimate's database (its Minute table).
    virtual const dao::Database& ArraysEstimate() const = 0;
    virtual void GiveFocusTOActiveControl() = 0;
};

// The estimate window's tool that reaches the export.
class ArraysCommands {
public:
    virtual ~ArraysCommands() = default;
    virtual void ExportArraysToExcel() {}
};

// The tasks whose lines are exported: the current task alone, or when it has sub-tasks
// every task of its branch that has none, in screen order.
std::vector<ArrayTaskRecord> TasksOfArraysExport(const std::vector<ArrayTaskRecord>& records, int current);

// Gathers the arrays of the current task's minute lines into the export workbook and opens
// it (or offers its part files for saving); a line whose workbook cannot be used is reported
// and passed over, the estimate left as it is.
void ExportArraysToExcel(ArraysExportWindow& window);

} // namespace excel
