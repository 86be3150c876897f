/*
 * Starts programs detached, finds running ones through /proc, and hands documents and addresses to
 * the desktop's opener. IsProgramRunning reduces the wanted name and the names of each process to
 * one comparable form, then checks that a matching process has not ended. OpenDocument goes
 * through StartProgram, so its true means that the opener was started, not that the document was
 * shown. SetDesktopOpener replaces xdg-open until it is given an empty name.
 */
#include "platform/shell/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace shell {

namespace {

QString g_opener;

// The part after the last "/" or "\" (a Windows program's command line keeps
// its backslashes).
QStringView BaseName(QStringView path)
{
    // With no separator both searches give -1, so the cut falls at 0 and the whole name is kept.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// An executable name as the rules compare it: trimmed, upper case, no ".EXE".
QString Comparable(QStringView name)
{
    // "C:\Tools\Calc.exe" and "/usr/bin/calc" both come out as "CALC".
    QString upper = BaseName(name).trimmed().toString().toUpper();
    if (upper.endsWith(QLatin1String(".EXE")))
        upper.chop(4);
    return upper.trimmed();
}

QByteArray ReadProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

// The names a process is known by: its command name (the kernel keeps 15
// characters of it), the file of its executable, and the first word of its
// command line.
QStringList NamesOf(const QString& folder)
{
    QStringList names;
    const QString comm = QString::fromLocal8Bit(ReadProcFile(folder + QStringLiteral("comm"))).trimmed();
    // A name of 15 characters may have been cut short and could match the wrong program, so it is
    // left out and the other two names decide.
    if (comm.size() < 15)
        names.append(comm);
    QString exe = QFile::symLinkTarget(folder + QStringLiteral("exe"));
    // Linux adds this suffix of 10 characters to the link when the executable was removed or
    // replaced while running.
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    names.append(exe);
    const QByteArray commandLine = ReadProcFile(folder + QStringLiteral("cmdline"));
    names.append(QString::fromLocal8Bit(commandLine.left(commandLine.indexOf('\0'))));
    return names;
}

// A process that has ended but not been reaped yet does not run.
bool HasEnded(const QString& folder)
{
    const QByteArray stat = ReadProcFile(folder + QStringLiteral("stat"));
    // The command name stands in parentheses and may hold some itself, so the last one is sought:
    // in "12 (a) b) S 1" the state S is two places after it.
    const qsizetype close = stat.lastIndexOf(')');
    // A stat file that cannot be read, as when the process has just gone, counts as ended.
    if (close < 0 || close + 2 >= stat.size())
        return true;
    const char state = stat.at(close + 2);
    return state == 'Z' || state == 'X';
}

} // namespace

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                  qint64* processId)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingFolder, processId);
}

bool IsProgramRunning(const QString& program)
{
    const QString wanted = Comparable(program);
    if (wanted.isEmpty())
        return false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        const QString folder = QStringLiteral("/proc/") + pid + QLatin1Char('/');
        const QStringList names = NamesOf(folder);
        const bool match = std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
            return !name.isEmpty() && Comparable(name) == wanted;
        });
        // The state is read only for a match, and an ended process does not stop the search:
        // another with the same name may still run.
        if (match && !HasEnded(folder))
            return true;
    }
    return false;
}

QString DesktopCalculator()
{
    for (const char* name :
         {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "qalculate-qt", "xcalc"}) {
        if (const QString program = QStandardPaths::findExecutable(QLatin1String(name)); !program.isEmpty())
            return program;
    }
    return {};
}

bool OpenDocument(const QString& documentOrAddress)
{
    const QString target = documentOrAddress.trimmed();
    if (target.isEmpty())
        return false;
    const QString opener = g_opener.isEmpty() ? QStringLiteral("xdg-open") : g_opener;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch address = scheme.match(target);
    if (address.hasMatch()) {
        const QString name = address.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https") && name != QLatin1String("mailto"))
            return false;
        return StartProgram(opener, {target});
    }
    const QFileInfo document(target);
    if (!document.exists())
        return false;
    // An absolute path starts with "/", so the opener cannot take a file named "-x" for an option.
    return StartProgram(opener, {document.absoluteFilePath()});
}

void SetDesktopOpener(const QString& program)
{
    g_opener = program;
}

} // namespace shell
