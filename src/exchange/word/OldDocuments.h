// Documents stored by older versions in the word processor's binary format
// (.doc), turned into .docx by the office program run headless.
#pragma once

#include <QString>

namespace word {

// Leaves a .docx at `path`: one already there is kept; an older document is
// converted in place. False, after a message, when it could not be converted
// (no office program, or the conversion failed); the file is then as it was.
bool ConvertOldDocumentInPlace(const QString& path);

} // namespace word
