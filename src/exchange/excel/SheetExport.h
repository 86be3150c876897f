// The sheet of the active estimate's view written as a workbook file: the minute or
// nomenclature rows copied clean into the buffer workbook, and the office program
// located (asked for when unknown) and started on a file.
#pragma once

#include <QString>

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace excel {

class WorkbookTrimming;

// The sheet export's file in the temporary folder.
inline const QString SheetExportFileName = QStringLiteral("TRXLBORD.xlsx");
// The environment export's file in the temporary folder.
inline const QString EnvironmentExportFileName = QStringLiteral("XLHeadSh.xlsx");

// Fills `buffer` (the main window's buffer workbook 1, cleared) with rows of the active
// estimate window's minute sheet: the selection with `selectionOnly`, else in view N the
// whole sheet and elsewhere the task block of the active cell. Row 1 holds the column
// headings; hidden, narrow and technical columns are left out; print area and titles set.
// `failed`: no task block was found (the user was told, the windows enabled again).
void CopyMinuteSheetToBuffer(bool& failed, bool selectionOnly, sheet::Workbook& buffer);

// Writes the sheet of the active view as a workbook: views A and B from `source` (the
// estimate workbook; in B the user's pictures and drawings when asked for), M and N through
// CopyMinuteSheetToBuffer, E the environment workbook as XportToExcel writes it; A, B, M
// and N carry the estimate's variables as defined names. An empty `path` becomes
// the temporary folder's sheet export file (the caller's variable receives it) and the
// office program is started on the file once written; a given path is used as it stands.
// True when the file was written; otherwise the user was told, chose Cancel, or `failure`
// (when given) receives what went wrong for the caller's message.
bool ExportSheetToExcel(const sheet::Workbook& source, QString& path, QString* failure = nullptr);

// The environment workbook `environment` of the window whose `sheets` these are, trimmed of its empty rows and
// columns, written to the temporary folder's environment export file (with the Chinese
// string table its current sheet only, as values) and opened in the office program. The
// user is told when the old file cannot go or the new one cannot be written.
void XportToExcel(WorkbookTrimming& estimate, sheet::SheetView& environment);

// The office program's path: found, or asked for (and kept in TRAPPPaths.INI); empty when
// none is known. `cancelled`: the user closed the question without a choice.
QString LocateOrAskExcel(bool& cancelled);
// Starts `program` on `file` without waiting for it; nothing with an empty program.
void StartExcelOn(const QString& program, const QString& file);

} // namespace excel
