// The calculation workbook of a group: kept whole in the group's XtendedCalc
// field, cached per group in the temporary folder while the group is marked
// for insertion in browse mode. Sheet 1 is the free calculation sheet, sheet 2
// the composition rows from row 3 under a title and a heading row, their
// quantities (column A) being the workbook's own values or formulas.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace sheet {
class Workbook;
}

namespace groups {

inline constexpr int CalcSheet = 1;
inline constexpr int RowsSheet = 2;
inline constexpr int FirstCalcRow = 3;
// GROUP_QUANTITY: the quantity of the group being inserted.
inline constexpr char GroupQuantityName[] = "GROUP_QUANTITY";

// Stores the file at `file` into the memo `field` of group `index` (emptied
// when `file` is empty), in one transaction; the empty text, else the failure's.
QString StoreFileInGroup(const dao::Database& base, int index, const QString& field, const QString& file);

// TempFolder + the base's file name less its last four characters + the key
// in seven digits + ".gts" (Walls.GRP, group 42: Walls0000042.gts).
QString GroupCalcCacheFile(const QString& basePath, int index);
// Deletes the cache files of the base (at most 201).
void DeleteGroupCalcCaches(const QString& basePath);

// Whether group `index` keeps a workbook.
bool HoldsGroupCalc(const dao::Database& base, int index);

// Reads the group's workbook into `book`: its cache file when one reads, else
// its field. False, with the failure's text in `error` and `book` emptied,
// when neither reads. Then names the sheets, writes the composition rows and
// the estimate's variables, GROUP_QUANTITY 1, and recalculates.
bool LoadGroupCalcWorkbook(const dao::Database& base, const QString& basePath, int index, sheet::Workbook& book,
                           QString& error);

// The check's read test: the group's stored workbook, when the field holds
// at least 11 bytes, written to TempTST.VTS of the temporary folder (deleted
// first) and read. False, with the failure's text, only when a stored
// workbook does not read.
bool StoredGroupCalcReads(const dao::Database& base, int index, QString& error);

// A minute line's copy of a calculation workbook read from `path` into
// `book` with the active estimate's variables and GROUP_QUANTITY 1,
// recalculated, sheet 1 current.
// False with the failure's text, `book` then untouched.
bool ReadRetrievedGroupCalc(const QString& path, sheet::Workbook& book, QString& error);

// The rows of group `index` on sheet 2 from row 3: their own columns B to H from the base.
void WriteCompositionRows(const dao::Database& base, int index, sheet::Workbook& book);

// Sheet 1 and sheet 2 named; the title and headings of sheet 2.
void NameGroupCalcSheets(sheet::Workbook& book);
// Exactly two sheets: an empty second one added, or those past the second deleted.
void EnsureTwoSheetsInGroupCalc(sheet::Workbook& book);
// The active estimate's variables as names (values with "." as decimal
// point), the names of variables no longer defined removed; GROUP_QUANTITY 1.
// With no estimate open the names stay as stored; GROUP_QUANTITY 1 when missing.
void LoadENVVarInGroupCalc(sheet::Workbook& book);

// Edit mode: replaces the group's workbook by `book` in one transaction; the
// empty text, else the failure's text (the stored workbook then stays).
QString StoreGroupCalcInBase(const dao::Database& base, int index, sheet::Workbook& book);
// Browse mode: the cache file keeps `book` while the group is marked, else goes.
void KeepGroupCalcInCache(const QString& basePath, int index, bool marked, sheet::Workbook& book);

// Makes a plain group a calculation group: an empty calculation sheet before
// its rows, whose quantities move two rows down under the title and heading
// rows. Stored at once; the empty text, else the failure's text.
QString CreateGroupCalc(const dao::Database& base, int index);
// Makes the group a plain one again (its workbook emptied).
QString KillGroupCalc(const dao::Database& base, int index);

} // namespace groups
