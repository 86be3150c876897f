// What every test gets from the shared test main: a fresh ZERADERU_HOME, the
// language table, and a scripted ui whose unexpected boxes fail the test.
#pragma once

#include "platform/ui/ScriptedUi.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

// The scripted ui of the running test.
ui::ScriptedUi& Ui();

// The running test's ZERADERU_HOME, with its trailing separator.
QString Home();

// The folder of the test executable (where the language file was copied).
QString BinaryFolder();

// Writes `content` to `path` (folders created); fails the test when it cannot.
void WriteFile(const QString& path, const QByteArray& content);
QByteArray ReadFile(const QString& path);

} // namespace testsupport
