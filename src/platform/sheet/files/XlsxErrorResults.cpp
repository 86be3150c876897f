// The formula cells of a written .xlsx whose error result libxlsxwriter stored as text take
// the error type.
#include "platform/sheet/files/XlsxSheetWriter.h"

#include <QFile>
#include <QString>

#include <xlsxwriter.h>
#include <zip.h>

#include <list>

namespace sheet {

namespace {

// Cells with error results are noted per sheet by NoteErrorResult; TypeErrorResults then reopens
// the finished package and changes their type attribute from text to error. It therefore has to
// run after the file is written and closed. The rest of each sheet part is copied byte for byte,
// and a failure discards the pending changes and returns false.
const QByteArray CellStart = QByteArrayLiteral("<c r=\"");
const QByteArray TextType = QByteArrayLiteral(" t=\"str\"");
const QByteArray ErrorType = QByteArrayLiteral(" t=\"e\"");

// The sheet part with the text type of the cells `refs` made the error type.
QByteArray TypedErrors(const QByteArray& xml, const std::set<QByteArray>& refs)
{
    QByteArray typed;
    qsizetype copied = 0;
    for (qsizetype at = xml.indexOf(CellStart); at >= 0; at = xml.indexOf(CellStart, at + 1)) {
        const qsizetype ref = at + CellStart.size();
        const qsizetype refEnd = xml.indexOf('"', ref);
        const qsizetype tagEnd = xml.indexOf('>', ref);
        if (refEnd < 0 || tagEnd < 0)
            break;
        if (!refs.contains(xml.sliced(ref, refEnd - ref)))
            continue;
        // A match past tagEnd belongs to a later cell. For <c r="B2" t="str"> at 0, ref is 6,
        // refEnd 8 and type 9, so copying resumes at 17, the '>'.
        const qsizetype type = xml.indexOf(TextType, refEnd);
        if (type < 0 || type > tagEnd)
            continue;
        if (typed.isEmpty())
            typed.reserve(xml.size());
        typed.append(QByteArrayView(xml).sliced(copied, type - copied)).append(ErrorType);
        copied = type + TextType.size();
    }
    // Still 0 only when nothing was replaced, as a match lies beyond the cell start.
    if (copied == 0)
        return xml;
    return typed.append(QByteArrayView(xml).sliced(copied));
}

QByteArray ReadMember(zip_t* archive, zip_uint64_t index)
{
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return {};
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return {};
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    // A short read gives an empty array, which the caller takes as failure.
    return read == zip_int64_t(stat.size) ? data : QByteArray();
}

} // namespace

void NoteErrorResult(ErrorResultCells& cells, const lxw_worksheet* ws, std::uint32_t row, std::uint16_t col)
{
    char ref[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(ref, row, col);
    // Keyed by the zero-based sheet index; a cell noted twice is kept once.
    cells[int(ws->index)].insert(QByteArray(ref));
}

bool TypeErrorResults(const QString& path, const ErrorResultCells& cells)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!archive)
        return false;
    // A list, because adding an element leaves the earlier ones in place, and libzip reads their
    // bytes only in zip_close.
    std::list<QByteArray> parts; // the new parts live until the archive is written
    for (const auto& [sheet, refs] : cells) {
        const QByteArray name = "xl/worksheets/sheet" + QByteArray::number(sheet + 1) + ".xml";
        const zip_int64_t index = zip_name_locate(archive, name.constData(), 0);
        const QByteArray xml = index < 0 ? QByteArray() : ReadMember(archive, zip_uint64_t(index));
        if (xml.isEmpty()) {
            zip_discard(archive);
            return false;
        }
        parts.push_back(TypedErrors(xml, refs));
        zip_source_t* source =
            zip_source_buffer(archive, parts.back().constData(), zip_uint64_t(parts.back().size()), 0);
        // The archive owns the source once the replacement succeeds; until then it must be freed
        // here.
        if (!source || zip_file_replace(archive, zip_uint64_t(index), source, 0) != 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) == 0)
        return true;
    // A failed zip_close leaves the archive open, so it still has to be released.
    zip_discard(archive);
    return false;
}

} // namespace sheet
