// One sheet of a workbook: sparse cells (rows up to 1,048,576, columns A..IV), their
// formats, rows and columns, view and print settings, drawing objects, and the
// structure edits. Rows, columns and sheet numbers count from 1.
#pragma once

#include "platform/sheet/Cell.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Prefetch.h"
#include "platform/sheet/SheetObjects.h"

#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace sheet {

class Workbook;

enum class ClearKind { All = 1, Formats = 2, Contents = 3 };
enum class PasteKind { All, Formulas, Values, Formats };
enum class Shift { Rows, Columns }; // insert/delete cells: move cells down/up or right/left

struct SortKey {
    int index = 0;         // column (sorting rows) or row (sorting columns), absolute
    bool ascending = true;
};

class Sheet {
public:
    Sheet(Workbook& workbook, const QString& name);
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    Workbook& workbook() const { return *workbook_; }
    int index() const; // 1..sheet count
    const QString& name() const { return name_; }

    // Cells: reading.
    // inlined even in long loops: formulas look up their cells through it
    [[gnu::always_inline]] const Cell* cellAt(int row, int col) const
    {
        if (row < 1 || row > int(rows_.size()))
            return nullptr;
        const auto& cells = rows_[size_t(row - 1)];
        // a row full from column A holds each cell at its column
        if (col >= 1 && size_t(col) <= cells.size() && cells[size_t(col - 1)].col == col)
            return &cells[size_t(col - 1)];
        return SoughtInRow(cells, col);
    }
    Value value(int row, int col) const;
    double number(int row, int col) const; // 0 for anything but numbers and booleans
    QString text(int row, int col) const;  // the text shown, through the number format
    FormattedText displayText(int row, int col) const;
    QString formula(int row, int col) const; // without "="; empty when the cell holds none
    bool hasFormula(int row, int col) const;
    // What an edit of the cell starts with: "=formula", or the constant as it would be typed.
    QString entryText(int row, int col) const;

    // Cells: writing. Each throws Error(ErrBadReference) outside the sheet.
    void setValue(int row, int col, const Value& value);
    void setNumber(int row, int col, double number) { setValue(row, col, Value::number(number)); }
    void setText(int row, int col, const QString& text); // literal text; empty text empties the cell
    // Writes (column, value) pairs of one row, in any order, as setValue would one after the other (a
    // column given twice takes its last value), in one pass; the change is reported once for the span,
    // and the formulas reading the row are calculated once. Nothing is written when a column is outside
    // the sheet. `cells` is left empty, its room kept.
    // A row made by the write takes room for `room` cells when it is given more than the cells
    // written, so that cells made there afterwards do not move it.
    void setRowValues(int row, std::vector<std::pair<int, Value>>& cells, int room = 0);
    void setFormula(int row, int col, const QString& formula); // with or without "="; Error(ErrBadFormula)
    // The text of `formula` with `number`, compiled as the row formula compiles it; Error(ErrBadFormula).
    void setFormula(int row, int col, RowFormula& formula, int number);
    // Text as the user types it: "=..." a formula, numbers, percentages, dates and times,
    // TRUE/FALSE, error values; a leading apostrophe keeps the rest as text. A cell whose
    // number format shows only numbers refuses text: Error(ErrNotANumber), the cell unchanged.
    void setEntry(int row, int col, const QString& text);
    void clear(const Range& range, ClearKind kind = ClearKind::All);

    // Formats.
    const CellFormat& format(int row, int col) const;
    std::uint32_t formatIndex(int row, int col) const;
    void setFormat(const Range& range, const CellFormat& format);
    // A cell given the workbook's format `index` (as formatIndex answers it).
    void setFormatIndex(int row, int col, std::uint32_t index);
    // Gives (column, format index) pairs of one row, as setFormatIndex would one after the other,
    // the change reported once for the span. Nothing is set when a column is outside the sheet.
    // `cells` is left empty, its room kept.
    void setRowFormats(int row, std::vector<std::pair<int, std::uint32_t>>& cells);
    void modifyFormat(const Range& range, const std::function<void(CellFormat&)>& change);
    // The same through an edit kept from range to range.
    void modifyFormat(const Range& range, FormatEdit& edit);
    void setNumberFormat(const Range& range, const QString& numberFormat);
    void setBorders(const Range& range, const BorderSpec& spec);
    // The same with `change` (which leaves borders alone) made to the format of every cell of
    // the range, as modifyFormat would after it, in the same pass.
    void setBorders(const Range& range, const BorderSpec& spec, const std::function<void(CellFormat&)>& change);

