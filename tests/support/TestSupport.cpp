#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

namespace {
ui::ScriptedUi* g_ui = nullptr;
shell::InMemorySecrets* g_secrets = nullptr;
} // namespace

void SetUi(ui::ScriptedUi* scripted)
{
    g_ui = scripted;
}

void SetSecrets(shell::InMemorySecrets* secrets)
{
    g_secrets = secrets;
}

shell::InMemorySecrets& Secrets()
{
    return *g_secrets;
}

ui::ScriptedUi& Ui()
{
    return *g_ui;
}

QString Home()
{
    return qEnvironmentVariable("ZERADERU_HOME") + QLatin1Char('/');
}

QString BinaryFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

RunningProgram::RunningProgram(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::copy(QStringLiteral("/bin/sleep"), path)) {
        ADD_FAILURE() << "Cannot copy /bin/sleep to " << qPrintable(path);
        return;
    }
    process_.start(path, {QStringLiteral("600")});
    if (!process_.waitForStarted())
        ADD_FAILURE() << "Cannot start " << qPrintable(path);
}

void RunningProgram::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished();
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace testsupport
