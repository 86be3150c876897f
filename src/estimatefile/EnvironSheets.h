// The two workbooks an estimate keeps as whole files in its EnvironTable:
// record 1 the environment workbook, record 2 the bill-of-quantities
// workbook, each in our own workbook format.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace sheet {
class Workbook;
}

namespace estimatefile {

struct EstimateOptions;

// The work file of the environment workbook of `slot` in TempFolder ("DATS" + four digits + ".TMP").
QString EnvironWorkFile(int slot);
// The work file of the bill-of-quantities workbook in TempFolder.
QString BordereauWorkFile();

// What the store needs of the estimate window.
struct EnvironStoreWindow {
    int slot = 0;
    sheet::Workbook* bordereau = nullptr; // F1Book1 index 0
    bool* RecordEnvironSheet = nullptr;   // the environment workbook must be stored; cleared once stored
    qint16 CurrentTabVCI = 0;             // the environment sheet shown
};

// Stores the environment work file into record 1 (unless `billOnly`, and only
// when RecordEnvironSheet is set and the work file exists) and the
// bill-of-quantities workbook into record 2 of EnvironTable of the open
// estimate, recording the outcome in "Dont_Load_Env" / "Dont_Load_Bord".
// Returns true when a workbook could not be stored: its error box has been
// shown and the store stops there; the estimate stays open.
bool StoreSheetsInEnvironTable(const dao::Database& database, const EnvironStoreWindow& window, bool billOnly);

// Reads record 2 of EnvironTable into `bordereau` and gives it the window's
// three palette colours. Returns true (not loaded) when there is no usable
// stored workbook: none was stored, the last store failed (information box),
// or it cannot be read or lacks its two sheets (error box, once; the workbook is then empty). The
// caller rebuilds the sheet from the task records.
bool LoadBordereauSheet(const dao::Database& database, sheet::Workbook& bordereau, const EstimateOptions& options);

// Reads record 1 of EnvironTable into `environment` through the slot's work
// file, and gives the sheet shown when it was stored in `currentSheet`.
// Returns true (not loaded) when "Dont_Load_Env" is set, nothing was stored,
// or the stored workbook cannot be read (error box; the workbook is then
// empty): the environment view then builds its workbook anew.
bool LoadEnvironSheet(const dao::Database& database, int slot, sheet::Workbook& environment, int& currentSheet);

// Hides the columns from 10 on of sheet 1 of the bill-of-quantities workbook;
// the current sheet stays as it was.
void TidyMainBookAfterLoad(sheet::Workbook& bordereau);

} // namespace estimatefile
