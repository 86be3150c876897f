// The check made before an article database is opened: it must open, its
// Articles table must be readable, and Description and Reference must be wide
// enough, else the table is widened in place with its data kept.
#pragma once

#include <QString>

namespace database {

// True when the article database at `path` can be used, as it was or after a
// successful widening; otherwise shows why and returns false.
bool CheckArticleDatabase(const QString& path);

// Widens Description to 255 and Reference to 50 characters, every other field
// and every value kept; a Jet 2.x file is first kept under its backup name and
// compacted back to its path as Jet 3.x. Sets `failed`; shows its messages. The
// table is rebuilt inside a transaction: a failure leaves it as it was.
void RebuildArticlesTable(const QString& path, bool& failed);

} // namespace database
