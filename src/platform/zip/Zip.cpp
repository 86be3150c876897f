/*
 * Adds files to zip archives, sets and reads comments, lists members and extracts them, turning
 * each failure into a Zip or Unzip code. A process-wide flag lets one operation run at a time; the
 * others return busy at once. Changes go through an ArchiveSource and take effect when the archive
 * is closed. Extraction first chooses and checks the members, then compares their total size with
 * a limit, writes each to a temporary file, and finally renames them all into place. Objects on
 * the stack do the clean-up, so an early return releases archives and removes unfinished files.
 */
#include "platform/zip/Zip.h"

#include "platform/shell/Folders.h"
#include "platform/zip/ArchiveSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace zip {

namespace {

using namespace libzip;

// Shared by all threads of the process; changed only through RunGuard.
std::atomic<bool> g_running{false};

// Marks a run; a second run started while one is under way does not own it.
class RunGuard {
public:
    // exchange() returns the old value in the same step. The first guard gets false and owns the
    // run; a second gets true, does not own it, and so must not clear the flag when it goes.
    RunGuard() : owns_(!g_running.exchange(true)) {}
    ~RunGuard()
    {
        if (owns_)
            g_running = false;
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    bool owns() const { return owns_; }

private:
    bool owns_;
};

// Turns amounts done into whole percentages, each reported once.
class ProgressReporter {
public:
    // The callback is kept by reference and has to outlive the reporter. A total of 0 turns add()
    // off, which suits callers that report fractions or have no bytes to count.
    ProgressReporter(const Progress& progress, qint64 total) : progress_(progress), total_(total) {}

    void reportFraction(double fraction) { report(int(fraction * 100.0)); }
    void add(qint64 done)
    {
        done_ += done;
        // With a total of 200000 bytes, one block of 65536 gives 6553600 / 200000, reported as 32.
        if (total_ > 0)
            report(int(done_ * 100 / total_));
    }
    void finish() { report(100); }

private:
    void report(int percent)
    {
        // last_ starts at -1 so that 0 is reported too. After that only a higher value gets
        // through, so progress never runs backwards and finish() does not repeat a 100 already
        // sent.
        percent = std::clamp(percent, 0, 100);
        if (!progress_ || percent <= last_)
            return;
        last_ = percent;
        progress_(percent);
    }

