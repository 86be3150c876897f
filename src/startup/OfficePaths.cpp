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
};

const OfficeProgram Word{QStringLiteral("Word"), QStringLiteral("WINWORD.EXE"), QStringLiteral("TRAPPPath2.INI"),
                         QStringLiteral("MS WINWORD"), false};
const OfficeProgram Excel{QStringLiteral("Excel"), QStringLiteral("EXCEL.EXE"), QStringLiteral("TRAPPPaths.INI"),
                          QStringLiteral("MS EXCEL"), true};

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
    ui::FileDialogRequest request;
    request.title = Text(6143);
    // The office program here is soffice; the label stays the one users know.
    request.filter = QStringLiteral("Ms EXCEL (EXCEL.EXE)|excel.exe;soffice;libreoffice*");
    request.fileName = QStringLiteral("soffice");
    const QStringList chosen = ui::GetOpenFileNames(request);
    const QString program = chosen.isEmpty() ? QString() : chosen.first().trimmed();
    if (cancelled)
        *cancelled = program.isEmpty();
    if (program.isEmpty())
        return {};
    const QString settings = KnownUserSettingsFolder();
    const QString existing = GetFirstMatchingFile(settings + Excel.pathsFile);
    WriteTextLines(settings + (existing.isEmpty() ? Excel.pathsFile : existing), {Excel.pathsLabel, program});
    return IsProgramFile(program) ? program : QString();
}

} // namespace startup
