/*
 * Finds the supplier base that a configuration file names and copies it into database directory 9
 * when it is missing. Values are read from the configuration file at each call, with nothing
 * cached. ConfigurationBaseFile only builds a path, while EnsureConfigurationDatabase tests the
 * name and the folder, copies the base and reports failures in a message. Both put a name behind
 * the folder only after IsBareFileName has accepted it.
 */
#include "attachments/SupplierConfigurations.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>

namespace attachments {

using startup::Text;

namespace {

constexpr int SupplierBaseDirectory = 9;

// Copies `source` to `target` through a temporary name beside it; the error text when it fails.
QString CopyConfigurationBase(const QString& source, const QString& target)
{
    QFile input(source);
    const QString temporary = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a part file left by an interrupted copy would make each
    // later one fail.
    QFile::remove(temporary);
    if (!input.copy(temporary))
        return input.errorString();
    QFile copy(temporary);
    // The target gets its name only after the copy is complete, so a half-written base is not
    // taken for a present one. The rename fails if the target already exists.
    if (!copy.rename(target)) {
        const QString error = copy.errorString();
        QFile::remove(temporary);
        return error;
    }
    return QString();
}
} // namespace

bool IsBareFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

bool SupplierDirectoryAcceptsWriting(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QFile check(folder + QStringLiteral("checkdata.tmp"));
    // Opening alone is not enough: at least one byte must be written, so a full disk is noticed as
    // well.
    const bool written = check.open(QIODevice::WriteOnly | QIODevice::Truncate) && check.write("test\r\n") > 0;
    check.close();
    check.remove();
    return written;
}

QString SupplierBaseFolder()
{
    return startup::G().DatabaseDirectories[SupplierBaseDirectory].trimmed();
}

QString ConfigurationValue(const QString& section, const QString& key, const QString& configFile)
{
    constexpr int configurationValueSize = 256;
    return ini::GetPrivateProfileString(section, key, QString(), configurationValueSize, configFile).trimmed();
}

bool ConfigurationSwitch(const QString& section, const QString& key, const QString& configFile)
{
    return ConfigurationValue(section, key, configFile).toUpper() == QLatin1String("YES");
}

QString ConfigurationBaseFile(const QString& configFile, const QString& extension)
{
    const QString name = ConfigurationValue(QStringLiteral("UPGRADE"), QStringLiteral("databasename"), configFile);
    const QString folder = SupplierBaseFolder();
    // The name is tested with and without its extension, since an empty name plus ".TRB" gives
    // ".TRB", which would pass on its own.
    if (folder.isEmpty() || !IsBareFileName(name) || !IsBareFileName(name + extension))
        return QString();
    return folder + name + extension;
}

void EnsureConfigurationDatabase(const QString& configFile, bool& failed)
{
    failed = false;
    const QString name = ConfigurationValue(QStringLiteral("UPGRADE"), QStringLiteral("databasename"), configFile) +
                         QStringLiteral(".TRB");
    const QString source = ConfigurationValue(QStringLiteral("INIDATABASE"), QStringLiteral("pathandfile"), configFile);
    const QString folder = SupplierBaseFolder();
    // chopped(4) takes the ".TRB" off again, so that a missing databasename is recognised as
    // empty.
    const bool safeName = IsBareFileName(name.chopped(4)) && IsBareFileName(name);
    // A base that is present ends the work here, before the write test and without comparing it to
    // the source.
    if (!folder.isEmpty() && safeName && QFileInfo::exists(folder + name))
        return;
    if (!SupplierDirectoryAcceptsWriting(folder)) {
        ui::MsgBox(Text(3461) + QStringLiteral("\r\n\r\n") + Text(6628), ui::vbCritical, Text(1528));
        failed = true;
        return;
    }
    // The configuration names the base: it must stay a file of directory 9.
    if (!safeName || source.isEmpty()) {
        ui::MsgBox(Text(3404) + QLatin1Char(' ') + name, ui::vbCritical, Text(1803));
        failed = true;
        return;
    }
    const QString error = CopyConfigurationBase(source, folder + name);
    if (error.isEmpty())
        return;
    ui::MsgBox(Text(3404) + QLatin1Char(' ') + source + QStringLiteral("\r\n\r\n") + error, ui::vbCritical, Text(1803));
    failed = true;
}

} // namespace attachments
