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

// Stores the file at `path` (a workbook when its name ends ".VTS", else a Word
// document) into `memo` next to the other kind already there, and writes the
// kind into `freeField`. Both are fields of a record in edit mode; the caller
// updates it. `drivesValues` marks a workbook that drives the line's values.
// Returns the empty text on success, else the failure's text; on failure the
// kind letter is left as it was.
QString StoreLineAttachment(dao::Field memo, dao::Field freeField, const QString& path, bool drivesValues);

// The two files a line may carry.
enum class AttachedFile { Document, Workbook };

// Writes the file of kind `file` kept in `memo` (the line's DataTextString, its
// kind `kind`, character 9 of FreeField) to `target`; false when the line holds
// none or it could not be written.
bool ExtractLineAttachment(const QByteArray& memo, QChar kind, AttachedFile file, const QString& target);

} // namespace attachments
