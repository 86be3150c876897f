/*
 * Moves whole files into and out of one long-binary or memo field, and clears leftover temporary
 * files. Storing reads the file completely, then replaces the field's value in pieces; extracting
 * turns the field back into bytes first and only then replaces the file on disk. The memo form is
 * chosen from the language setting when storing but from the content itself when reading. DAO
 * errors are caught at the entry points and returned as text, where an empty text means success. A
 * null byte array stands for an empty field, a non-null one of length zero for an empty file.
 */
#include "database/FieldFiles.h"

#include "platform/sheet/Entry.h"
#include "platform/shell/FileLock.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace database {

namespace {

// Must equal the length of kNewEncodingMarker, since the decoder starts reading digits at this
// offset.
constexpr int kMarkerLength = 11;
constexpr int kMaxBlobIndexFiles = 301;

bool HoldsFiles(dao::DataType type)
{
    return type == dao::dbMemo || type == dao::dbLongBinary;
}

QString FieldTypeError()
{
    return dao::Error::Make(3259).Description();
}

QString FileError(int error)
{
    return startup::FailureFromErrno(error).description;
}

// The decimal form of `bytes`: the marker, then three digits per byte.
QString DecimalForm(const QByteArray& bytes)
{
    QString text;
    text.reserve(kMarkerLength + 3 * bytes.size());
    text += QLatin1String(kNewEncodingMarker);
    for (const char c : bytes) {
        // Plain char may be signed: without the cast byte 233 would give -23 and no valid digits.
        // With it, 233 becomes "233" and 7 becomes "007".
        const int value = static_cast<unsigned char>(c);
        text += QChar(u'0' + value / 100);
        text += QChar(u'0' + value / 10 % 10);
        text += QChar(u'0' + value % 10);
    }
    return text;
}

// One character per byte, in the Windows Latin code page.
QString CharacterForm(const char* bytes, qsizetype count)
{
    QString text(count, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < count; ++i)
        out[i] = sheet::Cp1252Char(static_cast<unsigned char>(bytes[i]));
    return text;
}

// The bytes of the decimal form's digits; false on a group that is no byte.
bool BytesOfDecimalForm(const QString& content, QByteArray& bytes)
{
    // Counts complete groups only: 18 characters are the marker and 7 digits, which give 2 bytes,
    // and the last digit is not read.
    const qsizetype count = (content.size() - kMarkerLength) / 3;
    bytes.resize(count);
    const QChar* digits = content.constData() + kMarkerLength;
    for (qsizetype i = 0; i < count; ++i) {
        int value = 0;
        for (int d = 0; d < 3; ++d) {
            const char16_t c = digits[3 * i + d].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        // Three digits can reach 999, so a group such as "256" has to be refused here.
        if (value > 255)
            return false;
        bytes[i] = char(value);
    }
    return true;
}

void AppendBytesOfCharacters(const QString& piece, QByteArray& bytes)
{
    for (const QChar c : piece) {
        const int code = sheet::Cp1252Code(c);
        // A character without a code in the code page is stored as a question mark, so the byte
        // count still matches the character count.
        bytes += char(code >= 0 ? code : '?');
    }
}

// The content of a memo field as the bytes it stands for.
QString ReadMemoBytes(const dao::Field& field, qint64 size, QByteArray& bytes)
{
    // The first piece is far longer than the marker, so it alone settles which form the memo has.
    QString first = field.GetChunk(0, FieldFilePieceSize).toString();
    if (first.startsWith(QLatin1String(kNewEncodingMarker))) {
        QString content = std::move(first);
        content.reserve(size);
        // The decimal text is joined before decoding because a piece can end inside a group: 32768
        // characters are 10922 groups and 2 digits.
        for (qint64 offset = content.size(); offset < size; offset += FieldFilePieceSize)
            content += field.GetChunk(offset, FieldFilePieceSize).toString();
        if (!BytesOfDecimalForm(content, bytes))
            return startup::Failure(startup::TypeMismatch).description;
        return {};
    }
    bytes.reserve(size);
    AppendBytesOfCharacters(first, bytes);
    for (qint64 offset = first.size(); offset < size; offset += FieldFilePieceSize)
        AppendBytesOfCharacters(field.GetChunk(offset, FieldFilePieceSize).toString(), bytes);
    return {};
}

QString WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    if (QFile::exists(path) && shell::FileLock::IsLockedByOther(path))
        return dao::Error::Make(3045, {path}).Description();
    QSaveFile file(path);
    // Cleared before each step so that a failure is not described by an errno left over from an
    // earlier call.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return FileError(errno);
    errno = 0;
    // QSaveFile writes to a temporary file and replaces the target in commit(), so returning
    // before that leaves the old file untouched.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return FileError(errno);
    return {};
}

} // namespace

