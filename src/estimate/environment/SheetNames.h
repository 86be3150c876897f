// Names, fixed labels, tab bar and locks of the environment workbook.
#pragma once

#include <QString>

class QTabBar;

namespace sheet {
class Workbook;
}

namespace estimatefile {
struct EstimateOptions;
}

namespace environment {

// The lock string brought to 67 characters: cut, or padded with blanks.
QString LockString67(const QString& locks);

// Whether the program's tab bar shows a tab for `sheetNumber` under the option words.
bool SheetTabShown(const estimatefile::EstimateOptions& options, int sheetNumber);

// The imposed names of sheets 3, 4, 5, 6, 8 and 10 to 19 (each only when it
// differs without regard to case); a shorter workbook skips the missing ones.
void AssignLockedNames(sheet::Workbook& book);

// The imposed names, the fixed labels of sheets 2 to 9, then the tab bar when one is given.
void AssignSheetNamesIn(sheet::Workbook& book, const estimatefile::EstimateOptions& options, QTabBar* tabs);

// Rebuilds the tab bar (caption the sheet name, data "A" + the sheet number)
// and keeps the current sheet on a shown tab.
void FillTheSheetBar(sheet::Workbook& book, const estimatefile::EstimateOptions& options, QTabBar& tabs);

// The sheet a tab stands for, 0 when its key cannot be read.
int TabSheetNumber(const QTabBar& tabs, int index);

// Cleans every sheet name: the default name of text 1468 becomes text 1460,
// then up to 10 apostrophes or double quotes are taken out one by one.
void RemoveCharsInTabs(sheet::Workbook& book);

// The name of sheet 2, given text 1316 first when empty.
QString GetEnvironSheet2Name(sheet::Workbook& book);

// A sheet name as a reference prefix: quoted when it is no plain word ("'a b'!").
QString SheetReference(const QString& name);

// Sheet 2 H7, the environment's cost price: the costs of the labour and supply pages, the
// roundings of the tasks' unit costs and the costs typed on the tasks.
QString CostPriceFormula(const sheet::Workbook& book);

// The lock questions of the editing code (true: refused).
bool IsThatSheetLocked(const sheet::Workbook& book, const estimatefile::EstimateOptions& options);
// `quiet` false shows the reason of a refusal.
bool IsEnvironCellSharedLocked(const sheet::Workbook& book, const estimatefile::EstimateOptions& options, bool quiet);
bool IsEnvironSelectionProtected(const sheet::Workbook& book, qint16 priceMode);

} // namespace environment
