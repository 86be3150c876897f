// The configurator command of a supplier configuration file (TRV-*.ini): the
// lines it wants in another settings file, the checks of the estimate's
// position, and the start of its outside program.
#pragma once

#include <QString>

#include <array>
#include <functional>

namespace attachments {

// What the last prepared or started configurator exchanges with the estimate.
struct ConfigurationExchange {
    QString ProgramPath;
    QString ConfigFile;
    QString SupplierDatabase;
    QString ExchangeFile;               // its answer file
    std::array<QString, 5> BinaryFiles; // the files it keeps beside the answer
    qint64 OutsideProgramTaskId = 0;    // the process started last, 0 when none
};
ConfigurationExchange& Exchange();

// The configuration file: a bare name lies in the Windows folder.
QString ConfigurationFilePath(const QString& configFile);

// AppendConfiguredIniLines: the [APPENDTOINI] block of lines added at the end
// of its file of the Windows folder unless the file holds it already.
// `failed` (after a message) when the file is missing or cannot be rewritten.
void AppendConfiguredIniLines(const QString& configFile, bool& failed);

// RunConfigurationCommand: the lines appended, the estimate's position
// checked (the minute view, a minute line outside a configuration block),
// then the configurator started.
void RunConfigurationCommand(const QString& configFile);

// LaunchConfigurationTool: with `waitOnly` only checks whether the started
// configurator still runs; with `prepareOnly` only loads the exchange
// settings. Otherwise starts [INSTALL] program with the arguments of its
// [EXCHANGE] command line (split as a command line, never run by a shell),
// after the exchange folder is emptied (`clearExchangeFolder`, minute view)
// and the [CREATEFIRST] file written in it; [INSTALL] extendenvironpath
// extends the configurator's search path, never the program's own. A missing program is named in a message.
void LaunchConfigurationTool(bool waitOnly, bool clearExchangeFolder, const QString& configFile, bool prepareOnly);

// Who checks a supplier's price-list page once a configurator started from a
// configuration that allows remote upgrades ([UPGRADE] allowremoteupgrade and
// remotehttpaddress): called with the page and the configuration file.
void SetPriceListCheckArming(std::function<void(const QString& page, const QString& configFile)> arm);
// Who stops that check: its timer off and, with `over`, its retries spent (a new
// arming starts it again). The update windows stop it as they open; a failed update ends it.
void SetPriceListCheckStopping(std::function<void(bool over)> stop);
void StopPriceListCheck(bool over);

// The program's exchange folder: every configurator exchanges in a folder of
// its own inside it.
QString ConfigurationExchangeRoot();

// A configuration's exchange folder ([EXCHANGE] exchangedir; a relative name
// lies in the exchange folder), with its separator; empty when it is not set
// or names a folder outside the program's exchange folder.
QString ConfigurationExchangeFolder(const QString& configFile);

// Text of the refusal of an exchange folder outside the program's.
inline constexpr int TxtExchangeFolderOutside = 9265;

// EmptyConfigurationExchangeFolder: the exchange folder made when missing,
// and the files the exchange uses (its answer file and kept files) deleted
// from it; a folder outside the program's exchange folder is refused.
// `failed` after a message.
void EmptyConfigurationExchangeFolder(const QString& configFile, bool& failed);

} // namespace attachments
