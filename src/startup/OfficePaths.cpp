#include "startup/OfficePaths.h"

#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace startup {

namespace {

struct OfficeProgram {
    QString registryName; // the program's key under an Office version
    QString fileName;     // appended to a registered install folder
    QString pathsFile;    // in the user settings folder
    QString pathsLabel;   // line 1 of the paths file
    bool workbook;
    int askTitle;      // of the file dialog that asks where it is
    QString askFilter; // the office program here is soffice; the label stays the one users know
};

const OfficeProgram Word{QStringLiteral("Word"),
                         QStringLiteral("WINWORD.EXE"),
                         QStringLiteral("TRAPPPath2.INI"),
                         QStringLiteral("MS WINWORD"),
                         false,
                         6144,
                         QStringLiteral("Ms WINWORD (WINWORD.EXE)|Winword.exe;soffice;libreoffice*")};
const OfficeProgram Excel{QStringLiteral("Excel"),
                          QStringLiteral("EXCEL.EXE"),
                          QStringLiteral("TRAPPPaths.INI"),
                          QStringLiteral("MS EXCEL"),
                          true,
                          6143,
                          QStringLiteral("Ms EXCEL (EXCEL.EXE)|excel.exe;soffice;libreoffice*")};

const QString NotFound = QStringLiteral("CANCELED");

QString VersionLabel(const QString& version, bool workbook)
{
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt();
    if (major >= 12)
        return workbook ? QStringLiteral("VS") : QStringLiteral("XP");
    if (major >= 10)
        return QStringLiteral("XP");
    switch (major) {
    case 9: return QStringLiteral("2000");
    case 8: return QStringLiteral("97");
    case 7: return QStringLiteral("95");
    default: return {};
    }
}

// LibreOffice reads and writes the current formats: it answers as the newest version.
bool IsOfficeSuite(const QString& path)
{
    const QString name = QFileInfo(path).fileName().toLower();
    return name == QLatin1String("soffice") || name == QLatin1String("soffice.bin") ||
           name.startsWith(QLatin1String("libreoffice"));
}

// Only a program is ever started: a path naming anything else counts as none.
bool IsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

QString Locate(const OfficeProgram& program, QString& path)
{
    path.clear();
    QString label;
    for (const char* version : {"16.0", "15.0", "14.0", "13.0", "12.0", "11.0", "10.0", "9.0", "8.0", "7.0"}) {
        const QString key = QStringLiteral("Software\\Microsoft\\Office\\") + QLatin1String(version) +
                            QLatin1Char('\\') + program.registryName + QStringLiteral("\\InstallRoot");
        const QString root = ReadRegistryString(registry::HKEY_LOCAL_MACHINE, key, QStringLiteral("Path"), NotFound);
        if (root != NotFound && (root.isEmpty() || root.endsWith(QLatin1Char('/')))) {
            path = root;
            label = VersionLabel(QLatin1String(version), program.workbook);
            break;
        }
    }
    if (!path.isEmpty())
        path += program.fileName;

    if (path.isEmpty()) {
        path = DefaultOfficeProgram();
        const QString settings = KnownUserSettingsFolder();
        const QString pathsFile = GetFirstMatchingFile(settings + program.pathsFile);
        if (!pathsFile.isEmpty()) {
            const QStringList lines = ReadTextLines(settings + pathsFile).value_or(QStringList());
            QString line = lines.value(0);
            if (line.trimmed() == program.pathsLabel)
                line = lines.value(1);
            path = line.trimmed();
        }
        if (!IsProgramFile(path))
            path.clear();
        if (!path.isEmpty() && label.isEmpty() && IsOfficeSuite(path))
            label = VersionLabel(QStringLiteral("16.0"), program.workbook);
    }
    if (!path.isEmpty() && !IsProgramFile(path)) {
        path.clear();
        label.clear();
    }
    return label;
}

// Asks the user where the program is and writes the answer into its paths file, which
// is replaced (under the name it already has in any letter case).
QString AskForInstallation(const OfficeProgram& program, bool* cancelled)
{
    ui::FileDialogRequest request;
    request.title = Text(program.askTitle);
    request.filter = program.askFilter;
    request.fileName = QStringLiteral("soffice");
    const QStringList chosen = ui::GetOpenFileNames(request);
    const QString path = chosen.isEmpty() ? QString() : chosen.first().trimmed();
    if (cancelled)
        *cancelled = path.isEmpty();
    if (path.isEmpty())
        return {};
    const QString settings = KnownUserSettingsFolder();
    const QString existing = GetFirstMatchingFile(settings + program.pathsFile);
    WriteTextLines(settings + (existing.isEmpty() ? program.pathsFile : existing), {program.pathsLabel, path});
    return IsProgramFile(path) ? path : QString();
}

} // namespace

QString DefaultOfficeProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return found.isEmpty() ? G().OfficeInstallProgram : found;
}

QString LocateWordInstallation(QString& path)
{
    return Locate(Word, path);
}

QString LocateExcelInstallation(QString& path)
{
    return Locate(Excel, path);
}

QString AskForExcelInstallation(bool* cancelled)
{
    return AskForInstallation(Excel, cancelled);
}

QString AskForWordInstallation(bool* cancelled)
{
    return AskForInstallation(Word, cancelled);
}

} // namespace startup