    const Progress& progress_;
    qint64 total_;
    qint64 done_ = 0;
    int last_ = -1;
};

QByteArray NativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// A file that starts like a zip archive but whose directory cannot be found
// was cut short.
bool StartsLikeZip(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

// Each side's numbers for the failures of opening an archive.
struct OpenCodes {
    int notFound, cutShort, invalid, unreadable, multiDisk, outOfMemory, other;
};
// Filled by position: the order must follow the members of OpenCodes, here and in the table below.
constexpr OpenCodes ZipOpenCodes{ZipArchiveNotFound, ZipUnexpectedEnd, ZipStructureInvalid, ZipArchiveUnreadable,
                                 ZipMultiDisk,       ZipOutOfMemory,   ZipInternalError};
constexpr OpenCodes UnzipOpenCodes{UnzipArchiveNotFound,   UnzipUnexpectedEnd, UnzipStructureInvalid,
                                   UnzipArchiveUnreadable, UnzipMultiDisk,     UnzipOutOfMemory,
                                   UnzipInternalError};

int CodeFromOpenError(int error, const QString& path, const OpenCodes& codes)
{
    switch (error) {
    case ZIP_ER_NOENT: return codes.notFound;
    // libzip gives the same error for a file that is no archive and for one whose end is missing;
    // the first four bytes tell them apart.
    case ZIP_ER_NOZIP: return StartsLikeZip(path) ? codes.cutShort : codes.invalid;
    case ZIP_ER_EOF: return codes.cutShort;
    case ZIP_ER_INCONS: return codes.invalid;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL: return codes.unreadable;
    case ZIP_ER_MULTIDISK: return codes.multiDisk;
    case ZIP_ER_MEMORY: return codes.outOfMemory;
    default: return codes.other;
    }
}

// A failure while reading a member's data.
int UnzipCodeFromReadError(int error)
{
    // Also used for errors of opening or examining a member, which is why encryption and
    // unsupported methods appear here.
    switch (error) {
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB: return UnzipDamagedData;
    case ZIP_ER_EOF: return UnzipUnexpectedEnd;
    case ZIP_ER_INCONS:
    case ZIP_ER_NOZIP: return UnzipStructureInvalid;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return UnzipArchiveUnreadable;
    case ZIP_ER_COMPNOTSUPP: return UnzipUnsupportedMethod;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return UnzipEncrypted;
    case ZIP_ER_MEMORY: return UnzipOutOfMemory;
    default: return UnzipInternalError;
    }
}

// An archive open for writing through an ArchiveSource.
class WritableArchive {
public:
    explicit WritableArchive(const QString& path) : path_(path), source_(path) {}
    ~WritableArchive()
    {
        // Runs before source_ is destroyed. That order matters, since discarding the archive makes
        // libzip call back into source_.
        if (za_ != nullptr)
            zip_discard(za_);
    }
    WritableArchive(const WritableArchive&) = delete;
    WritableArchive& operator=(const WritableArchive&) = delete;

    // Returns a ZipCode.
    int open(int flags)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src = source_.create(&error);
        if (src != nullptr) {
            za_ = zip_open_from_source(src, flags, &error);
            // A failed open leaves the source with us; after a successful one the archive owns it
            // and frees it.
            if (za_ == nullptr)
                zip_source_free(src);
        }
        const int code = za_ != nullptr ? ZipOk : CodeFromOpenError(zip_error_code_zip(&error), path_, ZipOpenCodes);
        zip_error_fini(&error);
        return code;
    }

    zip_t* get() const { return za_; }

    // Writes the new archive and puts it in the old one's place. Returns a ZipCode.
    int close()
    {
        if (zip_close(za_) == 0) {
            // A successful zip_close has freed the handle, so it is forgotten here to keep the
            // destructor from discarding it again. After a failure it stays set and the destructor
            // discards it.
            za_ = nullptr;
            return ZipOk;
        }
        const int error = zip_error_code_zip(zip_get_error(za_));
        // Asked first, because libzip's code alone does not say which file failed: ZIP_ER_READ may
        // come from the archive or from the file being added.
        switch (source_.failure()) {
        case detail::ArchiveSource::Failure::Create: return ZipCannotWrite;
        case detail::ArchiveSource::Failure::Write: return ZipWriteError;
        case detail::ArchiveSource::Failure::Replace: return ZipCannotReplace;
        case detail::ArchiveSource::Failure::Read: return error == ZIP_ER_EOF ? ZipUnexpectedEnd : ZipArchiveUnreadable;
        case detail::ArchiveSource::Failure::None: break;
        }
        // Not the archive file itself: the old members or the file being added.
        switch (error) {
        case ZIP_ER_EOF: return ZipUnexpectedEnd;
        case ZIP_ER_INCONS:
        case ZIP_ER_NOZIP: return ZipStructureInvalid;
        case ZIP_ER_OPEN:
        case ZIP_ER_READ: return ZipFileUnreadable;
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPNOTSUPP: return ZipCompressionError;
        case ZIP_ER_MEMORY: return ZipOutOfMemory;
        default: return ZipInternalError;
        }
    }

private:
    QString path_;
    detail::ArchiveSource source_;
    zip_t* za_ = nullptr;
};

// An archive open for reading.
class ReadableArchive {
public:
    ~ReadableArchive()
    {
        if (za_ != nullptr)
            zip_discard(za_);
    }

    // Returns an UnzipCode.
    int open(const QString& path)
    {
        if (path.isEmpty())
            return UnzipNoArchiveName;
        const QFileInfo info(path);
        // The plain file checks come first so that a missing path and a folder each get their own
        // code before libzip is involved.
        if (!info.exists())
            return UnzipArchiveNotFound;
        if (!info.isFile())
            return UnzipArchiveUnreadable;
        int error = 0;
        za_ = zip_open(NativePath(path).constData(), ZIP_RDONLY, &error);
        return za_ != nullptr ? UnzipOk : CodeFromOpenError(error, path, UnzipOpenCodes);
    }