    // Rows and columns; sizes in twips.
    int defaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int twips);
    int defaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int twips);
    int rowHeight(int row) const;         // 0 when hidden
    int rowHeightSetting(int row) const;  // the height kept for the row, hidden or not
    void setRowHeight(int row1, int row2, int twips); // -1: back to the default
    int colWidth(int col) const;          // 0 when hidden
    int colWidthSetting(int col) const;
    void setColWidth(int col1, int col2, int twips);
    // Widths in 1/256 of the width of a character of the default font.
    int colWidthChars256(int col) const;
    void setColWidthChars256(int col1, int col2, int width);
    bool rowHidden(int row) const;
    void setRowHidden(int row1, int row2, bool hidden);
    bool colHidden(int col) const;
    void setColHidden(int col1, int col2, bool hidden);
    QString rowHeading(int row) const; // the heading shown: custom text or the number
    void setRowHeading(int row, const QString& text);
    QString colHeading(int col) const;
    void setColHeading(int col, const QString& text);
    const LineInfo* rowInfo(int row) const;
    const LineInfo* colInfo(int col) const;
    const LineInfos& rowInfos() const { return rows_info_; }
    const LineInfos& colInfos() const { return cols_info_; }
    // Sets each row's height to fit the fonts and wrapped texts of its cells.
    void autoFitRows(int row1, int row2);
    // The row shown `twips` below the top of `topRow` (hidden rows skipped).
    int rowAtOffset(int topRow, int twips) const;

    // Extent: the last row and column holding a value, formula or own format (0 when none).
    int lastRow() const;
    int lastCol() const;
    Range usedRange() const; // row1 0 when empty
    int lastRowInCol(int col) const;

    // Cells with content or format in a range, row by row; fn(row, cell).
    void forEachCell(const Range& range, const std::function<void(int, const Cell&)>& fn) const;
    template <class F>
    void visitCells(const Range& range, F&& fn) const
    {
        // each row's cells sit in a block of their own: a long range asks for those of a row a few on ahead
        constexpr int kRowsAhead = 16;
        const int last = std::min(range.row2, int(rows_.size()));
        const size_t at = size_t(range.col1 - 1);
        for (int row = std::max(range.row1, 1); row <= last; ++row) {
            if (row + kRowsAhead <= last) {
                const auto& ahead = rows_[size_t(row - 1 + kRowsAhead)];
                Prefetch(ahead.data() + std::min(at, ahead.size()));
            }
            const auto& cells = rows_[size_t(row - 1)];
            auto it = cells.begin();
            // a row full from column A holds each cell at its column (of one column, the one cell read)
            if (range.col1 >= 1 && at < cells.size() && cells[at].col == range.col1) {
                if (range.col2 == range.col1) {
                    fn(row, cells[at]);
                    continue;
                }
                it += range.col1 - 1;
            } else if (range.col1 > 1)
                it = std::lower_bound(cells.begin(), cells.end(), range.col1,
                                      [](const Cell& cell, int col) { return cell.col < col; });
            for (; it != cells.end() && it->col <= range.col2; ++it)
                fn(row, *it);
        }
    }

    // Structure edits; references in every formula and name follow.
    void insertRows(int row, int count);
    void deleteRows(int row, int count);
    void insertCols(int col, int count);
    void deleteCols(int col, int count);
    void insertCells(const Range& range, Shift shift); // Rows: cells move down
    void deleteCells(const Range& range, Shift shift); // Rows: cells below move up
    // Sorts the rows (byRows) or columns of a range on up to three keys.
    void sort(const Range& range, bool byRows, const std::vector<SortKey>& keys, bool caseSensitive = false);
    // Replaces a text inside the formulas of a range; answers how many formulas changed.
    int replaceInFormulas(const QString& find, const QString& replace, const Range& range);
    // Moves a range within this sheet (cut and paste); formulas pointing at it follow.
    void moveRange(const Range& source, int row, int col);

    // Protection and view.
    bool isProtected() const { return protected_; }
    void setProtected(bool on);
    // Whether the user may change the cell (not both locked and protected).
    bool canEdit(int row, int col) const;
    bool showGrid() const { return showGrid_; }
    void setShowGrid(bool on);
    bool showRowHeaders() const { return showRowHeaders_; }
    void setShowRowHeaders(bool on);
    bool showColHeaders() const { return showColHeaders_; }
    void setShowColHeaders(bool on);
    int zoom() const { return zoom_; }
    void setZoom(int percent);
    int frozenRows() const { return frozenRows_; }
    int frozenCols() const { return frozenCols_; }
    void setFrozen(int rows, int cols);
    // The sheet's row and column counts: the view's navigation and scrolling stop at them
    // (cells beyond stay as they are). A new sheet has the full size.
    int rowCount() const { return rowCount_; }
    void setRowCount(int rows); // clamped to 1..MaxRows
    int colCount() const { return colCount_; }
    void setColCount(int cols); // clamped to 1..MaxCols
    int topRow() const { return topRow_; }
    int leftCol() const { return leftCol_; }
    void setTopLeft(int row, int col);
    const Selection& selection() const { return selection_; }
    void setSelection(const Range& range); // active cell: its top-left cell
    void setSelection(const Selection& selection);
    void setActiveCell(int row, int col); // inside the selection it stays; otherwise selects the cell
    CellRef activeCell() const { return selection_.active; }
    // The selection as a reference text: "A1:B3,D4".
    QString selectionText() const;
    void setSelectionText(const QString& text); // Error(ErrBadReference)

    PageSetup& pageSetup() { return pageSetup_; }
    const PageSetup& pageSetup() const { return pageSetup_; }

    // Drawing objects, in drawing order (last on top).
    const std::vector<DrawingObject>& objects() const { return objects_; }
    int addObject(DrawingObject object); // answers its id; a name is made when empty
    DrawingObject* object(int id);
    const DrawingObject* object(int id) const;
    DrawingObject* objectByName(const QString& name);
    void moveObject(int id, double x1, double y1, double x2, double y2);
    void deleteObject(int id);
    void bringToFront(int id);
    const std::vector<int>& selectedObjects() const { return selectedObjects_; }
    void selectObjects(const std::vector<int>& ids);