QString StoreFileInField(dao::Field field, const QString& path)
{
    try {
        const dao::DataType type = field.Type();
        if (!HoldsFiles(type))
            return FieldTypeError();

        QFile file(path);
        errno = 0;
        if (QFileInfo(path).isDir())
            return FileError(EISDIR);
        if (!file.open(QIODevice::ReadOnly))
            return FileError(errno);
        errno = 0;
        // Everything is read before the field is touched, which is why an unreadable file cannot
        // damage the stored value. An empty result may also mean a read error, hence the check of
        // error().
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return FileError(errno);
        file.close();

        // Put back what the field held when a later piece fails.
        const QVariant before = field.Value();
        try {
            // The file replaces the value, also one stored earlier in the same edit.
            field.setValue(QVariant());
            if (type == dao::dbLongBinary) {
                // Reading an empty file can give a null array; the field gets a non-null empty one
                // instead.
                field.AppendChunk(bytes.isNull() ? QByteArray("") : bytes);
            } else if (startup::G().ChineseLanguage) {
                // An empty file still stores the 11 characters of the marker in this form.
                field.AppendChunk(DecimalForm(bytes));
            } else if (bytes.isEmpty()) {
                field.AppendChunk(QStringLiteral(""));
            } else {
                // A file of 40000 bytes goes in as one piece of 32768 characters and one of 7232.
                for (qsizetype offset = 0; offset < bytes.size(); offset += FieldFilePieceSize)
                    field.AppendChunk(CharacterForm(bytes.constData() + offset,
                                                    std::min<qsizetype>(FieldFilePieceSize, bytes.size() - offset)));
            }
        } catch (const dao::Error&) {
            // The earlier value is put back first and the original error is rethrown, so the
            // caller learns of the piece that failed.
            dao::ErrorNumberOf([&] { field.setValue(before); });
            throw;
        }
        return {};
    } catch (const dao::Error& error) {
        return error.Description();
    }
}

QString ReadFieldBytes(dao::Field field, QByteArray& bytes)
{
    // Leaves the array null, which is what the caller sees for a field of size 0.
    bytes.clear();
    try {
        const dao::DataType type = field.Type();
        if (!HoldsFiles(type))
            return FieldTypeError();
        const qint64 size = field.FieldSize();
        if (size == 0)
            return {};
        if (type == dao::dbLongBinary)
            bytes = field.GetChunk(0, size).toByteArray();
        else if (const QString failure = ReadMemoBytes(field, size, bytes); !failure.isEmpty())
            return failure;
        // A memo that holds nothing but the marker decodes to no bytes; making the array non-null
        // lets ExtractFieldToFile write an empty file.
        if (bytes.isNull())
            bytes = QByteArray(""); // a field that holds an empty file
    } catch (const dao::Error& error) {
        return error.Description();
    }
    return {};
}

QString ExtractFieldToFile(dao::Field field, const QString& path)
{
    QByteArray bytes;
    // For an empty field the failure text is empty too, so this reports success without touching
    // the path.
    if (const QString failure = ReadFieldBytes(field, bytes); !failure.isEmpty() || bytes.isNull())
        return failure;
    return WriteWholeFile(path, bytes);
}

void DeleteBlobIndexFiles()
{
    const QString folder = startup::G().TempFolder;
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("BlobIndex*")}, QDir::Files | QDir::Hidden | QDir::System,
                                      QDir::Unsorted | QDir::IgnoreCase);
    // Limits the work of one call; files beyond the limit stay for a later one.
    if (names.size() > kMaxBlobIndexFiles)
        names.resize(kMaxBlobIndexFiles);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!shell::FileLock::IsLockedByOther(path))
            QFile::remove(path);
    }
}

} // namespace database
