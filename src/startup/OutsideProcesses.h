// Outside programs and the shell's special folders.
#pragma once

#include "platform/shell/Folders.h"

#include <QString>

namespace startup {

// The special folder's path as the shell gives it, or empty.
QString FindSystemFolder(shell::SpecialFolder which);

} // namespace startup
