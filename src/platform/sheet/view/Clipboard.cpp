/*
 * Copies a range of cells into a ClipData and writes it back at another place, with formats,
 * formulas and line sizes. PasteRange (from a ClipData) and CopyCells (straight from another
 * workbook) differ in where the cells come from; both hand a cell visitor to PasteCells, which
 * clears the target and writes it row by row. The Edit functions work over the one ClipData held
 * by Shared(): EditCopy fills it, EditCut also marks it as cut, and EditPaste pastes it, emptying
 * it after a cut.
 */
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

Range CopiedRange(const Range& range0)
{
    const Range range = range0.normalized();
    if (!range.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid range to copy"));
    return range;
}

// The sizes of the whole rows or columns of `range` (-1: the default), as a copy keeps them.
void KeepLineSizes(const Sheet& sheet, const Range& range, std::vector<int>& rowHeights, std::vector<int>& colWidths)
{
    // Sizes are kept by position, entry i belonging to row1 + i. Rows stop at the last used one
    // but give at least one entry: whole rows 3 to 5000 with last row 10 give 8 entries, with last
    // row 1 a single one.
    if (range.isWholeRows())
        for (int r = range.row1; r <= std::min(range.row2, std::max(sheet.lastRow(), range.row1)); ++r)
            rowHeights.push_back(sheet.rowInfo(r) ? sheet.rowInfo(r)->size : -1);
    if (range.isWholeCols())
        for (int c = range.col1; c <= range.col2; ++c)
            colWidths.push_back(sheet.colInfo(c) ? sheet.colInfo(c)->size : -1);
}

// Pastes the cells of `source` (a copied range) at (row, col), given row by row by
// forEach(visit): visit(row, col, value, formula, formatIndex) takes a cell's offsets from the
// range's top-left cell, its value, its formula's text (empty for constants) and a callable
// answering its format's index in the destination's workbook.
template <class ForEach>
void PasteCells(Sheet& dest, const Range& source, int row, int col, PasteKind kind, const std::vector<int>& rowHeights,
                const std::vector<int>& colWidths, ForEach&& forEach)
{
    // The end is inclusive: 3 rows pasted at row 5 fill rows 5 to 7. The fit is checked before a
    // cell is touched, so a paste refused here leaves the sheet as it was.
    Range target{row, col, row + source.rowCount() - 1, col + source.colCount() - 1};
    if (!target.isValid())
        throw Error(ErrBadReference, QStringLiteral("The paste does not fit in the sheet"));
    Workbook& wb = dest.workbook();
    const bool wasAuto = wb.autoRecalc();
    // Automatic recalculation stays off while the cells go in; both the normal end and the catch
    // below put the former setting back.
    wb.setAutoRecalc(false);
    try {
        // The target is emptied first because forEach may skip blank cells of the source; old
        // cells would otherwise show through the gaps.
        dest.clear(target, kind == PasteKind::Formats ? ClearKind::Formats
                           : kind == PasteKind::All   ? ClearKind::All
                                                      : ClearKind::Contents);
        // The distance that relative references move: a range copied from B2 and pasted at D5
        // gives dr 3 and dc 2.
        const int dr = row - source.row1, dc = col - source.col1;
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
        forEach([&](int cellRow, int cellCol, const Value& value, const QString& formula, auto&& formatIndex) {
            const int r = row + cellRow, cl = col + cellCol;
            if (r != valuesRow) {
                flushRow();
                valuesRow = r;
            }
            if (kind == PasteKind::All || kind == PasteKind::Formats)
                rowFormats.emplace_back(cl, formatIndex());
            if (kind == PasteKind::Formats)
                return;
            if (kind != PasteKind::Values && !formula.isEmpty()) {
                flushRow(); // the formula reads the cells before it as they are now
                QString text;
                try {
                    text = OffsetFormula(wb, formula, dr, dc);
                    dest.setFormula(r, cl, text);
                } catch (const Error&) {
                    dest.setFormula(r, cl, QStringLiteral("#REF!"));
                }
            } else {
                rowValues.emplace_back(cl, value);
            }
        });
        flushRow();
        if (kind == PasteKind::All) {
            for (size_t i = 0; i < rowHeights.size() && row + int(i) <= MaxRows; ++i)
                if (source.isWholeRows())
                    dest.setRowHeight(row + int(i), row + int(i), rowHeights[i]);
            for (size_t i = 0; i < colWidths.size() && col + int(i) <= MaxCols; ++i)
                if (source.isWholeCols())
                    dest.setColWidth(col + int(i), col + int(i), colWidths[i]);
        }
    } catch (...) {
        wb.setAutoRecalc(wasAuto);
        throw;
    }
    wb.setAutoRecalc(wasAuto);
}

} // namespace

