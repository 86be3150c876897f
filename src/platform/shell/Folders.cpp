/*
 * Builds the program's folder paths under one root and handles the mode and the replacement of
 * files. HomeRoot reads the environment on each call, and the folder functions append to its
 * result, creating what they name, except DriveLetterRoot, which only forms the path. The one
 * piece of state kept between calls is the program folder set by SetRunningProgramFolder, which
 * takes precedence over the executable's own folder.
 */
#include "platform/shell/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

QString g_programFolder;

} // namespace

QString WithSeparator(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString ShortPath(const QString& path)
{
    return path;
}

QString HomeRoot()
{
    const QString home = qEnvironmentVariable("ZERADERU_HOME");
    if (!home.isEmpty())
        return WithSeparator(QDir::cleanPath(home));
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/zeraderu"));
}

QString RunningProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return WithSeparator(QCoreApplication::applicationDirPath());
}

void SetRunningProgramFolder(const QString& folder)
{
    // An empty folder stays empty here, which brings back the executable's folder in
    // RunningProgramFolder.
    g_programFolder = WithSeparator(folder);
}

unsigned NewFileMode()
{
    // The mask is read from the kernel's account of the process: setting it to read it would
    // change it for a moment under the other threads.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            bool read = false;
            // The mask is written in octal: "Umask: 0022" gives 022, and 0666 less 022 is 0644.
            const unsigned mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&read, 8) : 0;
            if (read)
                return 0666 & ~mask;
        }
    }
    // Without a readable Umask line the mask can only be learnt by setting another, so the old one
    // is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

bool GiveNewFileMode(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(NewFileMode())) == 0;
}

bool ReplaceFile(const QString& from, const QString& to)
{
    const QByteArray target = QFile::encodeName(to);
    // Held open across the rename (without waiting, whatever the file), the replaced file is
    // freed when this is closed.
    const int replaced = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const bool renamed = std::rename(QFile::encodeName(from).constData(), target.constData()) == 0;
    // The old file has lost its name but keeps its blocks while the descriptor is open, so the
    // rename does not wait for them to be freed. The thread holds its own copy of the number, as
    // this function may have returned by then.
    if (replaced >= 0)
        std::thread([replaced] { ::close(replaced); }).detach();
    return renamed;
}

bool EnsureFolder(const QString& path)
{
    return QDir().mkpath(path);
}

QString FindSpecialFolder(SpecialFolder which)
{
    QString path;
    switch (which) {
    case SpecialFolder::AppData: path = HomeRoot() + QStringLiteral("AppData"); break;
    case SpecialFolder::CommonDesktop: path = HomeRoot() + QStringLiteral("AllUsers/Desktop"); break;
    case SpecialFolder::Personal: path = HomeRoot() + QStringLiteral("Documents"); break;
    }
    // A value outside the enum leaves the path empty, and mkpath() fails on that, so the answer is
    // empty too.
    return EnsureFolder(path) ? path : QString();
}

QString WindowsFolder()
{
    const QString path = HomeRoot() + QStringLiteral("Windows/");
    EnsureFolder(path);
    return path;
}

QString SystemFolder()
{
    const QString path = WindowsFolder() + QStringLiteral("System32/");
    EnsureFolder(path);
    return path;
}

QString TempPath()
{
    const QString path = HomeRoot() + QStringLiteral("Temp/");
    return EnsureFolder(path) ? path : QString();
}

WindowsVersionInfo WindowsVersion()
{
    return {10, 0};
}

QString DriveLetterRoot(QChar letter)
{
    // isLetter() also accepts letters such as é, hence the ASCII limit; 'c' gives "Drives/C/"
    // under the root.
    if (!letter.isLetter() || letter.unicode() > 127)
        return {};
    return HomeRoot() + QStringLiteral("Drives/") + letter.toUpper() + QLatin1Char('/');
}

} // namespace shell
