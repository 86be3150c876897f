// What every test gets from the shared test main: a fresh ZERADERU_HOME, the
// language table, and a scripted ui whose unexpected boxes fail the test.
#pragma once

#include "platform/shell/Secrets.h"
#include "platform/ui/ScriptedUi.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

namespace testsupport {

// The scripted ui of the running test.
ui::ScriptedUi& Ui();

// The keyring of the running test (kept in memory).
shell::InMemorySecrets& Secrets();

// The running test's ZERADERU_HOME, with its trailing separator.
QString Home();

// The folder of the test executable (where the language file was copied).
QString BinaryFolder();

// The pages of a PDF file written by Qt; -1 when it cannot be read.
int PdfPageCount(const QString& path);

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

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

// File permissions refuse the calling thread while this lives, even as root:
// the capabilities that override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH,
// CAP_FOWNER) leave its effective set; they stay permitted and come back at the
// end. A file without permissions is tried first: when it can still be read,
// failure() says so. access() still grants what the permitted set allows.
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;
    // Empty when permissions refuse; else why they do not (skip the test with it).
    const QString& failure() const { return failure_; }

private:
    std::array<quint32, 2> savedEffective_{};
    bool dropped_ = false;
    QString failure_;
};

// The messages written to the log while this lives (they go on to the log too).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QString text() const;
};

// The process's file mode mask is `mask` while this lives.
class ScopedUmask {
public:
    explicit ScopedUmask(unsigned mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    unsigned saved_;
};

// The permission bits of the file at `path` (as stat gives them); -1 when it cannot be read.
int FileMode(const QString& path);

// Writes `content` to `path` (folders created); fails the test when it cannot.
void WriteFile(const QString& path, const QByteArray& content);
QByteArray ReadFile(const QString& path);
// Makes `program` an executable script that writes its arguments, one per line, to `program`.args.
// The file appears whole (written aside, then renamed), so a test may read it as soon as it exists.
void WriteArgumentRecorder(const QString& program);
// The names of the files in `folder`, sorted.
QStringList Files(const QString& folder);

} // namespace testsupport
