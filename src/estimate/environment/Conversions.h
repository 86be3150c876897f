// Older environment layouts brought to 37 sheets, and the repair from the master.
#pragma once

#include <QString>

namespace sheet {
class Workbook;
}
namespace estimatefile {
struct EstimateOptions;
}

namespace environment {

// A seven-sheet workbook gets the master's currencies page as sheet 8.
void ConvertSevenSheetEnviron(sheet::Workbook& book, const sheet::Workbook& master);
// An eight-sheet workbook gets the page of the user number columns as sheet 9.
void ConvertEightSheetEnviron(sheet::Workbook& book);
// Sheets inserted at 10 up to 37 (the former 10 and beyond move to the end,
// 20 to 37 named by texts 2806..2814 and 2816..2824); a longer workbook loses
// its sheets from 38 on with a warning. True when the workbook changed.
bool AddMissingEnvironSheets(sheet::Workbook& book, estimatefile::EstimateOptions& options);

// The name given to free sheet 20..37 when it is added.
QString AddedFreeSheetName(int sheetNumber);

// Copies the formats of the master's sheets 3 to 9 onto `book`; a failing
// sheet shows its error and the next one follows.
void RepairEnvironFromMaster(sheet::Workbook& book, const sheet::Workbook& master);

} // namespace environment