    zip_t* get() const { return za_; }

private:
    zip_t* za_ = nullptr;
};

bool IsFolderName(const char* name)
{
    // Some archives store "\\" as the separator, so a name ending in either sign counts as a
    // folder.
    const QByteArray bytes(name);
    return bytes.endsWith('/') || bytes.endsWith('\\');
}

bool IsLink(zip_t* za, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &system, &attributes) != 0)
        return false;
    // Entries made on Unix keep the file mode in the upper 16 bits. For attributes 0xA1FF0000 the
    // shift gives 0xA1FF, and masking with S_IFMT leaves 0xA000, which is S_IFLNK. Entries from
    // other systems are taken as no links.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The folders and file name of a member, each checked; an UnzipCode on refusal.
int SplitMemberName(const QString& stored, QStringList& parts)
{
    // Both separators are treated alike, so "docs\\.\\a.txt" becomes the parts "docs" and "a.txt".
    // A leading slash, a drive prefix such as "C:" and any ".." are refused, because joined to the
    // root they could lead outside it.
    QString name = stored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return UnzipUnsafePath;
    parts.clear();
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return UnzipUnsafePath;
        if (part == QLatin1String("."))
            continue;
        // Counted in UTF-8 bytes and not in characters, as the usual file name limit on Unix is:
        // 128 letters "é" take 256 bytes and are refused.
        if (part.toUtf8().size() > 255)
            return UnzipInvalidName;
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return UnzipInvalidName;
        }
        parts.append(part);
    }
    // A name made only of "." and slashes leaves no part to use as a file name. MemberTarget
    // relies on there being at least one.
    return parts.isEmpty() ? UnzipInvalidName : UnzipOk;
}

struct Chosen {
    zip_uint64_t index;
    qint64 size;
    QStringList parts; // folder mode only
};

// The files an extraction takes (into a folder: every one chosen; to one path:
// the first), each checked before anything is written.
int ChooseFiles(zip_t* za, const ExtractOptions& options, bool intoFolder, std::vector<Chosen>& chosen)
{
    // An item of -1 means no particular one; smaller values are errors.
    if (options.item < -1)
        return UnzipNoSuchItem;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    int fileNumber = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        zip_stat_t st;
        if (zip_stat_index(za, index, 0, &st) != 0)
            return UnzipCodeFromReadError(zip_error_code_zip(zip_get_error(za)));
        if (IsFolderName(st.name))
            continue;
        // Items are numbered from 0 over files alone, before the mask is applied. With the entries
        // "a/", "a/x.txt" and "b.txt", item 1 is "b.txt", although its archive index is 2.
        ++fileNumber;
        if (options.item >= 0 && fileNumber != options.item)
            continue;
        const QString name = QString::fromUtf8(st.name);
        // Only the last part of the name meets the mask, with either separator: "a/b\\c.txt" is
        // compared as "c.txt".
        if (!MaskMatches(name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1), options.mask))
            continue;
        Chosen file{index, qint64(st.size), {}};
        // Extraction to one path uses the caller's path, so the stored name is split and checked
        // only in folder mode.
        if (intoFolder) {
            if (const int code = SplitMemberName(name, file.parts))
                return code;
        }
        if (IsLink(za, index))
            return UnzipLinkRefused;
        if (st.encryption_method != ZIP_EM_NONE)
            return UnzipEncrypted;
        if (!zip_compression_method_supported(st.comp_method, 0))
            return UnzipUnsupportedMethod;
        chosen.push_back(std::move(file));
        if (!intoFolder)
            break;
    }
    if (!chosen.empty())
        return UnzipOk;
    // Nothing was chosen, so the loop ran to its end and fileNumber is the last file's number, or
    // -1 without files. That tells an empty archive, an item past the end and a mask without a
    // match apart.
    if (fileNumber < 0)
        return UnzipArchiveEmpty;
    if (options.item > fileNumber)
        return UnzipNoSuchItem;
    return UnzipNoMatch;
}

// The most one extraction writes: the free space where it writes, and
// MaxExpansionRatio times the archive's size (at least MinExtractionLimit).
qint64 ExtractionLimit(const QString& archive, const QString& destination)
{
    qint64 limit = std::max(QFileInfo(archive).size() * MaxExpansionRatio, MinExtractionLimit);
    QFileInfo existing(destination);
    // The destination may not exist yet, so the search climbs to the nearest existing parent to
    // find the file system. At the root a path equals its own parent, which ends the loop.
    while (!existing.exists() && existing.absoluteFilePath() != existing.absolutePath())
        existing.setFile(existing.absolutePath());
    if (const QStorageInfo storage(existing.absoluteFilePath()); storage.isValid() && storage.bytesAvailable() >= 0)
        limit = std::min(limit, storage.bytesAvailable());
    return limit;
}

