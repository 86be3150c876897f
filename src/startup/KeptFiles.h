// Old files kept beside the new ones under a dated name, and database files of
// the older engine's format met wherever a database opens (estimates, bases,
// the buffer): brought to ours in place, once, the original kept unchanged
// beside them, and the user told.
#pragma once

#include <QString>

namespace startup {

// The dated name under which an old file is kept, in its own folder: its name
// with its extension, a blank, text 2253, a blank, the date "dd.mm.yy", a
// blank, text 767, a blank, the time "hh.mm.ss", then `extension` (".DEV").
QString DatedFileName(const QString& path, const QString& extension);

// Converts the older-format file at `path` (dao::ConvertOlderFormatFile), the
// original kept under its dated name (DatedFileName, with its own extension),
// and tells the user where. A file that cannot be read is refused with its
// reason in French, shown, then thrown as the engine's error (3031 password,
// 3343 newer format, 3049 damaged); nothing is then written.
void ConvertOlderFormatDatabase(const QString& path);

// Makes every database open convert such files (dao::SetOlderFormatConversion).
void InstallOlderFormatConversion();

} // namespace startup
