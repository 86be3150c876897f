/*
 * Answers libzip's source commands for one archive path, reading the old file through in_ and
 * writing the new one through out_. Commands arrive at the static Callback, which passes them to
 * handle(). A write runs from BEGIN_WRITE through writes and seeks to either COMMIT_WRITE or
 * ROLLBACK_WRITE, and out_ exists only between those points. Two records of failure are kept:
 * error_, which libzip fetches with ZIP_SOURCE_ERROR, and failure_, which the owner of the object
 * reads afterwards.
 */
#include "platform/zip/ArchiveSource.h"

#include <QFileInfo>

#include <cerrno>

namespace zip::detail {

ArchiveSource::ArchiveSource(const QString& path) : path_(path)
{
    zip_error_init(&error_);
}

ArchiveSource::~ArchiveSource()
{
    zip_error_fini(&error_);
}

zip_source_t* ArchiveSource::create(zip_error_t* error)
{
    return zip_source_function_create(&ArchiveSource::Callback, this, error);
}

zip_int64_t ArchiveSource::Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    return static_cast<ArchiveSource*>(self)->handle(data, length, command);
}

// Takes errno as it stands at the call, so it belongs directly after the operation that failed.
// Failure::None leaves an earlier failure_ in place instead of clearing it.
zip_int64_t ArchiveSource::fail(Failure failure, int zipError)
{
    if (failure != Failure::None)
        failure_ = failure;
    zip_error_set(&error_, zipError, errno);
    return -1;
}

zip_int64_t ArchiveSource::handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        // ACCEPT_EMPTY is not part of the writable set, so its bit is added by hand; without it
        // libzip would not ask the question answered below.
        return ZIP_SOURCE_SUPPORTS_WRITABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);

    case ZIP_SOURCE_ACCEPT_EMPTY: return 0; // an empty file is no archive

    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
        if (st == nullptr)
            return -1;
        const QFileInfo info(path_);
        // The error is set directly and not through fail(), because a missing archive is an
        // ordinary state when a new one is being created and must not show up in failure_.
        if (!info.exists()) {
            // What libzip takes for "no archive yet".
            zip_error_set(&error_, ZIP_ER_READ, ENOENT);
            return -1;
        }
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = zip_uint64_t(info.size());
        st->mtime = time_t(info.lastModified().toSecsSinceEpoch());
        return sizeof(zip_stat_t);
    }

    case ZIP_SOURCE_OPEN:
        in_.setFileName(path_);
        if (!in_.open(QIODevice::ReadOnly))
            return fail(Failure::Read, ZIP_ER_OPEN);
        return 0;

    case ZIP_SOURCE_READ: {
        const qint64 n = in_.read(static_cast<char*>(data), qint64(length));
        if (n < 0)
            return fail(Failure::Read, ZIP_ER_READ);
        return n;
    }

    case ZIP_SOURCE_SEEK: {
        const zip_int64_t offset =
            zip_source_seek_compute_offset(zip_uint64_t(in_.pos()), zip_uint64_t(in_.size()), data, length, &error_);
        // The helper has already put the reason in error_, so only -1 is passed on.
        if (offset < 0)
            return -1;
        if (!in_.seek(offset))
            return fail(Failure::Read, ZIP_ER_SEEK);
        return 0;
    }

    case ZIP_SOURCE_TELL: return in_.pos();

    case ZIP_SOURCE_CLOSE: in_.close(); return 0;

    case ZIP_SOURCE_BEGIN_WRITE:
        out_ = std::make_unique<QSaveFile>(path_);
        if (!out_->open(QIODevice::WriteOnly)) {
            // Dropping the object keeps the rule that a non-null out_ is open for writing.
            out_.reset();
            return fail(Failure::Create, ZIP_ER_TMPOPEN);
        }
        return 0;

    case ZIP_SOURCE_WRITE: {
        const qint64 n = out_->write(static_cast<const char*>(data), qint64(length));
        // A short write counts as a failure too.
        if (n != qint64(length))
            return fail(Failure::Write, ZIP_ER_WRITE);
        return n;
    }

    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t offset = zip_source_seek_compute_offset(zip_uint64_t(out_->pos()), zip_uint64_t(out_->size()),
                                                                  data, length, &error_);
        if (offset < 0)
            return -1;
        // Seeking flushes what is buffered: a full disk shows here.
        if (!out_->seek(offset))
            return fail(Failure::Write, ZIP_ER_WRITE);
        return 0;
    }

    case ZIP_SOURCE_TELL_WRITE: return out_->pos();

    case ZIP_SOURCE_COMMIT_WRITE: {
        // Flushes the new archive to disk, then renames it over the old one.
        const bool committed = out_->commit();
        // Read before the reset, which destroys the object holding the error.
        const bool renameFailed = out_->error() == QFileDevice::RenameError;
        out_.reset();
        if (!committed)
            return fail(renameFailed ? Failure::Replace : Failure::Write, renameFailed ? ZIP_ER_RENAME : ZIP_ER_WRITE);
        return 0;
    }

    case ZIP_SOURCE_ROLLBACK_WRITE:
        // The temporary file goes; the old archive was never touched.
        if (out_)
            out_->cancelWriting();
        out_.reset();
        return 0;

    case ZIP_SOURCE_REMOVE:
        // An archive left without members is refused before writing; the
        // user's archive is never deleted from here.
        return fail(Failure::None, ZIP_ER_OPNOTSUPP);

    case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);

    case ZIP_SOURCE_FREE:
        // Only the files are released: this object belongs to its creator, and libzip must not
        // delete it.
        out_.reset();
        in_.close();
        return 0;

    default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

} // namespace zip::detail
