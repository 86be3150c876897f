#include "requests/RequestFile.h"

#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/LanguageTable.h"
#include "startup/LocalWorkFolders.h"

#include <QFile>

namespace requests {

using startup::Text;

namespace {

const QString FileTitle = QStringLiteral("Handling file for Virazevu Request");

QString Coded(QString text)
{
    return text.replace(QLatin1Char('\r'), QChar(255)).replace(QLatin1Char('\n'), QChar(254));
}

QString Decoded(QString text)
{
    return text.replace(QChar(255), QLatin1Char('\r')).replace(QChar(254), QLatin1Char('\n'));
}

QString ErrorDetail(const QFile& file)
{
    return Text(2538) + QLatin1Char(' ') + QStringLiteral("%1").arg(int(file.error()), 6, 10, QLatin1Char('0')) +
           QLatin1Char('\n') + file.errorString();
}

} // namespace

QString ChooseRequestFile(const QString& lastFile, bool save)
{
    ui::FileDialogRequest request;
    request.title = Text(save ? 2402 : 1509);
    request.filter = Text(2887);
    request.defaultSuffix = QStringLiteral("REQ");
    startup::StartOpenDialogAt(request, lastFile);
    QString path;
    if (save) {
        path = ui::GetSaveFileName(request);
    } else {
        const QStringList files = ui::GetOpenFileNames(request);
        path = files.isEmpty() ? QString() : files.first();
    }
    if (path.trimmed().isEmpty() || (save && !startup::ValidateFilePath(path, QStringLiteral(".REQ"))))
        return {};
    return path;
}

bool WriteRequest(const QString& path, const RequestFileContent& content)
{
    QFile file(path);
    if ((file.exists() && !file.remove()) || !file.open(QIODevice::WriteOnly)) {
        ui::MsgBox(Text(4156) + QLatin1Char('\n') + Text(2235) + QStringLiteral("\n\n") + ErrorDetail(file),
                   ui::vbExclamation);
        return false;
    }
    const QString text = FileTitle + QStringLiteral("\r\n") + Coded(content.target) + QStringLiteral("\r\n") +
                         Coded(content.request) + QStringLiteral("\r\n") + content.taskKey + QStringLiteral("\r\n");
    file.write(text.toUtf8());
    return true;
}

bool ReadRequest(const QString& path, RequestFileContent& content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::MsgBox(Text(4167) + QLatin1Char('\n') + ErrorDetail(file), ui::vbExclamation);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    content.target = Decoded(lines.value(1));
    content.request = Decoded(lines.value(2));
    content.taskKey = lines.value(3);
    return true;
}

bool TargetStillExists(const dao::Database& estimate, const QString& key, const QString& target,
                       const std::function<QString(int)>& taskPath)
{
    dao::Recordset task = estimate.OpenRecordset(
        QStringLiteral("SELECT WPRPosOnScreen FROM WordProc WHERE WPRIndex = ?"), {key}, dao::dbOpenSnapshot);
    if (task.EOF_())
        return false;
    const qsizetype bracket = target.indexOf(QLatin1Char('['));
    if (bracket < 0)
        return true; // a minute's own target names its window, not a place in the tree
    const QString label = target.left(bracket).trimmed();
    return taskPath(task(0).Value().toInt()).trimmed().endsWith(label);
}

} // namespace requests
