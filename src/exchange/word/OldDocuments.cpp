#include "exchange/word/OldDocuments.h"

#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/OfficePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace word {

namespace {

constexpr int DocConversionTimeoutMs = 120000;
// The stored document is in the older format and the office program could not convert it.
constexpr int OldDocumentNotConvertedText = 9485;

bool IsDocxPackage(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("PK\x03\x04");
}

// The converted copy of `source` in `work`; empty when the office program made none.
QString ConvertedCopy(const QString& program, const QString& source, const QTemporaryDir& work)
{
    const QString output = work.filePath(QStringLiteral("out"));
    QDir().mkpath(output);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Its own profile, so that an office program the user has open neither takes the job nor blocks it.
    process.start(program, {QStringLiteral("-env:UserInstallation=") +
                                QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                            QStringLiteral("--outdir"), output, source});
    if (!process.waitForStarted())
        return {};
    if (!process.waitForFinished(DocConversionTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const QString converted = QDir(output).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".docx"));
    return process.exitStatus() == QProcess::NormalExit && IsDocxPackage(converted) ? converted : QString();
}

} // namespace

bool ConvertOldDocumentInPlace(const QString& path)
{
    if (IsDocxPackage(path))
        return true;
    QString program;
    startup::LocateWordInstallation(program);
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("document.doc"));
    const QString converted = !program.isEmpty() && work.isValid() && QFile::copy(path, source)
                                  ? ConvertedCopy(program, source, work)
                                  : QString();
    const QString replacement = path + QStringLiteral(".new");
    QFile::remove(replacement);
    if (converted.isEmpty() || !QFile::copy(converted, replacement) || !QFile::remove(path) ||
        !QFile::rename(replacement, path)) {
        QFile::remove(replacement);
        ui::MsgBox(startup::Text(OldDocumentNotConvertedText), ui::vbExclamation);
        return false;
    }
    return true;
}

} // namespace word