ClipData CopyRange(const Sheet& sheet, const Range& range0)
{
    const Range range = CopiedRange(range0);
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
    KeepLineSizes(sheet, range, d.rowHeights, d.colWidths);
    return d;
}

void PasteRange(Sheet& dest, const ClipData& data, int row, int col, PasteKind kind)
{
    if (data.isEmpty())
        return;
    FormatTable& formats = dest.workbook().formats();
    // cells mostly share the format of the cell before them: it is looked up once
    const CellFormat* lastFormat = nullptr;
    std::uint32_t lastIndex = 0;
    PasteCells(dest, data.source, row, col, kind, data.rowHeights, data.colWidths, [&](auto&& visit) {
        for (const ClipCell& c : data.cells)
            visit(c.row, c.col, c.value, c.formula, [&] {
                // lastFormat points into data.cells, so the copied data must stay unchanged until
                // PasteCells returns.
                if (!lastFormat || c.format != *lastFormat) {
                    lastFormat = &c.format;
                    lastIndex = formats.intern(c.format);
                }
                return lastIndex;
            });
    });
}

void CopyCells(const Sheet& from, const Range& range0, Sheet& dest, int row, int col, PasteKind kind)
{
    // PasteCells clears the target before it reads the source cells, so copying within one
    // workbook could wipe cells still to be read.
    Q_ASSERT(&from.workbook() != &dest.workbook());
    const Range range = CopiedRange(range0);
    std::vector<int> rowHeights, colWidths;
    KeepLineSizes(from, range, rowHeights, colWidths);
    const FormatTable& fromFormats = from.workbook().formats();
    FormatTable& formats = dest.workbook().formats();
    // the destination's index of each format of the source met (-1: none yet)
    std::vector<std::int64_t> mapped(fromFormats.size(), -1);
    PasteCells(dest, range, row, col, kind, rowHeights, colWidths, [&](auto&& visit) {
        from.visitCells(range, [&](int r, const Cell& c) {
            visit(r - range.row1, c.col - range.col1, c.value, c.formula ? c.formula->text() : QString(), [&] {
                // A format of the source is interned at its first use and found by index after
                // that; the 64-bit type leaves room for -1 beside the 32-bit indices.
                std::int64_t& index = mapped[c.format];
                if (index < 0)
                    index = formats.intern(fromFormats.at(c.format));
                return std::uint32_t(index);
            });
        });
    });
}

void EditCopy(const Sheet& sheet, const Range& range)
{
    // The new ClipData replaces the old one whole, so a pending cut mark goes too. CopyRange
    // throws on an invalid range before the assignment, leaving the former contents in place.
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
    // The source sheet is found again by workbook and name at paste time; the QPointer is null
    // once the workbook has been destroyed. Without a source the cells are still pasted from the
    // copy, but nothing is cleared.
    Sheet* source = d.workbook ? d.workbook->findSheet(d.sheetName) : nullptr;
    if (source == &dest) {
        dest.moveRange(d.source, row, col);
    } else {
        // Clearing follows the paste, so an exception from PasteRange leaves the source cells and
        // the cut in place.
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
