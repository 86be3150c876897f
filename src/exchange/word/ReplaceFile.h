// A file kept in a database field written back out as a work file.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace word {

// Writes the content of `field` to `path`, replacing the file there. A file
// that cannot be deleted is reported (with its path) and the field is not
// read. `failed` is true when the file was not replaced; an empty field
// leaves no file at the path and is a success.
void ReplaceFileFromField(const dao::Field& field, const QString& path, bool& failed);

} // namespace word
