// The libzip source behind every archive we write: it reads the existing
// archive file and writes the new archive to a temporary file beside it, which
// replaces the old file (flushed, then renamed) only once it is complete.
#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include "platform/zip/LibZip.h"

#include <memory>

namespace zip::detail {

using namespace libzip;

class ArchiveSource {
public:
    // Where the source itself failed, so that the caller can tell it apart
    // from a failure of the file being added.
    enum class Failure { None, Read, Create, Write, Replace };

    explicit ArchiveSource(const QString& path);
    ~ArchiveSource();
    ArchiveSource(const ArchiveSource&) = delete;
    ArchiveSource& operator=(const ArchiveSource&) = delete;

    // A new libzip source over this object, which must outlive it; nullptr
    // when libzip cannot make one. libzip owns the source once an archive is
    // opened on it; before that, the caller frees it.
    zip_source_t* create(zip_error_t* error);

    Failure failure() const { return failure_; }

private:
    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t fail(Failure failure, int zipError);

    QString path_;
    QFile in_;
    std::unique_ptr<QSaveFile> out_;
    zip_error_t error_;
    Failure failure_ = Failure::None;
};

} // namespace zip::detail
