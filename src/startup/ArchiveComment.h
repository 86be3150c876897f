// The two operations on an archive's comment through which an open estimate's
// archive records the path of its working copy. Neither shows a message: the
// caller gets text 2536 and the error number, and decides.
#pragma once

#include <QString>

namespace startup {

// Makes `comment` the comment of the existing archive; its members are left
// byte for byte as they are. Empty on success, else text 2536 followed by the
// zip side's error number.
QString AddCommentToZip(const QString& archivePath, const QString& comment);

// The archive's comment: empty when it has none or holds no member; on failure
// text 2536 followed by the unzip side's error number.
QString GetCommentInZip(const QString& archivePath);

} // namespace startup
