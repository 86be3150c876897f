// The language string table, loaded at start from the language resource file
// "TRRes*.dll" of the program folder (a text file: line 32 is text 101).
#pragma once

#include <QString>
#include <QStringList>

namespace startup {

// Result of reading a language resource file into the table.
enum class LanguageFileRead { Loaded, CannotOpen, TooManyRows };

// Reads `path` into G().LanguageStrings; `identity` receives its line 2.
LanguageFileRead ReadLanguageFile(const QString& path, QString* identity = nullptr);

// Loads the table at start, and Qt's translations of its language (text 7078)
// when they are installed; ends the process with its box when the file is
// missing, duplicated, unreadable or too long.
void LoadResourceFile();

// The kind-column codes as this program spells them, in the order of the
// translated lists ("/FO-PR/FO-PV/.../").
inline const QString KindColumnCodes =
    QStringLiteral("/FO-PR/FO-PV/FO-PF/FO-PP/MO-PF/FO-QT/MO-QT/MO-PR/MO-PV/MN-PR/MN-PV/MO-HR/");

// Translates a code word through a slash-separated list of translated words.
QString CVMULTILANG(const QString& code, const QString& list);

// Mode 1: "&H40C / 1036"; mode 2: the language's name; other modes: empty.
QString GetSystemLanguage(int mode);

} // namespace startup
