// Groups brought in from workbooks: a frame (one sheet row per group to
// insert, its columns mapped to the group's reference, name, quantity and
// parameters by a heading row) converted to the transfer file XLGrp.TMP and
// read back as marks of the group list; and a composition sheet that replaces
// a group's rows.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace sheet {
class Sheet;
class Workbook;
} // namespace sheet

namespace groups {

class GroupList;

// The 29 labels the mapping row offers: reference, name, quantity, parameters 1 to 26.
QStringList FrameFieldLabels();
// The transfer file in TempFolder, and the mapping kept in UserSettingsFolder.
QString FrameTransferFile();
QString FrameMappingFile();

// The mapping row: the 256 labels kept from the last conversion, else the defaults.
QStringList ReadFrameMapping();

// Writes the mapping file from row 1 of `sheet`, then one block of XLGrp.TMP per
// row of `rows` (first and last row of each range, in order). The empty text, else the failure's.
QString ConvertFrameRows(const sheet::Sheet& sheet, const std::vector<std::pair<int, int>>& rows);

// One block of XLGrp.TMP.
struct FrameBlock {
    QString reference;
    QString name;
    double quantity = 0;
    QStringList parameters; // whole "PARAM-..." lines, at most 101
};
std::vector<FrameBlock> ReadFrameFile(const QString& path);

// The parameter lines a list row keeps of its block: in order, no more once
// their joined text reached 30001 characters, at most 32.
QStringList ImportedGroupParameters(const QStringList& lines);

// The list row a block names (both keys on the same row when both are given), -1 when none.
int FindFrameGroup(const GroupList& list, const FrameBlock& block);

// A composition row's ArticleFutureUse from its sheet texts: the labour option
// (column I), the sub-group codes (columns O and P), own time (Q) and kind (R).
QString PackRowFlags(const QString& option, const QString& codeO, const QString& codeP, double ownTime, int ownKind);

// Replaces the rows of group `index` by the rows of sheet 2 from row 3 down
// to the first row whose columns B to F are all empty, in one transaction of
// `workspace`, the base's own; a price-book base keeps column J too. Returns
// the empty text, else the failure's: the step that failed (deleting the old
// rows, writing the new) and the engine's words.
QString ReplaceGroupRowsFromSheet(dao::Workspace& workspace, const dao::Database& base, int index,
                                  const sheet::Workbook& book);

} // namespace groups
