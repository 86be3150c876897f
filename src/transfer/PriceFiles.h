// Supplier price files: the text files a supplier configuration updates its
// article base from.
#pragma once

#include <QString>

namespace transfer {

// The language of a price file, upper case: the two characters after "LANG:"
// when its first line begins so, else the first line's first two characters.
// An unreadable file gives an empty text.
QString ReadPriceFileLanguage(const QString& path);

} // namespace transfer
