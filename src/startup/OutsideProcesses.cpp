#include "startup/OutsideProcesses.h"

namespace startup {

QString FindSystemFolder(shell::SpecialFolder which)
{
    return shell::FindSpecialFolder(which).trimmed();
}

} // namespace startup