// Gives a new file the permissions of the target it replaces, else those of a
// file newly created (0666 less the process's mask). False on failure.
bool TakeTargetPermissions(int fd, const QString& target)
{
    struct stat st {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        // Keeps the permission bits with set-user, set-group and sticky, and drops the file type.
        mode = st.st_mode & 07777;
    } else {
        mode = mode_t(shell::NewFileMode());
    }
    // Needed because QTemporaryFile creates its file for the owner alone. fchmod does not apply
    // the process's mask, so the mode has to arrive with it already taken off.
    return ::fchmod(fd, mode) == 0;
}

// The files and folders of one extraction. Each member is written to a
// temporary file beside its target; only once every member is complete do the
// files take their targets' places. Until then, and on any failure, the
// temporary files and the folders the run made are removed again.
// A member's data read a piece at a time. A deflated member is read packed and
// inflated by ISA-L (about twice as fast as zlib), its size and check sum
// checked at its end; other members are read through libzip, which checks them.
class MemberReader {
public:
    MemberReader(zip_t* za, zip_uint64_t index)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        constexpr zip_uint64_t needed =
            ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
        // The fast path needs the method, size and check sum from the directory, as it does the
        // checking itself. Anything else, empty members included, goes through libzip.
        const bool deflated = zip_stat_index(za, index, 0, &st) == 0 && (st.valid & needed) == needed &&
                              st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE && st.size > 0;
        // ZIP_FL_COMPRESSED hands out the stored bytes as they are, without inflating them or
        // checking their sum.
        file_ = zip_fopen_index(za, index, deflated ? ZIP_FL_COMPRESSED : 0);
        if (file_ == nullptr) {
            code_ = UnzipCodeFromReadError(zip_error_code_zip(zip_get_error(za)));
            return;
        }
        if (deflated) {
            unpacker_ = std::make_unique<inflate_state>();
            isal_inflate_init(unpacker_.get());
            // Set after the init call, which resets it. The mode reads raw deflate data with no
            // gzip header and keeps the CRC-32 of the output in the state, for comparison at the
            // member's end.
            unpacker_->crc_flag = ISAL_GZIP_NO_HDR;
            crc_ = std::uint32_t(st.crc);
            size_ = st.size;
            packed_.resize(64 << 10);
        }
    }
    ~MemberReader()
    {
        if (file_ != nullptr)
            zip_fclose(file_);
    }
    MemberReader(const MemberReader&) = delete;
    MemberReader& operator=(const MemberReader&) = delete;

    // An UnzipCode: of the open, or of the last read.
    int code() const { return code_; }

    // The next bytes into `data`: their count, 0 at the member's end, -1 on failure (see code()).
    zip_int64_t read(char* data, zip_uint64_t room)
    {
        if (!unpacker_) {
            const zip_int64_t n = zip_fread(file_, data, room);
            if (n < 0)
                code_ = UnzipCodeFromReadError(zip_error_code_zip(zip_file_get_error(file_)));
            return n;
        }
        inflate_state& z = *unpacker_;
        z.next_out = reinterpret_cast<std::uint8_t*>(data);
        z.avail_out = std::uint32_t(room);
        // Goes on until some output appears or the stream is finished, so a return of 0 means the
        // end and not just a lack of input. `room` must be above 0 and fit the 32-bit avail_out. A
        // call may return fewer bytes than `room`.
        while (z.avail_out == room && z.block_state != ISAL_BLOCK_FINISH) {
            // packed_ is refilled only when used up, since next_in points into it. Running out of
            // packed bytes before the final block means the data is damaged.
            if (z.avail_in == 0) {
                const zip_int64_t got = zip_fread(file_, packed_.data(), packed_.size());
                if (got <= 0)
                    return fail(got < 0 ? UnzipCodeFromReadError(zip_error_code_zip(zip_file_get_error(file_)))
                                        : UnzipDamagedData);
                z.next_in = reinterpret_cast<std::uint8_t*>(packed_.data());
                z.avail_in = std::uint32_t(got);
            }
            const int status = isal_inflate(&z);
            // Negative codes are errors. Positive ones such as the end of input just call for
            // another round, except ISAL_NEED_DICT, which no further input can satisfy and which
            // is therefore tested by name.
            if (status < ISAL_DECOMP_OK || status == ISAL_NEED_DICT)
                return fail(UnzipDamagedData);
        }
        const zip_uint64_t produced = room - z.avail_out;
        inflated_ += produced;
        // Size and check sum are compared in the call that produces nothing, so a caller has to
        // read until 0 before it may trust the data.
        if (produced == 0 && (inflated_ != size_ || z.crc != crc_))
            return fail(UnzipDamagedData);
        return zip_int64_t(produced);
    }

    // Closes the member: an UnzipCode.
    int close()
    {
        // The handle is cleared as it is closed, so the destructor does not close it again.
        // zip_fclose returns a libzip error code, which is translated like a read error.
        const int closed = zip_fclose(std::exchange(file_, nullptr));
        return closed != 0 ? UnzipCodeFromReadError(closed) : UnzipOk;
    }

