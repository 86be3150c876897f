// What every test gets from the shared test main: a fresh ZERADERU_HOME, the
// language table, and a scripted ui whose unexpected boxes fail the test.
#pragma once

#include "platform/shell/Secrets.h"
#include "platform/ui/ScriptedUi.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// The scripted ui of the running test.
ui::ScriptedUi& Ui();

// The keyring of the running test (kept in memory).
shell::InMemorySecrets& Secrets();

// The running test's ZERADERU_HOME, with its trailing separator.
QString Home();

// The folder of the test executable (where the language file was copied).
QString BinaryFolder();

// A copy of /bin/sleep saved as `path` (folders created) and started, so that a
// process of that executable name runs until stop() or the object's end.
class RunningProgram {
public:
    explicit RunningProgram(const QString& path);
    ~RunningProgram() { stop(); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    bool started() const { return process_.state() == QProcess::Running; }
    void stop();

private:
    QProcess process_;
};

// Writes `content` to `path` (folders created); fails the test when it cannot.
void WriteFile(const QString& path, const QByteArray& content);
QByteArray ReadFile(const QString& path);
// The names of the files in `folder`, sorted.
QStringList Files(const QString& folder);

} // namespace testsupport
