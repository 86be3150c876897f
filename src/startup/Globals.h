// Program-wide values of the start-up and shared services.
#pragma once

#include <QString>

#include <array>

namespace startup {

constexpr int FirstTextNumber = 101;
constexpr int LastTextNumber = 10000;

struct Globals {
    // Language table: entry n is text n (101..10000); entries the file does not reach stay empty.
    std::array<QString, LastTextNumber + 1> LanguageStrings;
    bool ChineseLanguage = false;

    // The command line: the estimate file to open, or empty.
    QString CommandLineFile;
    bool WindowsVistaOrLater = false;

    // Decimal separator of the system, "." or ",".
    QString DecimalSeparator = QStringLiteral(".");

    // Zip service: the archive ZipFilesToArchive writes; where UnzipArchive
    // extracts (a folder when the archive's names are kept, else the exact file).
    QString ZipArchivePath;
    QString UnzippedFilePath;

    // Folders, each with its trailing separator.
    QString SystemFolder;
    QString TempFolder;
    QString WindowsFolder;
    QString UserSettingsFolder;
    bool TerminalServerMode = false;
};

// The one instance; tests reset it with ResetGlobals.
Globals& G();
void ResetGlobals();

// Text n of the language table; empty outside 101..10000.
QString Text(int n);

} // namespace startup