private:
    zip_int64_t fail(int code)
    {
        code_ = code;
        return -1;
    }

    zip_file_t* file_ = nullptr;
    int code_ = UnzipOk;
    std::unique_ptr<inflate_state> unpacker_; // large: not on the stack
    std::uint32_t crc_ = 0;
    zip_uint64_t size_ = 0;
    zip_uint64_t inflated_ = 0;
    std::vector<char> packed_;
};

class ExtractionStaging {
public:
    ExtractionStaging() = default;
    ~ExtractionStaging() { rollBack(); }
    ExtractionStaging(const ExtractionStaging&) = delete;
    ExtractionStaging& operator=(const ExtractionStaging&) = delete;

    // Makes `folder` and its missing parents, each remembered. False on failure.
    bool makeFolder(const QString& folder)
    {
        QStringList missing;
        // Collects missing folders from the innermost outwards, putting each in front. If only
        // "/a" exists, "/a/b/c" gives "/a/b" and then "/a/b/c", so parents are made first.
        for (QFileInfo f(folder); !f.exists() && f.absoluteFilePath() != f.absolutePath(); f.setFile(f.absolutePath()))
            missing.prepend(f.absoluteFilePath());
        for (const QString& path : missing) {
            if (!QDir().mkdir(path))
                return false;
            // Remembered one by one, so that a failure halfway still leaves the folders made so
            // far to rollBack().
            folders_.append(path);
        }
        return true;
    }

    // Writes member `index` to a temporary file beside `target`, reading at
    // most `size` bytes (its declared size). Returns an UnzipCode.
    int write(zip_t* za, zip_uint64_t index, qint64 size, const QString& target, ProgressReporter& progress)
    {
        const QFileInfo info(target);
        if (info.isDir())
            return UnzipDestinationIsFolder;
        // Placed in the target's own folder so that the later rename stays within one file system.
        // Until auto-removal is switched off below, each return deletes it.
        QTemporaryFile out(target + QStringLiteral(".XXXXXX.part"));
        if (!out.open())
            return info.exists() ? UnzipCannotReplace : UnzipCannotCreateFile;
        MemberReader in(za, index);
        if (in.code() != UnzipOk)
            return in.code();
        std::array<char, 65536> buffer;
        int code = UnzipOk;
        qint64 written = 0;
        for (;;) {
            const zip_int64_t n = in.read(buffer.data(), buffer.size());
            if (n < 0) {
                code = in.code();
                break;
            }
            if (n == 0)
                break;
            // More data than the directory declares: the archive lies about its sizes.
            written += n;
            if (written > size) {
                code = UnzipDamagedData;
                break;
            }
            if (out.write(buffer.data(), n) != n) {
                code = UnzipWriteError;
                break;
            }
            progress.add(n);
        }
        // The member is closed even after a failure, but the first error is the one reported.
        const int closed = in.close();
        if (code == UnzipOk)
            code = closed;
        // The order matters: flush() hands Qt's buffer to the system before fsync() forces it to
        // disk. Only a file that is fully on disk may later replace a target.
        if (code == UnzipOk &&
            (!out.flush() || !TakeTargetPermissions(out.handle(), target) || ::fsync(out.handle()) != 0))
            code = UnzipWriteError;
        if (code != UnzipOk)
            return code; // the temporary file goes with `out`
        // From here the staging list is responsible for the temporary file. Whether the target
        // existed is noted now, because after the rename it could no longer be told.
        out.setAutoRemove(false);
        files_.push_back({out.fileName(), target, info.exists()});
        return UnzipOk;
    }

