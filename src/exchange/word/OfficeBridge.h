// The office suite driven through its scripting bridge: the suite is started
// listening on a pipe private to this process, and a script shipped beside
// the program (SelectBookmark.py, run by the Python the suite's bridge
// serves) places the cursor of an open document.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace word {

// The pipe the suite is asked to listen on (per user and process).
QString OfficePipeName();
// The suite's command-line option that makes it listen on that pipe.
QString OfficeAcceptArgument();

// The Python the suite's bridge serves for `office` (the suite's program): the
// one shipped in the suite's program folder when there is one, else the
// distribution's /usr/bin/python3 (the one python3-uno serves, which another
// python3 on PATH may hide), else the one on PATH.
QString BridgePython(const QString& office);

// Where the cursor goes: the start of `bookmark`; with `row` above 0, the first
// cell of that row of the first table between `bookmark` and `nextBookmark`,
// or of the last table of the document when `nextBookmark` is empty.
struct CursorPlace {
    QString bookmark;
    int row = 0;
    QString nextBookmark;
};

// Moves the cursor of `document`, open in the suite, to `place`, waiting up
// to `seconds` for the suite to answer and the document to be open. A box says
// when the suite or its bridge is not installed or the suite does not answer;
// a missing bookmark or table row ends the placement silently.
void PlaceCursorInOfficeDocument(const QString& document, const CursorPlace& place, int seconds = 30);

// What runs the placement script: given the script's path and arguments, its
// exit code, or one of these when it could not be started or did not end.
inline constexpr int ScriptNotStarted = -2;
inline constexpr int ScriptNotEnded = -1;
using ScriptRunner = std::function<int(const QStringList& arguments)>;
// Tests put their own in place of the Python run; an empty one restores it.
void SetPlacementScriptRunner(ScriptRunner runner);

} // namespace word
