/*
 * Writes and reads an archive's comment through the zip layer, turning an error code into a text
 * returned in the same string as a result.
 */
#include "startup/ArchiveComment.h"

#include "platform/zip/Zip.h"
#include "startup/Globals.h"

namespace startup {

namespace {

QString ErrorText(int code)
{
    return startup::Text(2536) + QString::number(code);
}

} // namespace

QString AddCommentToZip(const QString& archivePath, const QString& comment)
{
    const int code = zip::SetComment(archivePath, comment);
    return code == zip::ZipOk ? QString() : ErrorText(code);
}

QString GetCommentInZip(const QString& archivePath)
{
    QList<zip::Entry> entries;
    if (const int code = zip::List(archivePath, entries))
        return ErrorText(code);
    // An archive without members answers empty before ReadComment is asked.
    if (entries.isEmpty())
        return {};
    QString comment;
    if (const int code = zip::ReadComment(archivePath, comment))
        return ErrorText(code);
    return comment;
}

} // namespace startup