    // Puts every written file in its target's place. Returns an UnzipCode.
    int commit()
    {
        for (Staged& file : files_) {
            // rename() replaces an existing target in one step. Files move in archive order, so of
            // two members with the same path the later one stays.
            if (std::rename(QFile::encodeName(file.temporary).constData(),
                            QFile::encodeName(file.target).constData()) != 0)
                return UnzipCannotReplace;
            // Marked one at a time: if a later rename fails, rollBack() must know which files are
            // already at their targets.
            file.moved = true;
        }
        // With both lists empty, the destructor's rollBack() has nothing left to remove.
        files_.clear();
        folders_.clear();
        return UnzipOk;
    }

private:
    struct Staged {
        QString temporary;
        QString target;
        bool targetExisted = false;
        bool moved = false;
    };

    // A target that was there before keeps what the run gave it: its old content is gone.
    void rollBack()
    {
        // Files still waiting lose their temporary copy, and files moved to a path that was free
        // are removed from there.
        for (const Staged& file : files_) {
            if (!file.moved)
                QFile::remove(file.temporary);
            else if (!file.targetExisted)
                QFile::remove(file.target);
        }
        // Taken in reverse so that inner folders go before their parents. rmdir() refuses a folder
        // that is not empty, so one holding anything else stays.
        for (auto folder = folders_.crbegin(); folder != folders_.crend(); ++folder)
            QDir().rmdir(*folder);
    }

    std::vector<Staged> files_;
    QStringList folders_;
};

// The path of a member inside `root`, refusing any link on the way; with
// `staging`, its missing sub-folders are made.
int MemberTarget(const QString& root, const QStringList& parts, ExtractionStaging* staging, QString& target)
{
    QString path = root;
    // Walks every part but the last, which is the file name. For "a/b/c.txt" it looks at root/a
    // and root/a/b.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        const QFileInfo info(path);
        if (info.isSymLink())
            return UnzipUnsafePath;
        // What exists must be a folder. What is missing is made when there is a staging, and
        // otherwise passes, so the same walk serves as a check that changes nothing.
        if (info.exists() ? !info.isDir() : staging != nullptr && !staging->makeFolder(path))
            return UnzipCannotCreateFolder;
    }
    target = path + QLatin1Char('/') + parts.last();
    if (QFileInfo(target).isSymLink())
        return UnzipUnsafePath;
    return UnzipOk;
}

// Refuses members that would need a file of the run as a folder ("a" and "a/b").
int CheckFolderConflicts(const std::vector<Chosen>& chosen)
{
    QSet<QString> files;
    QSet<QString> folders;
    for (const Chosen& file : chosen) {
        files.insert(file.parts.join(QLatin1Char('/')));
        // Each leading run of parts is a folder the member needs: "a/b/c" adds "a" and "a/b". A
        // member called "a" would then be found among the files and refused.
        for (qsizetype i = 1; i < file.parts.size(); ++i)
            folders.insert(file.parts.first(i).join(QLatin1Char('/')));
    }
    for (const QString& folder : folders) {
        if (files.contains(folder))
            return UnzipCannotCreateFolder;
    }
    return UnzipOk;
}

int Extract(const QString& archive, const QString& destination, bool intoFolder, const ExtractOptions& options)
{
    RunGuard guard;
    if (!guard.owns())
        return UnzipBusy;
    ReadableArchive za;
    // These tests rely on UnzipOk being 0: any other code leaves at once.
    if (const int code = za.open(archive))
        return code;
    if (destination.isEmpty())
        return UnzipNoDestination;
    if (options.mask.trimmed().isEmpty())
        return UnzipNoMask;

    std::vector<Chosen> chosen;
    if (const int code = ChooseFiles(za.get(), options, intoFolder, chosen))
        return code;

    qint64 total = 0;
    for (const Chosen& file : chosen)
        total += file.size;
    // Uses the sizes the archive declares. The limit still holds while writing, because write()
    // stops a member that yields more than its declared size.
    if (total > ExtractionLimit(archive, destination))
        return UnzipTooLarge;
    ProgressReporter progress(options.progress, total);
    progress.reportFraction(0);

    // From here on every return before a successful commit() removes what the run has made,
    // through this object's destructor.
    ExtractionStaging staging;
    if (intoFolder) {
        const QString root = QDir::cleanPath(destination);
        QString target;
        // Checks all targets without a staging, so a bad path in the last member is refused before
        // the first folder or file is made.
        for (const Chosen& file : chosen) {
            if (const int code = MemberTarget(root, file.parts, nullptr, target))
                return code;
        }
        if (const int code = CheckFolderConflicts(chosen))
            return code;
        if (!staging.makeFolder(root))
            return UnzipCannotCreateFolder;
        for (const Chosen& file : chosen) {
            // The second walk makes the sub-folders and repeats the link checks against the disk
            // as it is by then.
            if (const int code = MemberTarget(root, file.parts, &staging, target))
                return code;
            if (const int code = staging.write(za.get(), file.index, file.size, target, progress))
                return code;
        }
    } else {
        const QFileInfo info(destination);
        // An existing folder is let through here, because write() refuses it with its own code.
        if (!info.isDir() && !staging.makeFolder(info.absolutePath()))
            return UnzipCannotCreateFolder;
        // ChooseFiles returned UnzipOk, so there is at least one entry; in this mode there is
        // exactly one.
        if (const int code = staging.write(za.get(), chosen.front().index, chosen.front().size, destination, progress))
            return code;
    }
    if (const int code = staging.commit())
        return code;
    // Sent only after the files are in place. It also brings the report to 100 when all members
    // are empty and add() had nothing to count.
    progress.finish();
    return UnzipOk;
}

} // namespace

