/*
 * Gives the tests their access to the running test's ui, keyring and home, and helpers that change
 * process state for the length of a scope. The listener in the test main sets the two pointers at
 * the start of a test and clears them at its end, so Ui() and Secrets() work only in between. The
 * scope objects save the former state in their constructor and put it back in their destructor.
 * The file helpers report failures through the test framework or by an empty or -1 result.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {
// Neither pointer owns its object, and both are null between tests.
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

int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead leaves out the page tree: two "/Type /Page" objects and one "/Type /Pages"
    // count as 2. Latin-1 turns each byte into one character, so binary streams do no harm to the
    // search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

namespace {

struct Capabilities {
    // Process number 0 means the calling thread. Version 3 splits each capability set over two
    // 32-bit words, hence the array.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};

    bool get() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool set() { return ::syscall(SYS_capset, &header, data) == 0; }
};

// Reads errno, so it must be called right after the call that failed.
QString SystemError(const char* what)
{
    return QLatin1String(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// True when a file without permissions cannot be read by the calling thread.
bool PermissionsRefuse()
{
    const QString probe = Home() + QStringLiteral(".permissions-probe");
    WriteFile(probe, "probe");
    QFile::setPermissions(probe, {});
    QFile file(probe);
    const bool refused = !file.open(QIODevice::ReadOnly);
    file.close();
    // Removing a file needs rights on its folder, not on the file, so this works although the
    // probe has no permissions.
    QFile::remove(probe);
    return refused;
}

} // namespace

namespace {

// A message handler is a plain function without an object, so the messages are kept here. All
// captures share them: only one LogCapture may live at a time.
QStringList capturedLog;
QtMessageHandler logBeforeCapture = nullptr;

void CaptureLogMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    capturedLog << message;
    if (logBeforeCapture)
        logBeforeCapture(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    capturedLog.clear();
    logBeforeCapture = qInstallMessageHandler(CaptureLogMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(logBeforeCapture);
    logBeforeCapture = nullptr;
}

QString LogCapture::text() const
{
    return capturedLog.join(QLatin1Char('\n'));
}

// umask() returns the mask it replaces, which is the one to put back.
ScopedUmask::ScopedUmask(unsigned mask) : saved_(::umask(mode_t(mask))) {}

ScopedUmask::~ScopedUmask()
{
    ::umask(mode_t(saved_));
}

int FileMode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Cuts off the file type and keeps the permission, setuid, setgid and sticky bits: 0100644
    // becomes 0644.
    return int(st.st_mode & 07777);
}

PermissionsEnforced::PermissionsEnforced()
{
    Capabilities caps;
    if (!caps.get()) {
        failure_ = SystemError("the thread's capabilities cannot be read");
        return;
    }
    // Saved before anything is cleared; the destructor restores from this copy.
    for (std::size_t i = 0; i < savedEffective_.size(); ++i)
        savedEffective_[i] = caps.data[i].effective;
    // The index picks the 32-bit word and the mask the bit in it. These three are numbers 1, 2 and
    // 3, so bits 2, 4 and 8 of word 0 are cleared.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        caps.data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    if (!caps.set()) {
        failure_ = SystemError("the capabilities that override permissions cannot be dropped");
        return;
    }
    // Set before the probe, so that the destructor restores the capabilities even when the probe
    // reports a failure.
    dropped_ = true;
    if (!PermissionsRefuse())
        failure_ = QStringLiteral("file permissions do not refuse this process");
}

PermissionsEnforced::~PermissionsEnforced()
{
    if (!dropped_)
        return;
    // The sets are read again so that only the effective part changes when they are written back.
    Capabilities caps;
    if (caps.get()) {
        for (std::size_t i = 0; i < savedEffective_.size(); ++i)
            caps.data[i].effective = savedEffective_[i];
        if (caps.set())
            return;
    }
    // The tests that follow would run with fewer rights than they expect.
    std::fprintf(stderr, "%s\n", qPrintable(SystemError("the dropped capabilities cannot be restored")));
    std::abort();
}

RunningProgram::RunningProgram(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy does not overwrite, so a file already at this path is reported here too.
    if (!QFile::copy(QStringLiteral("/bin/sleep"), path)) {
        ADD_FAILURE() << "Cannot copy /bin/sleep to " << qPrintable(path);
        return;
    }
    // Bounds the life of the process to ten minutes should nothing stop it.
    process_.start(path, {QStringLiteral("600")});
    if (!process_.waitForStarted())
        ADD_FAILURE() << "Cannot start " << qPrintable(path);
}

void RunningProgram::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    // Waits until the process is really gone, so that a caller may count on it after stop().
    process_.waitForFinished();
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT leaves this function only; the calling test goes on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(content), content.size());
}

void WriteArgumentRecorder(const QString& program)
{
    // $0 is the path the script was started by, so the record lies beside it. Started without
    // arguments, it still writes one empty line.
    WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n");
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // An absent file and an empty one give the same result.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace testsupport
