/*
 * Passes process, folder and short path questions on to the platform shell, after putting the
 * program name into the form the search expects.
 */
#include "startup/OutsideProcesses.h"

#include "platform/shell/Processes.h"
#include "startup/GeneralUtilities.h"

namespace startup {

bool IsProgramRunning(const QString& path)
{
    const QString name = GetFileNamePart(path).trimmed().toUpper();
    // An empty name is answered here, without a process search.
    return !name.isEmpty() && shell::IsProgramRunning(name);
}

QString FindSystemFolder(shell::SpecialFolder which)
{
    return shell::FindSpecialFolder(which).trimmed();
}

QString GetShortPath(const QString& path)
{
    return shell::ShortPath(path);
}

} // namespace startup
