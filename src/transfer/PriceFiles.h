// Supplier price files: the text files a supplier configuration updates its
// article base from, and the offer of an update when a newer one is waiting.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace transfer {

// The language of a price file, upper case: the two characters after "LANG:"
// when its first line holds that tag, else the line's first two characters.
// A code other than EN, FR, ES, IT, DE, PT or CN, or an unreadable file, gives
// the program's own language (text 7078).
QString ReadPriceFileLanguage(const QString& path);

// The date a price file's name holds between "[" and "]" as two pairs of
// digits and a year ("[01022005]"): the date of the text "second pair, first
// pair, year" read in the locale's order of day and month. Null when the
// name holds no such date.
QDate BracketDateOfFileName(const QString& fileName);

// The newest local price file of the configurations sharing the price files
// of `configFile` (TRV-*.ini of the Windows folder), when it is newer than
// the last update of the configuration's base.
struct NewerPriceFile {
    QString Folder; // with its trailing separator
    QString File;
    QString ConfigFile; // the name of the configuration it belongs to
    QDate Date;
};
std::optional<NewerPriceFile> FindNewerPriceFile(const QString& configFile);

// CheckForNewerPriceFile: such a file offered to the user; on Yes the update
// window of its configuration is shown. True when it was shown.
bool CheckForNewerPriceFile(const QString& configFile, QWidget* owner);

} // namespace transfer
