// Saved toolbar layouts: one file per view letter in the user settings folder.
#pragma once

#include <QString>

namespace toolbars {

// The layout file of a view letter (ATBSaveMDI.atb for X ...); empty for any other letter.
QString ToolbarLayoutFile(const QString& letter);

// Forgets that a toolbar change has begun (a new main window).
void ResetToolbarChangeTracking();

} // namespace toolbars
