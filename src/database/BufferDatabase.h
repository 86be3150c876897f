// The buffer database GLBUFFER.TMP of the user settings folder: the clipboard
// of tasks and minute lines between estimates and the home of the glossary.
// It has the reduced estimate schema (WordProc, Minute, CurrencyTable).
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace database {

// The task key of the glossary image lines a new buffer holds.
inline constexpr char kGlossaryImageKey[] = "GLOSSARY-IMAGE-X";
constexpr int GlossaryImageLineCount = 100;

// UserSettingsFolder followed by "GLBUFFER.TMP".
QString BufferDatabasePath();

// An existing buffer is in use only when WordProc has at least 246 fields,
// Minute more than 95, and Minute's field at position 19 is at least 50
// characters wide.
bool IsBufferDatabaseUsable(const dao::Database& buffer);

// Opens the buffer database exclusively through TheWorkspace. A missing file,
// a damaged one, or one that fails the usability test, is made anew: the reduced estimate
// schema and the 100 glossary image lines (LineNumber 1 to 100), built beside
// it and renamed over it once complete. Failures of the engine are thrown
// (dao::Error); a file to replace that another holder has in use fails with
// 3045 and stays as it is.
dao::Database OpenBufferDatabase();

// Deletes from the buffer's Minute table every line whose task key begins
// with a hexadecimal digit (copied task minutes); glossary lines and the other
// pseudo keys stay, task records are not touched. Every error is ignored.
void EmptyBufferMinuteTable();

} // namespace database
