// Where the word processor and the spreadsheet program are, with a label of
// their version. The office program here is LibreOffice (soffice): it answers
// as a current version ("XP" for documents, "VS" for workbooks).
#pragma once

#include <QString>

namespace startup {

// The version label of the word processor ("XP", "2000", "97", "95", or empty);
// `path` receives the program's full path, or empty when none was found.
QString LocateWordInstallation(QString& path);

// The version label of the spreadsheet program ("VS", "XP", "2000", "97", "95",
// or empty); `path` receives the program's full path, or empty.
QString LocateExcelInstallation(QString& path);

// Asks the user where the spreadsheet program is (file dialog titled text
// 6143) and keeps the answer in TRAPPPaths.INI of the user settings folder.
// The chosen program; empty on Cancel or when the chosen file does not exist
// (it is kept all the same); `cancelled`, when given, tells the two apart.
QString AskForExcelInstallation(bool* cancelled = nullptr);

// The same for the word processor: text 6144, TRAPPPath2.INI.
QString AskForWordInstallation(bool* cancelled = nullptr);

// The office program's usual place: soffice on the search path, else the
// LibreOffice install folder (Globals::OfficeInstallProgram).
QString DefaultOfficeProgram();

} // namespace startup
