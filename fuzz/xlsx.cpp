// The .xlsx reader. An input starting with "PK" is the file itself; any other holds
// the parts the reader reads, separated by NUL bytes, and is packed here.
#include "FuzzSupport.h"

#include <zip.h>

#include <cstddef>
#include <cstdint>

namespace {

// The position in this list ties a piece of the input to its part: "A", NUL, "B" puts A in the
// workbook and B in its relations. Changing the order changes what existing inputs mean.
constexpr const char* kXlsxParts[] = {
    "xl/workbook.xml",      "xl/_rels/workbook.xml.rels", "xl/styles.xml",
    "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",   "xl/worksheets/sheet2.xml",
};

QString PackXlsxParts(const QByteArray& input)
{
    const QString path = fuzz::InputPath(QStringLiteral("input.xlsx"));
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        std::abort();
    const QList<QByteArray> parts = input.split('\0');
    // Pieces past the sixth are dropped, and with fewer pieces the later parts are left out of the
    // archive.
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(kXlsxParts)); ++i) {
        // The last argument 0 leaves the bytes owned by `parts`, which must therefore outlive
        // zip_close, where libzip reads them.
        zip_source_t* source = zip_source_buffer(zip, parts[i].constData(), zip_uint64_t(parts[i].size()), 0);
        const zip_int64_t index = zip_file_add(zip, kXlsxParts[i], source, ZIP_FL_OVERWRITE);
        if (index < 0)
            std::abort();
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0)
        std::abort();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::ReadAndUse(input.startsWith("PK") ? fuzz::WriteInput(input, QStringLiteral("input.xlsx"))
                                            : PackXlsxParts(input));
    return 0;
}
