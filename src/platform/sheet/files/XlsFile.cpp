// .xls workbooks read through LibreOffice, which converts them to .xlsx.
#include "platform/sheet/files/Files.h"
#include "platform/sheet/References.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace sheet {

namespace {

// Turns an .xls into a temporary .xlsx by running a converter as a child process, then loads the
// copy through ReadXlsx. The program comes from a process-wide setting, or from a search of the
// executable path while that is unset. Profile and output share one temporary folder that lives
// until ReadXls returns or throws, so the copy has to be read before then.
constexpr int XlsConversionTimeoutMs = 120000;

std::optional<QString>& XlsConverterSetting()
{
    static std::optional<QString> program;
    return program;
}

} // namespace

QString XlsConverterProgram()
{
    // A program set explicitly wins even if it cannot be run: ReadXls then throws ErrNoConverter
    // instead of falling back to the search.
    if (const auto& set = XlsConverterSetting())
        return *set;
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

void SetXlsConverterProgram(const QString& program)
{
    // An empty name clears the setting, which brings the search back.
    XlsConverterSetting() = program.isEmpty() ? std::nullopt : std::optional<QString>(program);
}

QStringList XlsConversionArguments(const QString& source, const QString& outputFolder, const QString& profileFolder)
{
    // its own profile, so that a LibreOffice the user has open neither takes the job nor blocks it
    return {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileFolder).toString(),
            QStringLiteral("--headless"),
            QStringLiteral("--convert-to"),
            QStringLiteral("xlsx"),
            QStringLiteral("--outdir"),
            outputFolder,
            QFileInfo(source).absoluteFilePath()};
}

void ReadXls(Workbook& workbook, const QString& path)
{
    const QString program = XlsConverterProgram();
    const QFileInfo programInfo(program);
    if (program.isEmpty() || !programInfo.isFile() || !programInfo.isExecutable())
        throw Error(ErrNoConverter, QStringLiteral("LibreOffice is needed to read %1 and was not found").arg(path));
    QTemporaryDir work;
    if (!work.isValid())
        throw Error(ErrFileUnreadable, QStringLiteral("No temporary folder to convert %1").arg(path));
    const QString output = work.filePath(QStringLiteral("out"));
    QDir().mkpath(output);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, XlsConversionArguments(path, output, work.filePath(QStringLiteral("profile"))));
    if (!process.waitForStarted())
        throw Error(ErrNoConverter, QStringLiteral("%1 could not be started to read %2").arg(program, path));
    if (!process.waitForFinished(XlsConversionTimeoutMs)) {
        // kill() does not wait, so the second wait lets the process end before its working folder
        // is deleted.
        process.kill();
        process.waitForFinished();
        throw Error(ErrFileUnreadable, QStringLiteral("The conversion of %1 did not end").arg(path));
    }
    // The complete base name drops only the last suffix: "a.b.xls" is looked for as "a.b.xlsx".
    const QString converted = QDir(output).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".xlsx"));
    // Success means a normal exit and an output file; the exit code is not consulted.
    if (process.exitStatus() != QProcess::NormalExit || !QFileInfo::exists(converted))
        throw Error(ErrFileUnreadable, QStringLiteral("%1 could not be converted: %2")
                                           .arg(path, QString::fromLocal8Bit(process.readAll()).trimmed()));
    ReadXlsx(workbook, converted);
}

} // namespace sheet