private:
    friend class Workbook;
    friend class SheetEditor;
    friend struct FormulaCell;
    friend struct VtsAccess;

    Cell* findCell(int row, int col);
    // The cell of column `col` among a row's cells, sought by column (nullptr: none there).
    static const Cell* SoughtInRow(const std::vector<Cell>& cells, int col);
    // A new row takes room for `room` cells, or without it that of the rows above.
    std::vector<Cell>& rowForWrite(int row, size_t room = 0);
    Cell& cellForWrite(int row, int col);
    // Makes a cell of `row` at `at` for column `col` with format `format`.
    std::vector<Cell>::iterator makeCell(int row, std::vector<Cell>::iterator at, int col, std::uint32_t format);
    // Calls fn(row, cell) for every cell of the range, row by row, making the missing ones.
    template <class F> void editCells(const Range& range, F&& fn);
    // modifyFormat with `apply` giving the index each format index becomes.
    template <class Apply> void editFormats(const Range& range, Apply&& apply);
    void removeCell(int row, int col);
    void checkCell(int row, int col) const;
    std::uint32_t inheritedFormat(int row, int col) const;
    // The number of cells of the row above `row` and of the one above it (0 above the sheet).
    std::pair<size_t, size_t> sizesAbove(int row) const;
    static int lineFormat(const LineInfos& lines, int index); // -1 when none
    // The columns' own formats by column (-1: none), a flat copy of those of cols_info_.
    const std::array<int, MaxCols + 1>& colFormats() const;
    // The flat copy is made again at its next read: every change of cols_info_ calls this.
    void colFormatsChanged() { colFormatsStale_ = true; }
    // With `takesOff`, `change` leaves a line without settings without any: only the lines
    // with settings are visited.
    void setLine(LineInfos& lines, int first, int last, const std::function<void(LineInfo&)>& change,
                 bool takesOff = false);
    void changed(const Range& range);
    void layoutChanged();
    void viewChanged();
    // `codeRow`: the row the code's relative references count from.
    void setFormulaCell(Cell& cell, int row, int col, const QString& body, std::shared_ptr<const CompiledFormula> code,
                        int codeRow);
    // Gives the cell, made when missing, a formula compiled beforehand.
    void placeFormula(int row, int col, const QString& body, std::shared_ptr<const CompiledFormula> code, int codeRow);
    // Takes everything `other` holds (cells, name, rows and columns, settings, objects);
    // this sheet stays the same object of the same workbook.
    void takeContent(Sheet&& other);
    Sheet& operator=(Sheet&&) = default;

    Workbook* workbook_;
    QString name_;
    std::uint32_t uid_;
    std::vector<std::vector<Cell>> rows_; // rows_[r - 1]: cells of row r sorted by column
    FormulaBlocks formulaBlocks_;         // where the formulas of the sheet are made
    LineInfos rows_info_;
    LineInfos cols_info_;
    // The formats of cols_info_ by column (-1: none), made from it when stale: a cell made or
    // read without a format of its own finds its column's without a search of the map.
    mutable std::array<int, MaxCols + 1> colFormats_;
    mutable bool colFormatsStale_ = true;
    int defaultRowHeight_ = 255;
    int defaultColWidth_ = 960;
    bool protected_ = false;
    bool showGrid_ = true;
    bool showRowHeaders_ = true;
    bool showColHeaders_ = true;
    int zoom_ = 100;
    int frozenRows_ = 0;
    int frozenCols_ = 0;
    int rowCount_ = MaxRows;
    int colCount_ = MaxCols;
    int topRow_ = 1;
    int leftCol_ = 1;
    Selection selection_;
    PageSetup pageSetup_;
    std::vector<DrawingObject> objects_;
    std::vector<int> selectedObjects_;
    int nextObjectId_ = 1;
};

} // namespace sheet