int AddFile(const QString& archive, const QString& file, const AddOptions& options)
{
    RunGuard guard;
    if (!guard.owns())
        return ZipBusy;
    const QFileInfo archiveInfo(archive);
    if (archive.isEmpty() || archiveInfo.isDir())
        return ZipNoArchiveName;
    if (!archiveInfo.absoluteDir().exists())
        return ZipArchiveFolderMissing;
    if (file.isEmpty())
        return ZipNoFileName;
    const QFileInfo fileInfo(file);
    if (!fileInfo.exists())
        return ZipFileNotFound;
    if (!fileInfo.isFile())
        return ZipFileNotOrdinary;
    // Opened once just to learn early that it can be read; libzip opens it again by itself.
    if (QFile probe(file); !probe.open(QIODevice::ReadOnly))
        return ZipFileUnreadable;
    // Canonical paths resolve links, so the archive is recognised under another name too. They are
    // empty for a missing file, hence the test that the archive exists.
    if (archiveInfo.exists() && archiveInfo.canonicalFilePath() == fileInfo.canonicalFilePath())
        return ZipFileIsArchive;

    WritableArchive za(archive);
    // ZIP_CREATE lets a missing archive start out empty. ZIP_CHECKCONS makes libzip compare the
    // archive's records and refuse one that disagrees with itself.
    if (const int code = za.open(ZIP_CREATE | ZIP_CHECKCONS))
        return code;

    zip_error_t error;
    zip_error_init(&error);
    // Covers the whole file, from 0 to its end. The content is read when the archive is closed, so
    // the file has to stay in place until then.
    zip_source_t* data = zip_source_file_create(NativePath(file).constData(), 0, -1, &error);
    zip_error_fini(&error);
    if (data == nullptr)
        return ZipFileUnreadable;

    // A member of the same name, in any case, gives way to the new file.
    const QByteArray name = fileInfo.fileName().toUtf8();
    zip_int64_t index = zip_name_locate(za.get(), name.constData(), ZIP_FL_NOCASE);
    // Replacing keeps the stored name, so the member is renamed as well: adding "readme.txt" over
    // "README.TXT" leaves it in the new spelling.
    if (index >= 0) {
        if (zip_file_replace(za.get(), zip_uint64_t(index), data, 0) != 0 ||
            zip_file_rename(za.get(), zip_uint64_t(index), name.constData(), ZIP_FL_ENC_UTF_8) != 0) {
            zip_source_free(data);
            return ZipInternalError;
        }
    } else {
        index = zip_file_add(za.get(), name.constData(), data, ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when the add succeeds.
        if (index < 0) {
            zip_source_free(data);
            return ZipInternalError;
        }
    }
    const auto member = zip_uint64_t(index);
    // Levels outside 1 to 9 are pulled in and not refused: 0 becomes 1 and 12 becomes 9.
    if (zip_set_file_compression(za.get(), member, ZIP_CM_DEFLATE,
                                 zip_uint32_t(std::clamp(options.compressionLevel, 1, 9))) != 0)
        return ZipCompressionError;
    // The length is counted in UTF-8 bytes and capped at 65535, what the 16-bit length can hold.
    // An empty comment is passed as null, which removes the one a replaced member had.
    const QByteArray comment = options.fileComment.toUtf8();
    if (zip_file_set_comment(za.get(), member, comment.isEmpty() ? nullptr : comment.constData(),
                             zip_uint16_t(std::min<qsizetype>(comment.size(), 0xFFFF)), ZIP_FL_ENC_UTF_8) != 0)
        return ZipInternalError;

    // The total is 0 because libzip supplies fractions. The callback receives this object's
    // address, so it must still exist while close() runs.
    ProgressReporter progress(options.progress, 0);
    progress.reportFraction(0);
    // A step of 0.01 asks for a call about once per percent.
    zip_register_progress_callback_with_state(
        za.get(), 0.01,
        [](zip_t*, double fraction, void* reporter) {
            static_cast<ProgressReporter*>(reporter)->reportFraction(fraction);
        },
        nullptr, &progress);
    // All the work happens here: libzip reads the file, compresses it and writes the new archive.
    // The calls above only recorded the changes.
    const int code = za.close();
    if (code == ZipOk)
        progress.finish();
    return code;
}

int SetComment(const QString& archive, const QString& comment)
{
    RunGuard guard;
    if (!guard.owns())
        return ZipBusy;
    const QFileInfo info(archive);
    if (archive.isEmpty() || info.isDir())
        return ZipNoArchiveName;
    if (!info.exists())
        return ZipArchiveNotFound;
    const QByteArray text = comment.toUtf8();
    // The limit applies to UTF-8 bytes, so a text of 40000 letters "é" takes 80000 and is refused.
    // A text that is too long is turned down before the archive is opened.
    if (text.size() > 0xFFFF)
        return ZipCommentTooLong;

    WritableArchive za(archive);
    if (const int code = za.open(ZIP_CHECKCONS))
        return code;
    // libzip removes an archive that is closed without members, so an empty one is refused before
    // that can come up.
    if (zip_get_num_entries(za.get(), 0) <= 0)
        return ZipArchiveEmpty;
    if (zip_set_archive_comment(za.get(), text.isEmpty() ? nullptr : text.constData(), zip_uint16_t(text.size())) != 0)
        return ZipInternalError;
    return za.close();
}

int ReadComment(const QString& archive, QString& comment)
{
    // Cleared before the busy check, so the caller does not mistake an old text for this archive's
    // comment after a failure.
    comment.clear();
    RunGuard guard;
    if (!guard.owns())
        return UnzipBusy;
    ReadableArchive za;
    if (const int code = za.open(archive))
        return code;
    int length = 0;
    const char* text = zip_get_archive_comment(za.get(), &length, 0);
    // An archive without a comment also returns UnzipOk, with an empty text. The length comes from
    // libzip and not from a closing zero.
    if (text != nullptr)
        comment = QString::fromUtf8(text, length);
    return UnzipOk;
}

int List(const QString& archive, QList<Entry>& entries)
{
    entries.clear();
    RunGuard guard;
    if (!guard.owns())
        return UnzipBusy;
    ReadableArchive za;
    if (const int code = za.open(archive))
        return code;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0) {
            // A failure partway empties the list, so callers get either every entry or none.
            // Folders are listed too, marked by isFolder, so positions here differ from the item
            // numbers of an extraction.
            entries.clear();
            return UnzipCodeFromReadError(zip_error_code_zip(zip_get_error(za.get())));
        }
        Entry entry;
        entry.name = QString::fromUtf8(st.name);
        entry.size = qint64(st.size);
        entry.compressedSize = qint64(st.comp_size);
        entry.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        entry.isFolder = IsFolderName(st.name);
        entries.append(entry);
    }
    return UnzipOk;
}

int ExtractToFolder(const QString& archive, const QString& folder, const ExtractOptions& options)
{
    return Extract(archive, folder, true, options);
}

int ExtractToFile(const QString& archive, const QString& path, const ExtractOptions& options)
{
    return Extract(archive, path, false, options);
}

bool MaskMatches(const QString& name, const QString& mask)
{
    // Both sides are case-folded. "*.*" is turned into "*" so that it also takes names without a
    // dot.
    QString pattern = mask.trimmed().toCaseFolded();
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    const QString text = name.toCaseFolded();
    // Greedy match with one back-tracking point: the last "*" seen.
    qsizetype p = 0, t = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            // The star is first tried as matching nothing; `resume` notes where in the text its
            // match would have to grow.
            star = p++;
            resume = t;
        } else if (star >= 0) {
            // On a mismatch the last star takes one more character and matching restarts behind
            // it. For "*b" against "abb", the star first takes "a", then "ab", and the final "b"
            // matches. Earlier stars need no second try.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest. Any other sign left over means the name was too
    // short.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace zip
