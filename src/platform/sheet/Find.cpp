/*
 * Searches and replaces text in a sheet's cells, and enters formulas again from their own text.
 * Searching and replacing share one path: the options give an area, the area gives an ordered list
 * of cells, and each cell's text is tested against the sought text. Edits to many cells run with
 * automatic calculation switched off and its earlier setting put back afterwards, even when an
 * exception passes through.
 */
#include "platform/sheet/Find.h"

#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <vector>

namespace sheet {

namespace {

Range SearchArea(const FindOptions& options)
{
    return options.within.row1 > 0 ? options.within.normalized() : Range::wholeSheet();
}

bool TextMatches(const QString& text, const QString& what, const FindOptions& options)
{
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return options.wholeCell ? text.compare(what, cs) == 0 : text.contains(what, cs);
}

QString SearchedText(const Sheet& sheet, int row, int col, bool inFormulas)
{
    return inFormulas ? sheet.entryText(row, col) : sheet.text(row, col);
}

// Cells of the area holding something, in the search order.
std::vector<CellRef> CellsInOrder(const Sheet& sheet, const Range& area, bool byColumns)
{
    std::vector<CellRef> cells;
    sheet.visitCells(area, [&](int row, const Cell& cell) {
        if (!cell.value.isEmpty() || cell.hasFormula())
            cells.push_back({row, cell.col});
    });
    // The sort must be stable: cells of one column keep the row order in which the visit gave
    // them.
    if (byColumns)
        std::stable_sort(cells.begin(), cells.end(), [](const CellRef& a, const CellRef& b) { return a.col < b.col; });
    return cells;
}

// Enters each formula of the sheet again from its text.
int ReenterSheetFormulas(Sheet& sheet)
{
    // Texts are gathered first, so that no cell is changed while the sheet is still being visited.
    std::vector<std::pair<CellRef, QString>> formulas;
    sheet.visitCells(Range::wholeSheet(), [&](int row, const Cell& cell) {
        if (cell.hasFormula())
            formulas.push_back({{row, cell.col}, cell.formula->text()});
    });
    for (const auto& [at, text] : formulas) {
        try {
            sheet.setFormula(at.row, at.col, text);
        } catch (const Error&) {
            // a text that no longer compiles stays as it was
        }
    }
    return int(formulas.size());
}

// Runs `enter` with calculation held, then lets the workbook recalculate as it is set to.
template <class Enter> int WithCalculationHeld(Workbook& workbook, Enter enter)
{
    // A workbook that was set to manual calculation gets that same setting back.
    const bool wasAuto = workbook.autoRecalc();
    workbook.setAutoRecalc(false);
    int count = 0;
    try {
        count = enter();
    } catch (...) {
        workbook.setAutoRecalc(wasAuto);
        throw;
    }
    workbook.setAutoRecalc(wasAuto);
    return count;
}

} // namespace

std::optional<CellRef> FindNext(const Sheet& sheet, const QString& what, int row, int col, const FindOptions& options)
{
    if (what.isEmpty())
        return std::nullopt;
    const std::vector<CellRef> cells = CellsInOrder(sheet, SearchArea(options), options.byColumns);
    // Strictly after the start position, so the start cell itself is reached only at the end of
    // the round.
    const auto after = [&](const CellRef& c) {
        return options.byColumns ? (c.col > col || (c.col == col && c.row > row))
                                 : (c.row > row || (c.row == row && c.col > col));
    };
    const auto start = std::find_if(cells.begin(), cells.end(), after);
    for (size_t i = 0; i < cells.size(); ++i) {
        // The index wraps: with 5 cells and start at 3 the order is 3, 4, 0, 1, 2. When no cell
        // lies after the start, the first step is size % size = 0. An empty list never enters the
        // loop, so the modulo has no zero divisor.
        const CellRef& c = cells[(size_t(start - cells.begin()) + i) % cells.size()];
        if (TextMatches(SearchedText(sheet, c.row, c.col, options.inFormulas), what, options))
            return c;
    }
    return std::nullopt;
}

bool ReplaceInCell(Sheet& sheet, int row, int col, const QString& what, const QString& with, const FindOptions& options)
{
    const QString text = SearchedText(sheet, row, col, true);
    if (what.isEmpty() || text.isEmpty() || !TextMatches(text, what, options) || !sheet.canEdit(row, col))
        return false;
    // A partial replacement works on plain text, not on references: "A1" by "B1" turns "=A1+A10"
    // into "=B1+B10".
    const QString replaced =
        options.wholeCell
            ? with
            : QString(text).replace(what, with, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    try {
        sheet.setEntry(row, col, replaced);
    } catch (const Error&) {
        return false;
    }
    return true;
}

int ReplaceAll(Sheet& sheet, const QString& what, const QString& with, const FindOptions& options)
{
    return WithCalculationHeld(sheet.workbook(), [&] {
        int count = 0;
        // The list is complete before the first replacement, so edits cannot disturb the walk.
        for (const CellRef& c : CellsInOrder(sheet, SearchArea(options), options.byColumns))
            count += ReplaceInCell(sheet, c.row, c.col, what, with, options) ? 1 : 0;
        return count;
    });
}

int ReenterFormulas(Sheet& sheet)
{
    return WithCalculationHeld(sheet.workbook(), [&] { return ReenterSheetFormulas(sheet); });
}

int ReenterFormulas(Workbook& workbook)
{
    // One hold spans all sheets, so the calculation setting returns only after the last one.
    return WithCalculationHeld(workbook, [&] {
        int count = 0;
        for (int n = 1; n <= workbook.sheetCount(); ++n)
            count += ReenterSheetFormulas(workbook.sheet(n));
        return count;
    });
}

} // namespace sheet
