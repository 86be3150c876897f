// Whole files kept in one database field (environment workbooks, calculation
// sheets, Word documents and text attachments), in the one stored form of
// every such field:
// - a long-binary field holds the file's bytes;
// - a memo field holds one character per byte, the byte read in the Windows
//   Latin code page, or, when stored with the Chinese language table,
//   "NEWENCODING" followed by each byte as three decimal digits. The decimal
//   form is recognised on reading by its marker, whatever the language then.
#pragma once

#include "platform/dao/Dao.h"

#include <QByteArray>
#include <QString>

namespace database {

// Memo contents move in pieces of this many characters.
constexpr int FieldFilePieceSize = 32768;

// The marker that begins the decimal form.
inline constexpr char kNewEncodingMarker[] = "NEWENCODING";

// Copies the file at `path` into `field`, a long-binary or memo field of a
// recordset in edit or add mode; the field ends holding exactly the file. The
// caller then updates the record. Returns the empty text on success, else the
// error text; a file that cannot be read or a field that cannot hold it leaves
// the field as it was.
QString StoreFileInField(dao::Field field, const QString& path);

// Writes the content of `field` (long binary or memo, current record) to the
// file at `path`, replacing it once the whole content is written. An empty
// field writes nothing and leaves a file at the path as it was. Returns the
// empty text on success, else the error text; on failure the file at the
// path is left as it was.
QString ExtractFieldToFile(dao::Field field, const QString& path);
// The content of `field` as the file's bytes (null for an empty field); the
// empty text, or the error text.
QString ReadFieldBytes(dao::Field field, QByteArray& bytes);

// Deletes the leftover "BlobIndex*" files of TempFolder, at most 301 per
// call; errors are ignored.
void DeleteBlobIndexFiles();

} // namespace database
