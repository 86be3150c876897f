// The one road by which the program opens a new article window: the base
// chosen in the data-file chooser (or named by the caller), a second window
// on an open base only when the user agrees, the hand-over values the new
// window reads while it loads.
#pragma once

#include <QString>

class QWidget;

namespace transfer {

// Opens an article window on `basePath` of directory `directory` without the
// chooser; false when nothing opened (the base refused or the user declined
// a second window).
bool OpenArticleWindowOn(const QString& basePath, int directory, QWidget* owner);

// OpenDatabaseWindow for a plain browse: the chooser, then the window on the
// base chosen there. False when nothing opened.
bool OpenDatabaseWindow(QWidget* owner);

// The open article window showing `basePath` (same file), or null.
QWidget* ArticleWindowShowing(const QString& basePath);

} // namespace transfer
