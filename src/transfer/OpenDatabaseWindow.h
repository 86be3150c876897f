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
// The same for a group base (its name ends in "GRP"); the group window reads
// its find request in DialogParam8, made from the request in DialogParam9.
bool OpenGroupWindowOn(const QString& basePath, int directory, QWidget* owner);

// OpenDatabaseWindow: the window on the base chosen in the chooser or, in
// look-up mode (view M, or a request "FORRETRIEVING",
// "FORRETRIEVINGANDIMPORT" or "FILTER:..." in DialogParam9), on the base of
// `baseText` ("NN - file name"): opened directly when `openDirectly` and the
// file is there, else the chooser opens on it. The window reads the request
// and DialogParam3..7 while it loads. False when nothing opened.
bool OpenDatabaseWindow(const QString& baseText, bool openDirectly, QWidget* owner);

// The open article (group) window showing `basePath` (same file), or null.
QWidget* ArticleWindowShowing(const QString& basePath);
QWidget* GroupWindowShowing(const QString& basePath);

} // namespace transfer
