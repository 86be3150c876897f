// Outside programs: starting them (never waiting on them), telling whether one
// runs, and opening documents and addresses with the desktop's handler.
#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// Starts `program` with `arguments` (no shell involved) and returns at once.
// False when it could not be started; else `processId`, when given, receives its id.
bool StartProgram(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {},
                  qint64* processId = nullptr);

// True when a running process has the executable name of `program` (its part
// after the last "/" or "\"), compared without regard to case, a final ".exe"
// optional on both sides. False when none runs or the process list cannot be read.
bool IsProgramRunning(const QString& program);

// The desktop's calculator program: the first of the usual calculators
// (GNOME, KDE, MATE, Qalculate, X) found on PATH; empty when none is installed.
QString DesktopCalculator();

// Opens an existing document, or an http, https or mailto address, with the
// desktop's handler. False for another kind of address, a missing document, or
// when the handler could not be started.
bool OpenDocument(const QString& documentOrAddress);

// The program OpenDocument starts ("xdg-open" unless a test set another; an
// empty text restores it).
void SetDesktopOpener(const QString& program);

} // namespace shell
