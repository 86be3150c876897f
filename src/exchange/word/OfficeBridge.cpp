/*
 * Places the cursor in a document open in the office suite by running a Python script as a
 * separate process. The pipe name ties both sides together: the suite has to listen on the name
 * OfficeAcceptArgument gives for this same process, because the script is handed that name too.
 * PlaceCursorInOfficeDocument finds the suite, runs the script or the runner set in its place, and
 * turns the result into a message box or silence. The call blocks until the script ends or its
 * time runs out.
 */
#include "exchange/word/OfficeBridge.h"

#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/OfficePaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace word {

namespace {

using startup::Text;

const QString PlacementScript = QStringLiteral("SelectBookmark.py");
// The script's exit codes.
constexpr int BridgeMissingExit = 2;
constexpr int NoAnswerExit = 3;
constexpr int NotOpenExit = 4;
// Beyond the script's own wait, the time it is given to end.
constexpr int ScriptGraceMilliseconds = 5000;

constexpr int SuiteMissingText = 8742;
constexpr int BridgeMissingText = 8743;
constexpr int NoAnswerText = 8744;

QStringList ScriptArguments(const QString& document, const CursorPlace& place, int seconds)
{
    // The first four arguments go by position. The row and the next bookmark follow only as a
    // pair, the bookmark even when empty, since empty stands for the document's last table.
    QStringList arguments{QCoreApplication::applicationDirPath() + QLatin1Char('/') + PlacementScript, OfficePipeName(),
                          document, place.bookmark};
    if (place.row > 0)
        arguments << QString::number(place.row) << place.nextBookmark;
    return arguments << QStringLiteral("--seconds") << QString::number(seconds);
}

// Runs `program` with `arguments` for at most `milliseconds`: its exit code,
// ScriptNotStarted or ScriptNotEnded.
int RunScript(const QString& program, const QStringList& arguments, int milliseconds)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(program, arguments);
    if (!script.waitForStarted())
        return ScriptNotStarted;
    if (!script.waitForFinished(milliseconds)) {
        script.kill();
        // Waits for the killed process to go, so that the QProcess is not destroyed while it still
        // runs.
        script.waitForFinished();
        return ScriptNotEnded;
    }
    // After a crash the exit code means nothing, so it counts as a script that did not end.
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : ScriptNotEnded;
}

ScriptRunner g_runner;

// The text number of the box the script's result calls for; 0 for none.
int OutcomeText(int result)
{
    switch (result) {
    case ScriptNotStarted:
    case BridgeMissingExit: return BridgeMissingText;
    case ScriptNotEnded:
    case NoAnswerExit:
    case NotOpenExit: return NoAnswerText;
    default: return 0;
    }
}

} // namespace

QString BridgePython(const QString& office)
{
    // Links are resolved first, so that a link to the suite's program leads to the folder it is
    // really in.
    const QString shipped = QFileInfo(QFileInfo(office).canonicalFilePath()).absolutePath() + QStringLiteral("/python");
    if (QFileInfo(shipped).isExecutable())
        return shipped;
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

QString OfficePipeName()
{
    return QStringLiteral("zeraderu-%1-%2").arg(getuid()).arg(QCoreApplication::applicationPid());
}

QString OfficeAcceptArgument()
{
    return QStringLiteral("--accept=pipe,name=%1;urp;").arg(OfficePipeName());
}

void PlaceCursorInOfficeDocument(const QString& document, const CursorPlace& place, int seconds)
{
    QString office;
    startup::LocateWordInstallation(office);
    if (office.isEmpty()) {
        ui::MsgBox(Text(SuiteMissingText), ui::vbExclamation);
        return;
    }
    ui::BusyCursor busy;
    const QString python = BridgePython(office);
    const QStringList arguments = ScriptArguments(document, place, seconds);
    // For 30 seconds this gives 35000 ms, so the script can report a missing answer itself before
    // it is killed.
    const int milliseconds = seconds * 1000 + ScriptGraceMilliseconds;
    const int result = g_runner ? g_runner(arguments) : RunScript(python, arguments, milliseconds);
    if (const int text = OutcomeText(result))
        ui::MsgBox(Text(text), ui::vbExclamation);
}

void SetPlacementScriptRunner(ScriptRunner runner)
{
    g_runner = std::move(runner);
}

} // namespace word
