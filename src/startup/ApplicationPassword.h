// The application password guarding the program's protected commands.
#pragma once

namespace startup {

// True when no application password is set, or when the user types it (asked in
// an input box, compared without regard to letter case); a wrong answer is told.
bool ApplicationPasswordGiven();

} // namespace startup
