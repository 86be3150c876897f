// What the program sets on its application object before anything else runs.
#pragma once

namespace startup {

// The application's name and version, the C library's number notation, and the
// threads Qt's painting may hand fills to. Called once the application object exists.
void SetUpApplication();

} // namespace startup
