/*
 * Moves a whole archive between disk and a list of members held in memory. Reading adds up the
 * declared sizes and stops at a limit before a member's buffer is allocated, then demands exactly
 * the declared number of bytes. Writing builds the complete archive in a libzip memory buffer,
 * copies it into a byte array and only then touches the disk through QSaveFile, so a failure on
 * the way leaves the old file as it was.
 */
#include "platform/zip/Members.h"

#include "platform/zip/LibZip.h"
#include "platform/zip/Zip.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace zip {

using namespace libzip;

namespace {

// Closes a read-only archive on every path out.
struct ReadArchive {
    explicit ReadArchive(const QString& path)
    {
        int error = 0;
        handle = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        openError = error;
    }
    ~ReadArchive()
    {
        if (handle)
            zip_discard(handle);
    }
    ReadArchive(const ReadArchive&) = delete;
    ReadArchive& operator=(const ReadArchive&) = delete;

    zip_t* handle = nullptr;
    int openError = 0;
};

// Folds libzip's open errors into the codes callers know; whatever is not named here becomes
// UnzipInternalError.
int UnzipCodeOfOpenError(int error)
{
    switch (error) {
    case ZIP_ER_NOENT: return UnzipArchiveNotFound;
    case ZIP_ER_MEMORY: return UnzipOutOfMemory;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS: return UnzipStructureInvalid;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ: return UnzipArchiveUnreadable;
    default: return UnzipInternalError;
    }
}

} // namespace

int ReadMembers(const QString& archive, QList<Member>& members)
{
    // The list is filled as members are read, so it is complete only when UnzipOk is returned.
    members.clear();
    if (archive.trimmed().isEmpty())
        return UnzipNoArchiveName;
    if (!QFileInfo(archive).isFile())
        return UnzipArchiveNotFound;
    ReadArchive zip(archive);
    if (!zip.handle)
        return UnzipCodeOfOpenError(zip.openError);
    // The ratio scales with the archive's size on disk, while the minimum keeps very small
    // archives from getting a uselessly low limit.
    const qint64 limit = std::max(QFileInfo(archive).size() * MaxExpansionRatio, MinExtractionLimit);
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(zip.handle, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.handle, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return UnzipStructureInvalid;
        const QString name = QString::fromUtf8(st.name);
        // Folder entries are skipped, so an archive holding nothing else ends as
        // UnzipArchiveEmpty.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        if (st.encryption_method != ZIP_EM_NONE)
            return UnzipEncrypted;
        total += qint64(st.size);
        if (total > limit)
            return UnzipTooLarge;
        zip_file_t* file = zip_fopen_index(zip.handle, zip_uint64_t(i), 0);
        if (!file)
            return UnzipDamagedData;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, data.data(), st.size);
        zip_fclose(file);
        if (got != zip_int64_t(st.size))
            return UnzipDamagedData;
        members.push_back({name, std::move(data)});
    }
    return members.isEmpty() ? UnzipArchiveEmpty : UnzipOk;
}

int WriteMembers(const QString& path, const QList<Member>& members)
{
    if (path.trimmed().isEmpty() || QFileInfo(path).isDir())
        return ZipNoArchiveName;
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return ZipArchiveFolderMissing;
    if (members.isEmpty())
        return ZipArchiveEmpty;
    // Written whole in memory, then saved through a file that replaces the old one when complete.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return ZipOutOfMemory;
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_source_free(buffer);
        return ZipInternalError;
    }
    // zip_close releases the archive's hold on the buffer. This extra reference keeps the finished
    // bytes readable afterwards, and is why every exit from here on frees the buffer itself.
    zip_source_keep(buffer);
    for (const Member& member : members) {
        // The last argument, 0, leaves the bytes with the member: libzip reads them during
        // zip_close, so `members` must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(zip, member.data.constData(), zip_uint64_t(member.data.size()), 0);
        // Once added, the source belongs to the archive; after a failure it is still ours to free.
        // With the overwrite flag, a later member of the same name replaces the earlier one.
        const zip_int64_t index =
            data ? zip_file_add(zip, member.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (data)
                zip_source_free(data);
            zip_discard(zip);
            zip_source_free(buffer);
            return ZipInternalError;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 5);
    }
    if (zip_close(zip) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(zip);
        zip_source_free(buffer);
        return ZipCompressionError;
    }
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    // After the close, the buffer's stat gives the size of the finished archive.
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t got = zip_source_read(buffer, bytes.data(), st.size);
        zip_source_close(buffer);
        if (got != zip_int64_t(st.size))
            bytes.clear();
    }
    zip_source_free(buffer);
    if (bytes.isEmpty())
        return ZipInternalError;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return ZipCannotWrite;
    if (out.write(bytes) != bytes.size())
        return ZipWriteError;
    return out.commit() ? ZipOk : ZipCannotReplace;
}

} // namespace zip
