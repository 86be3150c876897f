// The system, temporary and Windows folders and the user settings folder.
#pragma once

#include <QString>

namespace startup {

// The system folder; sets TempFolder when it is not yet a usable folder; ends
// the process when there is no temporary folder.
QString GetSystemAndTempFolders();
QString GetWindowsFolder();
// The user settings folder, created when needed; ends the process when it cannot be.
QString GetUserSettingsFolder();

// Deletes the saved toolbar layouts (*.ATB) of `folder`, at most 11; errors are ignored.
void DeleteToolbarLayouts(const QString& folder);

} // namespace startup
