// The main settings file TRWINV6.INI of the user settings folder: 99 lines in
// a fixed order, one value each, read into Globals at start and written back
// whole by every dialog that changes one of them.
#pragma once

#include <QString>

class QLocale;

namespace startup {

// The program version written into line 44 of the settings file.
inline const QString ProgramVersionText = QStringLiteral("6.10");

// What a server's user, password and folder lines (16 asterisks) and port line
// hold for the maker's hidden account.
inline const QString HiddenServerValue = QStringLiteral("****************");
inline const QString HiddenServerPort = QStringLiteral("**");
// The master template of the estimates' text documents, shipped in the program folder.
inline const QString DefaultWordMasterTemplate = QStringLiteral("TRMasterDocument.docx");

// Built-in host of the maker's first (n = 1) or second (n = 2) update server.
QString MakerServerHost(int n);
// Whether a server address names one of the maker's servers (blanks and case aside).
bool IsMakerServerHost(const QString& address);

// The texts the system's separators are taken from: 1000 and 1.01 written
// with two decimals and digit grouping, today's date and the current time in
// the short formats.
struct SystemFormatSamples {
    QString thousand;
    QString decimal;
    QString date;
    QString time;
};
SystemFormatSamples FormatSamples(const QLocale& locale);

// Sets DecimalSeparator, ThousandsSeparator, DateSeparator and TimeSeparator from the samples;
// ends the process when the system does not group thousands, when the decimal
// separator is neither "." nor "," or equals the thousands separator, or when
// the date or time has no separator.
void SetSystemSeparators(const SystemFormatSamples& samples);

// Reads the settings file into Globals (converting TRWINV5.INI on first use)
// after working out the separators of the default locale; checks line 1
// against the running program's folder. Ends the process when the file is
// missing or unreadable or the formats are unusable.
void LoadMainSettings();

// Writes the version file, then the 99 lines through TRWINV6.TMP renamed over
// TRWINV6.INI; on failure warns and leaves the old file as it was.
void SaveMainSettings();

// The settings file's full path.
QString MainSettingsFile();

} // namespace startup
