// The files attached to a minute line: a Word document and a calculation
// workbook kept in the line's DataTextString, the kind told by character 9 of
// its FreeField: blank a document alone (stored as it is), "X" or "V" a
// workbook alone, "Z" or "Y" both ("V" and "Y": the workbook drives the line's
// values), "W" a document alone in an archive (read, never written). A workbook,
// or both files, travel as an archive of the work files WDMINFILE.DOC and
// XLMINFILE.VTS.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace attachments {

// Character 9 of FreeField (0-based position 8).
constexpr int AttachmentKindPosition = 8;

// Whether a line's DataTextString holds an attachment (more than 10 bytes).
bool HoldsAttachment(const QByteArray& memo);

// The two files a line may carry.
enum class AttachedFile { Document, Workbook };

// Stores the file at `path` (a workbook when its name ends ".VTS", else a Word
// document) into `memo` next to the other kind already there, and writes the
// kind into `freeField`. Both are fields of a record in edit mode; the caller
// updates it. `drivesValues` marks a workbook that drives the line's values.
// Returns the empty text on success, else the failure's text; on failure the
// kind letter is left as it was.
QString StoreLineAttachment(dao::Field memo, dao::Field freeField, const QString& path, bool drivesValues);

// Whether the line is the header line of a configuration block ("T" in character
// 4 of its FreeField), whose DataTextString keeps the configurator's files.
bool KeepsConfiguratorFiles(const QString& freeField);

// Writes the file of kind `file` kept in `memo` (the line's DataTextString, with
// its FreeField text `freeField`) to `target`; false when the line holds none or
// it could not be written. The header line of a configuration block ("T" in
// character 4) keeps the configurator's files, never given out as attachments.
bool ExtractLineAttachment(const QByteArray& memo, const QString& freeField, AttachedFile file, const QString& target);
// The kind letter alone would convert silently into a one-character flag text.
bool ExtractLineAttachment(const QByteArray& memo, QChar kind, AttachedFile file, const QString& target) = delete;

// Removes the file of kind `file` from `memo` and keeps the other one, writing
// the kind into `freeField` (a record in edit mode; the caller updates it). A
// line without that file beeps and is left as it is; a memo holding nothing is
// set to Null. The kept file is stored before the old content goes. Returns the
// empty text, else the failure's text.
QString RemoveLineAttachment(dao::Field memo, dao::Field freeField, AttachedFile file);

} // namespace attachments
