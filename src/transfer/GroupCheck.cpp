/*
 * Runs a list of groups through ExpandTheGroup in test mode and collects the problems found in one
 * log file. Each group writes its problems to a text in memory, which is put under the group's
 * heading once its result is known. The runs share one set of open bases. At the end the log is
 * opened if there were problems; otherwise a message tells whether the check was stopped or
 * completed.
 */
#include "transfer/GroupCheck.h"

#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "transfer/GroupInsertion.h"
#include "transfer/GroupRunBases.h"

#include <QFile>
#include <QTextStream>

namespace transfer {

using startup::Text;

GroupCheckReport CheckGroupsForErrors(const GroupCheckRequest& request)
{
    GroupCheckReport report;
    report.logPath = startup::G().TempFolder + QLatin1String(CheckLogName);
    // An old log that cannot be removed, for instance because it is still open, ends the check
    // before any group is run.
    if (QFile::exists(report.logPath) && !QFile::remove(report.logPath)) {
        ui::MsgBox(Text(3437) + QLatin1Char(' ') + report.logPath, ui::vbCritical);
        return report;
    }
    QFile file(report.logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        ui::MsgBox(Text(3437) + QLatin1Char(' ') + report.logPath, ui::vbCritical);
        return report;
    }
    QTextStream log(&file);
    const bool several = request.groups.size() > 1;
    GroupRunBases bases;
    // The caller's open base is taken over only together with its workspace.
    if (request.openBase && request.openWorkspace)
        bases.AdoptGroupBase(request.basePath, *request.openBase, *request.openWorkspace);
    ui::EventPacer events(ui::EventPacer::ProgressDrawnEveryMs);
    for (const long key : request.groups) {
        if (several && request.stopRequested && request.stopRequested()) {
            report.stopped = true;
            break;
        }
        // `checked` is not yet increased here, so the callback gets the zero-based position of the
        // group about to run.
        if (request.starting)
            request.starting(std::size_t(report.checked));
        // Window events run between groups (the panel, its Stop button), at most every 50 ms.
        events.LetEventsRun();
        DeleteWordTemplateCopies();
        // The group's problems follow its heading: they are gathered first.
        QString problems;
        QTextStream problemLog(&problems);
        GroupExpansionRun run;
        run.group = {request.basePath, request.directory, key};
        run.quantity = 0;
        run.testOnly = true;
        run.options = request.options;
        run.checkLog = &problemLog;
        run.bases = &bases;
        run.correctRows = request.correctRows;
        const GroupExpansionResult result = ExpandTheGroup(run, nullptr);
        problemLog.flush();
        log << QLatin1Char('\n') << result.groupReference.toUpper() << QStringLiteral(" / ")
            << result.groupName.toUpper() << QStringLiteral("\n\n")
            << (result.problemsLogged ? problems : Text(3058) + QLatin1Char('\n'));
        report.problems = report.problems || result.problemsLogged;
        ++report.checked;
        // A run that could not go on stops a check of several groups.
        if (several && result.failed && !result.problemsLogged) {
            // The failed group is already counted: failing as number 2 of 5 marks the check as
            // stopped, failing as the last of 5 does not, since nothing was left to run.
            report.stopped = report.checked < int(request.groups.size());
            break;
        }
    }
    if (report.stopped)
        log << Text(5497) << QLatin1Char('\n');
    log.flush();
    // The log has to be flushed and closed before it is opened for the user, or its last lines
    // could be missing.
    file.close();
    if (report.problems)
        shell::OpenDocument(report.logPath);
    else if (report.stopped)
        ui::MsgBox(Text(5496), ui::vbInformation, Text(3632));
    else
        ui::MsgBox(Text(5241), ui::vbInformation, Text(5105));
    return report;
}

} // namespace transfer
