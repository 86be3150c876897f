#include "platform/sheet/view/Clipboard.h"

#include "platform/sheet/view/SystemClipboard.h"
#include "platform/sheet/Workbook.h"

namespace sheet {

namespace {
ClipData& Shared()
{
    static ClipData data;
    return data;
}
} // namespace

ClipData CopyRange(const Sheet& sheet, const Range& range0)
{
    const Range range = range0.normalized();
    if (!range.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid range to copy"));
    ClipData d;
    d.source = range;
    d.workbook = &sheet.workbook();
    d.sheetName = sheet.name();
    const FormatTable& formats = sheet.workbook().formats();
    size_t count = 0;
    sheet.visitCells(range, [&count](int, const Cell&) { ++count; });
    d.cells.reserve(count);
    sheet.visitCells(range, [&](int row, const Cell& c) {
        d.cells.push_back({row - range.row1, c.col - range.col1, c.value, c.formula ? c.formula->text() : QString(),
                           formats.at(c.format)});
    });
    if (range.isWholeRows())
        for (int r = range.row1; r <= std::min(range.row2, std::max(sheet.lastRow(), range.row1)); ++r)
            d.rowHeights.push_back(sheet.rowInfo(r) ? sheet.rowInfo(r)->size : -1);
    if (range.isWholeCols())
        for (int c = range.col1; c <= range.col2; ++c)
            d.colWidths.push_back(sheet.colInfo(c) ? sheet.colInfo(c)->size : -1);
    return d;
}

void PasteRange(Sheet& dest, const ClipData& data, int row, int col, PasteKind kind)
{
    if (data.isEmpty())
        return;
    Range target{row, col, row + data.source.rowCount() - 1, col + data.source.colCount() - 1};
    if (!target.isValid())
        throw Error(ErrBadReference, QStringLiteral("The paste does not fit in the sheet"));
    Workbook& wb = dest.workbook();
    const bool wasAuto = wb.autoRecalc();
    wb.setAutoRecalc(false);
    try {
        dest.clear(target, kind == PasteKind::Formats ? ClearKind::Formats
                           : kind == PasteKind::All   ? ClearKind::All
                                                      : ClearKind::Contents);
        const int dr = row - data.source.row1, dc = col - data.source.col1;
        // cells mostly share the format of the cell before them: it is looked up once
        const CellFormat* lastFormat = nullptr;
        std::uint32_t lastIndex = 0;
        // the formats of one row go in together, then its values (each call leaves its
        // vector empty)
        std::vector<std::pair<int, std::uint32_t>> rowFormats;
        std::vector<std::pair<int, Value>> rowValues;
        int valuesRow = 0;
        const auto flushRow = [&] {
            if (!rowFormats.empty())
                dest.setRowFormats(valuesRow, rowFormats);
            if (!rowValues.empty())
                dest.setRowValues(valuesRow, rowValues);
        };
        for (const ClipCell& c : data.cells) {
            const int r = row + c.row, cl = col + c.col;
            if (r != valuesRow) {
                flushRow();
                valuesRow = r;
            }
            if (kind == PasteKind::All || kind == PasteKind::Formats) {
                if (!lastFormat || c.format != *lastFormat) {
                    lastFormat = &c.format;
                    lastIndex = wb.formats().intern(c.format);
                }
                rowFormats.emplace_back(cl, lastIndex);
            }
            if (kind == PasteKind::Formats)
                continue;
            if (kind != PasteKind::Values && !c.formula.isEmpty()) {
                flushRow(); // the formula reads the cells before it as they are now
                QString text;
                try {
                    text = OffsetFormula(wb, c.formula, dr, dc);
                    dest.setFormula(r, cl, text);
                } catch (const Error&) {
                    dest.setFormula(r, cl, QStringLiteral("#REF!"));
                }
            } else {
                rowValues.emplace_back(cl, c.value);
            }
        }
        flushRow();
        if (kind == PasteKind::All) {
            for (size_t i = 0; i < data.rowHeights.size() && row + int(i) <= MaxRows; ++i)
                if (data.source.isWholeRows())
                    dest.setRowHeight(row + int(i), row + int(i), data.rowHeights[i]);
            for (size_t i = 0; i < data.colWidths.size() && col + int(i) <= MaxCols; ++i)
                if (data.source.isWholeCols())
                    dest.setColWidth(col + int(i), col + int(i), data.colWidths[i]);
        }
    } catch (...) {
        wb.setAutoRecalc(wasAuto);
        throw;
    }
    wb.setAutoRecalc(wasAuto);
}

void EditCopy(const Sheet& sheet, const Range& range)
{
    Shared() = CopyRange(sheet, range);
    PublishToSystemClipboard(sheet, range);
}

void EditCut(const Sheet& sheet, const Range& range)
{
    EditCopy(sheet, range);
    Shared().cut = true;
}

void EditPaste(Sheet& dest, int row, int col, PasteKind kind)
{
    TakeSystemClipboard(dest.workbook());
    ClipData& d = Shared();
    if (d.isEmpty())
        return;
    if (!d.cut) {
        PasteRange(dest, d, row, col, kind);
        return;
    }
    Sheet* source = d.workbook ? d.workbook->findSheet(d.sheetName) : nullptr;
    if (source == &dest) {
        dest.moveRange(d.source, row, col);
    } else {
        PasteRange(dest, d, row, col, kind);
        if (source)
            source->clear(d.source, ClearKind::All);
    }
    ClearClipboard();
}

const ClipData& ClipboardData()
{
    return Shared();
}

void ReplaceClipboard(ClipData data)
{
    Shared() = std::move(data);
}

void ClearClipboard()
{
    Shared() = ClipData();
}

} // namespace sheet
