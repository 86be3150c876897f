/*
 * Writes a workbook copy to disk and starts the spreadsheet program on it, stopping with false at
 * the first step that fails. The old file goes first, then the copy is adjusted and written, and
 * the program is started last. The changes are made on the copy, which is why the caller's book
 * can be const.
 */
#include "sheetdialogs/OfficeExport.h"

#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/OfficePaths.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace sheetcommands {

namespace {

constexpr int FileHeldText = 3434, FileHeldEndText = 1075, WriteFailedText = 3307;

// Formats below the last used row are dropped; no reference moves.
void TrimBelowLastUsed(sheet::Sheet& s)
{
    // With row 40 the last used of 200, rows 41 to 200 are cleared across the full width; when the
    // last row is used there is nothing to clear.
    const int last = s.usedRange().row2;
    if (last < s.rowCount())
        s.clear(sheet::Range{last + 1, 1, s.rowCount(), sheet::MaxCols}, sheet::ClearKind::Formats);
}

} // namespace

bool OpenCopyInSpreadsheetProgram(const sheet::Workbook& book, const QString& path,
                                  std::initializer_list<int> trimmedSheets)
{
    using startup::Text;
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        ui::MsgBox(Text(FileHeldText) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(FileHeldEndText),
                   ui::vbCritical);
        return false;
    }
    QString program;
    // One call gives two answers: `program` receives the path, used at the end, and the returned
    // text decides about the print names.
    const bool withoutPrintNames = startup::LocateExcelInstallation(program) == QLatin1String("VS");
    sheet::Workbook copy;
    copy.copyFrom(book);
    for (const int index : trimmedSheets)
        if (index <= copy.sheetCount())
            TrimBelowLastUsed(copy.sheet(index));
    // Scope 0 is tried besides each sheet number, since a name can belong to the workbook or to a
    // single sheet.
    if (withoutPrintNames)
        for (const QString& name : {QStringLiteral("Print_Area"), QStringLiteral("Print_Titles")})
            for (int scope = 0; scope <= copy.sheetCount(); ++scope)
                copy.deleteName(name, scope);
    QString failure;
    try {
        copy.write(path, sheet::FileFormat::Xlsx);
    } catch (const sheet::Error& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull()) {
        ui::MsgBox(Text(WriteFailedText) + QLatin1Char(' ') + path + QStringLiteral("\r\n\r\n") + failure,
                   ui::vbCritical);
        return false;
    }
    // The user is asked only after the file is written, so cancelling here returns false but
    // leaves the copy at `path`.
    if (program.isEmpty()) {
        bool cancelled = false;
        program = startup::AskForExcelInstallation(&cancelled);
        if (cancelled || !QFileInfo(program).isFile())
            return false;
    }
    return shell::StartProgram(program, {path});
}

} // namespace sheetcommands
