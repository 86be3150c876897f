// A small archive read whole into memory and written back whole: the parts of
// an office document (.docx), edited in place by their owner.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zip {

struct Member {
    QString name; // as stored, with "/" between folders
    QByteArray data;
};

// Every file member of `archive`, in archive order. Members are read under the
// extraction limit of the archive's size (see Zip.h). Returns an UnzipCode.
int ReadMembers(const QString& archive, QList<Member>& members);

// Writes `members` in order as the archive `path`, at level 5. The new archive
// goes to a temporary file beside the path and replaces the file there only
// once complete. Returns a ZipCode.
int WriteMembers(const QString& path, const QList<Member>& members);

} // namespace zip
