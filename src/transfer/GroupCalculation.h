// A calculation group at insertion: its workbook given the inserted quantity,
// its rows and labels read from the evaluated sheets, the tags of its Word
// document answered from them, and the copies of the workbook and the
// document that go with the first inserted line.
#pragma once

#include "transfer/Globals.h"
#include "transfer/GroupRows.h"
#include "transfer/TransferFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace dao {
class Database;
}
namespace sheet {
class Workbook;
}

namespace transfer {

// The labels the result area (Z1:AA3 of sheet 1) gives the inserted group.
struct GroupCalcLabels {
    QString unit;        // empty: the group's own
    QString name;        // empty: the group's own
    double quantity = 0; // 0: the inserted quantity
};
GroupCalcLabels ReadGroupCalcLabels(const sheet::Workbook& book);

// GROUP_QUANTITY defined as `quantity` (written with "."), the book recalculated.
void SetGroupQuantity(sheet::Workbook& book, double quantity);

// ApplyImportedParameter: an assignment "B12=3,5" of a frame import written
// into that cell of the calculation sheet, as a number ("." or "," as the
// decimal separator) or as the text after "="; false, nothing written, when
// the reference names no cell or the number is none.
bool ApplyImportedParameter(sheet::Workbook& book, const QString& assignment, bool asNumber);
// The parameter lines of a frame import ("PARAM-NUMBER:B12=3,5",
// "PARAM-TEXT:AA3=oak") applied in order; other lines are ignored. The book
// is recalculated when any cell was written.
void ApplyImportedParameters(sheet::Workbook& book, const QStringList& lines);

// The rows of the evaluated rows sheet (sheet 2 from row 3): texts and
// quantity from the sheet, labour from the stored row at the same place.
// "-" or "I" in the quantity makes a text row; a virtual row whose column 25
// says so is one. `badRow` is the first sheet row whose quantity is no number.
struct CalcRowsRead {
    std::vector<GroupRow> rows;
    int badRow = 0;
};
CalcRowsRead ReadCalcRows(const sheet::Workbook& book, const std::vector<GroupRow>& stored);

// WriteVirtualRowLines: lines 6 to 20 of a virtual row's record from its
// columns 26 to 69 (flags, kind, named fields); gives the first items of its
// line 21, before its quantity per unit and level.
QStringList WriteVirtualRowLines(const GroupRow& row, TransferArticle& record);

// A calculation sub-group evaluated for its row: GROUP_QUANTITY the row's
// quantity, the hand-over column pasted into its calculation sheet; false
// when the paste cannot be made (no column, locked cells of a protected
// sheet, a refusal of the sheet).
bool EvaluateCalcSubGroup(sheet::Workbook& book, const GroupRow& row);

// A document tag's code ("RQV-", "RQW-", "CET-", "CEW-") and argument answered
// from the group: a row's quantity text or a cell's text of sheet 1; none
// when the argument names no such row or cell. `book` is null for a plain
// group, whose rows are `rows`.
std::optional<QString> GroupTagValue(const QString& code, const QString& argument, const sheet::Workbook* book,
                                     const std::vector<GroupRow>& rows);

// The copies that go with a group's first inserted line.
inline constexpr char GroupDocumentCopy[] = "TRMsWord000001.dot";
inline constexpr char GroupWorkbookCopy[] = "TRMsXL000001.vts";

struct GroupAttachmentRequest {
    bool document = false; // the group's Word document, its tags filled
    bool workbook = false; // the calculation group's workbook as evaluated
};

// Deletes the copies of an earlier run, then writes those asked for: the
// workbook (when `book` is given) and the document of group `key` of `base`
// (when it keeps one), its tags filled through `values`.
// `step` shows each step's text.
void PrepareGroupAttachments(const GroupAttachmentRequest& request, const dao::Database& base, long key,
                             sheet::Workbook* book, const GroupTagValues& values, const GroupStepShown& step);
// DeleteUnwantedAttachmentCopies: the copies not asked for are removed.
void DeleteUnwantedAttachmentCopies(const GroupAttachmentRequest& request);

} // namespace transfer
