#include "platform/sheet/Sheet.h"

#include "platform/sheet/Entry.h"
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

namespace sheet {

namespace {
// Width of a digit of the default font (Arial 10) in pixels, and the cell padding.
constexpr int kDigitPixels = 7;
constexpr int kPaddingPixels = 5;
constexpr int kTwipsPerPixel = 15;

auto ColLess = [](const Cell& cell, int col) { return cell.col < col; };

// The format a new cell takes: its row's (-1: none), else its column's, given by colFormat().
template <class ColFormat> std::uint32_t FormatUnder(int rowFormat, ColFormat&& colFormat)
{
    return std::uint32_t(std::max(rowFormat >= 0 ? rowFormat : colFormat(), 0));
}

// Makes the cells of columns col1..col2 a row lacks; its cells first..end - 1 are those of the
// range. The row grows once; its cells move up as bytes (a cell holds nothing that points into
// the row), from the back each to the slot of its column, and the slots left are made new cells
// with the format formatOf(col) gives, called from the left.
template <class FormatOf>
void MakeMissingCells(std::vector<Cell>& cells, size_t first, size_t end, int col1, int col2, FormatOf&& formatOf)
{
    const size_t width = size_t(col2 - col1 + 1);
    const size_t missing = width - (end - first);
    const size_t size = cells.size();
    cells.reserve(size + missing);
    for (size_t i = 0; i < missing; ++i)
        cells.emplace_back(); // new cells own nothing: their bytes may be written over
    Cell* const base = cells.data();
    if (end < size)
        std::memmove(static_cast<void*>(base + end + missing), static_cast<const void*>(base + end),
                     (size - end) * sizeof(Cell));
    for (size_t from = end; from-- > first;) {
        const size_t slot = first + size_t(base[from].col - col1);
        if (slot != from)
            std::memcpy(static_cast<void*>(base + slot), static_cast<const void*>(base + from), sizeof(Cell));
    }
    // A slot not holding its column's cell holds the bytes of a cell moved on, or of one after
    // the range: it gets a new cell.
    for (size_t slot = first; slot < first + width; ++slot) {
        const int col = col1 + int(slot - first);
        if (base[slot].col == col)
            continue;
        Cell* made = new (base + slot) Cell;
        made->col = col;
        made->format = formatOf(col);
    }
}

// Gives a row the cells it lacks among columns col1..col2 whose values are not empty, `missing` of
// them: valueAt(col) is the value written to a column (nullptr: none). A new cell takes the format
// formatOf(col) gives, called from the right; the row takes room for `room` cells when short. Its
// cells move up as bytes from the back (as in MakeMissingCells) and the new ones take the values.
template <class ValueAt, class FormatOf>
void InsertMissingCells(std::vector<Cell>& cells, int col1, int col2, size_t missing, size_t room, ValueAt&& valueAt,
                        FormatOf&& formatOf)
{
    const size_t size = cells.size();
    if (size + missing > cells.capacity())
        cells.reserve(room);
    cells.resize(size + missing); // new cells own nothing: their bytes may be written over
    Cell* const base = cells.data();
    size_t from = size;         // the cells held not moved yet: [0, from)
    size_t to = size + missing; // the slots filled: [to, end)
    for (int col = col2; col >= col1 && to > from; --col) {
        Value* value = valueAt(col);
        if (!value)
            continue;
        bool held = false;
        while (!held && from > 0 && base[from - 1].col >= col) {
            held = base[from - 1].col == col;
            std::memcpy(static_cast<void*>(base + --to), static_cast<const void*>(base + --from), sizeof(Cell));
        }
        if (held || value->isEmpty())
            continue;
        Cell* made = new (base + --to) Cell;
        made->col = col;
        made->format = formatOf(col);
        made->value = std::move(*value);
    }
}

// The first and last columns of (column, ...) pairs given in any order; `cells` is not empty.
template <class Pairs> std::pair<int, int> ColumnSpan(const Pairs& cells)
{
    const auto [first, last] =
        std::minmax_element(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return {first->first, last->first};
}

// Whole columns, or their tail down to the last row: a format edit of a range that is not
// whole rows sets column formats there, never a cell per row.
bool ColumnFormatsRange(const Range& range)
{
    return range.row2 == MaxRows && range.row1 - 1 <= MaxRows - range.row1;
}

// What each format met by one edit of a range becomes. An edit meets a few formats, nearly
// always: those are kept in place, without a table to allocate.
template <class Key> class FormatEditMemo {
public:
    const std::uint32_t* find(Key key) const
    {
        for (size_t i = 0; i < count_; ++i)
            if (few_[i].key == key)
                return &few_[i].format;
        const auto it = many_.find(key);
        return it != many_.end() ? &it->second : nullptr;
    }
    void add(Key key, std::uint32_t format)
    {
        if (count_ < few_.size())
            few_[count_++] = {key, format};
        else
            many_.emplace(key, format);
    }

private:
    struct Entry {
        Key key;
        std::uint32_t format;
    };
    std::array<Entry, 16> few_; // the first count_ are set
    size_t count_ = 0;
    std::map<Key, std::uint32_t> many_; // empty, it costs nothing to make and drop
};
} // namespace

Sheet::Sheet(Workbook& workbook, const QString& name) : workbook_(&workbook), name_(name), uid_(workbook.nextSheetUid())
{
}

Sheet::~Sheet() = default;

void Sheet::takeContent(Sheet&& other)
{
    Workbook* const workbook = workbook_;
    const std::uint32_t uid = uid_;
    *this = std::move(other);
    workbook_ = workbook;
    uid_ = uid;
}

int Sheet::index() const
{
    return workbook_->sheetNumber(this);
}

void Sheet::checkCell(int row, int col) const
{
    if (row < 1 || row > MaxRows || col < 1 || col > MaxCols)
        throw Error(ErrBadReference, QStringLiteral("Cell (%1, %2) is outside the sheet").arg(row).arg(col));
}

const Cell* Sheet::SoughtInRow(const std::vector<Cell>& cells, int col)
{
    const auto it = std::lower_bound(cells.begin(), cells.end(), col, ColLess);
    return it != cells.end() && it->col == col ? &*it : nullptr;
}

Cell* Sheet::findCell(int row, int col)
{
    return const_cast<Cell*>(cellAt(row, col));
}

inline int Sheet::lineFormat(const LineInfos& lines, int index)
{
    const auto it = lines.find(index);
    return it != lines.end() ? it->second.format : -1;
}

const std::array<int, MaxCols + 1>& Sheet::colFormats() const
{
    if (colFormatsStale_) {
        colFormats_.fill(-1);
        for (const auto& [col, info] : cols_info_)
            colFormats_[size_t(col)] = info.format;
        colFormatsStale_ = false;
    }
    return colFormats_;
}

inline std::uint32_t Sheet::inheritedFormat(int row, int col) const
{
    return FormatUnder(lineFormat(rows_info_, row), [&] { return colFormats()[size_t(col)]; });
}

std::pair<size_t, size_t> Sheet::sizesAbove(int row) const
{
    return {row > 1 ? rows_[size_t(row - 2)].size() : 0, row > 2 ? rows_[size_t(row - 3)].size() : 0};
}

std::vector<Cell>& Sheet::rowForWrite(int row, size_t room)
{
    if (int(rows_.size()) < row)
        rows_.resize(size_t(row));
    auto& cells = rows_[size_t(row - 1)];
    // A new row without room of its own takes that of the row two above, else of the row
    // above: rows written one after another are alike or alternate (a row and the one under
    // it), and the row just above may still wait for cells written after this one.
    if (cells.capacity() == 0 && room > 0) {
        cells.reserve(room);
    } else if (cells.capacity() == 0 && row > 1) {
        const auto [above, twoAbove] = sizesAbove(row);
        cells.reserve(twoAbove > 0 ? twoAbove : above);
    }
    return cells;
}

std::vector<Cell>::iterator Sheet::makeCell(int row, std::vector<Cell>::iterator at, int col, std::uint32_t format)
{
    auto& cells = rows_[size_t(row - 1)];
    const auto index = at - cells.begin();
    // A full row grows to the size of the row above or the one above it when larger, else by a
    // quarter: a row given the room of its neighbours lacks at most a few cells written late.
    if (cells.size() == cells.capacity()) {
        const size_t size = cells.size();
        const auto [above, twoAbove] = sizesAbove(row);
        const size_t beside = std::max(above, twoAbove);
        cells.reserve(beside > size ? beside : size + std::max<size_t>(size / 4, 4));
    }
    // The cells after the new one move up one slot as bytes: a cell (a value, the address of
    // its formula) holds nothing that points into the row, and moving them one by one made
    // writing columns out of order cost as much as the rest of the write.
    cells.emplace_back(); // a new cell owns nothing: its bytes may be written over
    Cell* slot = cells.data() + index;
    if (slot != &cells.back()) {
        std::memmove(static_cast<void*>(slot + 1), static_cast<const void*>(slot),
                     (cells.size() - 1 - size_t(index)) * sizeof(Cell));
        slot = new (slot) Cell; // the bytes left there belong to the next cell now
    }
    slot->col = col;
    slot->format = format;
    return cells.begin() + index;
}

template <class F> void Sheet::editCells(const Range& range, F&& fn)
{
    // The formats of the range's columns: the edit changes cells only.
    const int width = range.col2 - range.col1 + 1;
    const std::array<int, MaxCols + 1>& ofColumn = colFormats();
    for (int row = range.row1; row <= range.row2; ++row) {
        auto& cells = rowForWrite(row);
        const auto first = size_t(std::lower_bound(cells.begin(), cells.end(), range.col1, ColLess) - cells.begin());
        const auto end =
            size_t(std::lower_bound(cells.begin() + first, cells.end(), range.col2 + 1, ColLess) - cells.begin());
        if (end - first < size_t(width)) {
            const int rowFormat = lineFormat(rows_info_, row);
            MakeMissingCells(cells, first, end, range.col1, range.col2,
                             [&](int col) { return FormatUnder(rowFormat, [&] { return ofColumn[size_t(col)]; }); });
        }
        for (size_t i = first; i < first + size_t(width); ++i)
            fn(row, cells[i]);
    }
}

Cell& Sheet::cellForWrite(int row, int col)
{
    auto& cells = rowForWrite(row);
    // a row written from left to right grows at its end
    auto it = cells.empty() || cells.back().col < col ? cells.end()
                                                      : std::lower_bound(cells.begin(), cells.end(), col, ColLess);
    if (it != cells.end() && it->col == col)
        return *it;
    return *makeCell(row, it, col, inheritedFormat(row, col));
}

void Sheet::removeCell(int row, int col)
{
    if (row < 1 || row > int(rows_.size()))
        return;
    auto& cells = rows_[size_t(row - 1)];
    auto it = std::lower_bound(cells.begin(), cells.end(), col, ColLess);
    if (it == cells.end() || it->col != col)
        return;
    if (it->formula)
        workbook_->formulaRemoved(it->formula.get());
    cells.erase(it);
    while (!rows_.empty() && rows_.back().empty())
        rows_.pop_back();
}

Value Sheet::value(int row, int col) const
{
    const Cell* c = cellAt(row, col);
    return c ? c->value : Value();
}

double Sheet::number(int row, int col) const
{
    return value(row, col).asNumber();
}

FormattedText Sheet::displayText(int row, int col) const
{
    const Cell* c = cellAt(row, col);
    if (!c)
        return {};
    return FormatValue(c->value, workbook_->formats().at(c->format).numberFormat, workbook_->formatSettings());
}

QString Sheet::text(int row, int col) const
{
    return displayText(row, col).text;
}

QString Sheet::formula(int row, int col) const
{
    const Cell* c = cellAt(row, col);
    return c && c->formula ? c->formula->text() : QString();
}

bool Sheet::hasFormula(int row, int col) const
{
    const Cell* c = cellAt(row, col);
    return c && c->formula;
}

QString Sheet::entryText(int row, int col) const
{
    const Cell* c = cellAt(row, col);
    if (!c)
        return {};
    if (c->formula)
        return QLatin1Char('=') + c->formula->text();
    const Value& v = c->value;
    if (v.isNumber()) {
        const QString& nf = workbook_->formats().at(c->format).numberFormat;
        if (IsDateFormat(nf)) {
            const FormatSettings& st = workbook_->formatSettings();
            const bool hasTime = v.asNumber() != std::floor(v.asNumber());
            QString f = st.dateOrder == FormatSettings::DateOrder::DayMonthYear   ? QStringLiteral("dd/mm/yyyy")
                        : st.dateOrder == FormatSettings::DateOrder::MonthDayYear ? QStringLiteral("mm/dd/yyyy")
                                                                                  : QStringLiteral("yyyy-mm-dd");
            if (v.asNumber() < 1)
                f = QStringLiteral("hh:mm:ss");
            else if (hasTime)
                f += QStringLiteral(" hh:mm:ss");
            return FormatValue(v, f, st).text;
        }
        return NumberToText(v.asNumber(), workbook_->formatSettings());
    }
    return Evaluator::ToText(v, workbook_->formatSettings());
}

void Sheet::setValue(int row, int col, const Value& value)
{
    checkCell(row, col);
    // a value is written through one search of the row; only an empty one may remove the cell
    Cell* existing = value.isEmpty() ? findCell(row, col) : nullptr;
    if (value.isEmpty() && (!existing || existing->format == inheritedFormat(row, col))) {
        if (existing)
            removeCell(row, col);
    } else {
        Cell& cell = existing ? *existing : cellForWrite(row, col);
        if (cell.formula) {
            workbook_->formulaRemoved(cell.formula.get());
            cell.formula.reset();
        }
        cell.value = value;
    }
    workbook_->cellChanged(this, row, col);
    changed(Range::cell(row, col));
}

void Sheet::setText(int row, int col, const QString& text)
{
    setValue(row, col, text.isEmpty() ? Value() : Value::text(text));
}

void Sheet::setRowValues(int row, std::vector<std::pair<int, Value>>& cells, int room)
{
    if (cells.empty())
        return;
    const auto [col1, col2] = ColumnSpan(cells);
    checkCell(row, col1);
    checkCell(row, col2);
    // The pair written last to each column, by column (-1: none).
    std::array<int, MaxCols + 1> pairOf;
    std::fill(pairOf.begin() + col1, pairOf.begin() + col2 + 1, -1);
    for (size_t i = 0; i < cells.size(); ++i)
        pairOf[size_t(cells[i].first)] = int(i);
    const auto valueAt = [&](int col) {
        return pairOf[size_t(col)] < 0 ? nullptr : &cells[size_t(pairOf[size_t(col)])].second;
    };
    // The cells there take their values (an empty value drops a cell of the inherited format);
    // the values of columns without a cell wait for the second pass, their formats found here.
    const int rowFormat = lineFormat(rows_info_, row);
    const std::array<int, MaxCols + 1>& ofColumn = colFormats();
    const auto formats = [&](int col) { return FormatUnder(rowFormat, [&] { return ofColumn[size_t(col)]; }); };
    std::array<std::uint32_t, MaxCols + 1> madeFormat; // set for the columns of cells to make
    size_t missing = 0;
    bool dropped = false;
    std::vector<Cell>* held = row <= int(rows_.size()) ? &rows_[size_t(row - 1)] : nullptr;
    auto it = held ? std::lower_bound(held->begin(), held->end(), col1, ColLess) : std::vector<Cell>::iterator();
    for (int col = col1; col <= col2; ++col) {
        Value* value = valueAt(col);
        if (!value)
            continue;
        while (held && it != held->end() && it->col < col)
            ++it;
        if (!held || it == held->end() || it->col != col) {
            if (!value->isEmpty()) {
                madeFormat[size_t(col)] = formats(col);
                ++missing;
            }
            continue;
        }
        if (it->formula) {
            workbook_->formulaRemoved(it->formula.get());
            it->formula.reset();
        }
        const bool drop = value->isEmpty() && it->format == inheritedFormat(row, col);
        it->value = std::move(*value);
        if (drop) {
            it->col = 0; // erased below, owning nothing now
            dropped = true;
        }
    }
    if (dropped)
        std::erase_if(*held, [](const Cell& cell) { return cell.col == 0; });
    if (missing > 0) {
        const size_t given = size_t(std::clamp(room, 0, MaxCols));
        auto& cellsHeld = rowForWrite(row, given > missing ? given : 0);
        const auto [above, twoAbove] = sizesAbove(row);
        InsertMissingCells(cellsHeld, col1, col2, missing,
                           std::max({cellsHeld.size() + missing, above, twoAbove, given}), valueAt,
                           [&](int col) { return madeFormat[size_t(col)]; });
    }
    if (dropped)
        while (!rows_.empty() && rows_.back().empty())
            rows_.pop_back();
    // One calculation for the whole row: each formula reading it is calculated once. The cells
    // written hold no formula now: in manual mode, while no formula reads a cell, there is none to
    // calculate and nothing to note; in a bulk write the calculation comes at its end.
    if (!workbook_->bulk_ && (workbook_->autoRecalc() || workbook_->formulasReadCells())) {
        std::vector<std::pair<int, int>> written;
        written.reserve(cells.size());
        for (int col = col1; col <= col2; ++col)
            if (pairOf[size_t(col)] >= 0)
                written.emplace_back(row, col);
        workbook_->cellChanged(this, written);
    }
    changed({row, col1, row, col2});
    cells.clear();
}

void Sheet::setFormulaCell(Cell& cell, int row, int col, const QString& body,
                           std::shared_ptr<const CompiledFormula> code, int codeRow)
{
    if (cell.formula)
        workbook_->formulaRemoved(cell.formula.get());
    cell.formula = FormulaCell::create(body, this, row, col);
    cell.formula->code = std::move(code);
    cell.formula->codeRow = codeRow;
    workbook_->formulaAdded(cell.formula.get());
}

void Sheet::setFormula(int row, int col, const QString& formula)
{
    checkCell(row, col);
    const QString body = FormulaBody(formula);
    if (body.isEmpty()) {
        setValue(row, col, Value());
        return;
    }
    // compile before touching the cell, so that a bad formula leaves it as it was
    placeFormula(row, col, body, workbook_->compile(body, this, row, col), row);
}

void Sheet::setFormula(int row, int col, RowFormula& formula, int number)
{
    checkCell(row, col);
    auto [code, codeRow] = formula.compile(*workbook_, workbook_->codeCache_, row, col, number);
    placeFormula(row, col, formula.text(number), std::move(code), codeRow);
}

void Sheet::placeFormula(int row, int col, const QString& body, std::shared_ptr<const CompiledFormula> code,
                         int codeRow)
{
    Cell& cell = cellForWrite(row, col);
    setFormulaCell(cell, row, col, body, std::move(code), codeRow);
    workbook_->cellChanged(this, row, col);
    changed(Range::cell(row, col));
}

void Sheet::setEntry(int row, int col, const QString& text)
{
    const auto refuseText = [&] {
        if (IsNumberOnlyFormat(format(row, col).numberFormat))
            throw Error(ErrNotANumber, QStringLiteral("Not a number: %1").arg(text));
    };
    if (text.startsWith(QLatin1Char('\''))) {
        checkCell(row, col);
        refuseText();
        setText(row, col, text.mid(1));
        return;
    }
    if (text.size() > 1 && (text.startsWith(QLatin1Char('=')) || text.startsWith(QLatin1Char('+')))) {
        setFormula(row, col, text.startsWith(QLatin1Char('+')) ? text : text.mid(1));
        return;
    }
    QString implied;
    const Value v = ParseEntry(text, workbook_->formatSettings(), &implied);
    checkCell(row, col);
    if (v.isText())
        refuseText();
    if (!implied.isEmpty() && format(row, col).numberFormat == QLatin1String("General"))
        setNumberFormat(Range::cell(row, col), implied);
    setValue(row, col, v);
}

void Sheet::clear(const Range& range0, ClearKind kind)
{
    const Range range = range0.normalized();
    if (!range.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid range"));
    std::vector<std::pair<int, int>> cells;
    forEachCell(range, [&](int row, const Cell& cell) { cells.emplace_back(row, cell.col); });
    for (const auto& [row, col] : cells) {
        Cell* cell = findCell(row, col);
        if (kind != ClearKind::Formats) {
            if (cell->formula) {
                workbook_->formulaRemoved(cell->formula.get());
                cell->formula.reset();
            }
            cell->value = Value();
        }
        if (kind != ClearKind::Contents)
            cell->format = 0;
        if (cell->value.isEmpty() && !cell->formula && cell->format == inheritedFormat(row, col))
            removeCell(row, col);
    }
    // once every cell is cleared: the formulas among them are gone rather than calculated first
    if (kind != ClearKind::Formats)
        workbook_->cellChanged(this, cells);
    if (kind != ClearKind::Contents) {
        if (range.isWholeRows())
            setLine(
                rows_info_, range.row1, range.row2, [](LineInfo& l) { l.format = -1; }, true);
        if (range.isWholeCols())
            setLine(
                cols_info_, range.col1, range.col2, [](LineInfo& l) { l.format = -1; }, true);
    }
    changed(range);
}

const CellFormat& Sheet::format(int row, int col) const
{
    return workbook_->formats().at(formatIndex(row, col));
}

std::uint32_t Sheet::formatIndex(int row, int col) const
{
    const Cell* c = cellAt(row, col);
    return c ? c->format : inheritedFormat(row, col);
}

void Sheet::modifyFormat(const Range& range, const std::function<void(CellFormat&)>& change)
{
    FormatTable& table = workbook_->formats();
    FormatEditMemo<std::uint32_t> mapped;
    editFormats(range, [&](std::uint32_t index) {
        if (const std::uint32_t* known = mapped.find(index))
            return *known;
        CellFormat f = table.at(index);
        change(f);
        const std::uint32_t out = table.internEdit(index, f);
        mapped.add(index, out);
        return out;
    });
}

void Sheet::modifyFormat(const Range& range, FormatEdit& edit)
{
    FormatTable& table = workbook_->formats();
    editFormats(range, [&](std::uint32_t index) { return edit.apply(table, index); });
}

template <class Apply> void Sheet::editFormats(const Range& range0, Apply&& apply)
{
    const Range range = range0.normalized();
    if (!range.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid range"));
    const bool byRows = range.isWholeRows() && !range.isWholeCols();
    const bool byCols = !byRows && ColumnFormatsRange(range);
    if (!byRows && !byCols) {
        editCells(range, [&](int, Cell& cell) { cell.format = apply(cell.format); });
        changed(range);
        return;
    }
    auto applyToLine = [&](LineInfo& l) { l.format = int(apply(l.format >= 0 ? std::uint32_t(l.format) : 0)); };
    if (byRows) {
        setLine(rows_info_, range.row1, range.row2, applyToLine);
    } else {
        // the empty cells above the range keep the column's format as it stands
        for (int col = range.col1; col <= range.col2; ++col) {
            const LineInfo* line = colInfo(col);
            const auto old = std::uint32_t(line && line->format >= 0 ? line->format : 0);
            if (apply(old) != old)
                for (int row = 1; row < range.row1; ++row)
                    if (!cellAt(row, col) && inheritedFormat(row, col) == old)
                        cellForWrite(row, col).format = old;
        }
        setLine(cols_info_, range.col1, range.col2, applyToLine);
        // rows with their own format keep it where they cross formatted columns
        if (!range.isWholeRows())
            for (auto it = rows_info_.lower_bound(range.row1); it != rows_info_.end(); ++it)
                if (it->second.format >= 0)
                    for (int col = range.col1; col <= range.col2; ++col)
                        if (!cellAt(it->first, col))
                            cellForWrite(it->first, col).format = std::uint32_t(it->second.format);
    }
    for (int row = range.row1; row <= std::min(range.row2, int(rows_.size())); ++row)
        for (Cell& cell : rows_[size_t(row - 1)])
            if (cell.col >= range.col1 && cell.col <= range.col2)
                cell.format = apply(cell.format);
    changed(range);
}

void Sheet::setFormat(const Range& range, const CellFormat& format)
{
    modifyFormat(range, [&](CellFormat& f) { f = format; });
}

void Sheet::setFormatIndex(int row, int col, std::uint32_t index)
{
    checkCell(row, col);
    cellForWrite(row, col).format = index;
    changed(Range::cell(row, col));
}

void Sheet::setRowFormats(int row, std::vector<std::pair<int, std::uint32_t>>& cells)
{
    if (cells.empty())
        return;
    const auto [col1, col2] = ColumnSpan(cells);
    checkCell(row, col1);
    checkCell(row, col2);
    auto& held = rowForWrite(row);
    // a row without cells given its columns from left to right, each once, takes them as they come
    const bool inOrder = std::adjacent_find(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
                             return a.first >= b.first;
                         }) == cells.end();
    if (held.empty() && inOrder) {
        held.reserve(cells.size());
        for (const auto& [col, index] : cells) {
            Cell& cell = held.emplace_back();
            cell.col = col;
            cell.format = index;
        }
    } else {
        for (const auto& [col, index] : cells)
            cellForWrite(row, col).format = index;
    }
    changed({row, col1, row, col2});
    cells.clear();
}

void Sheet::setNumberFormat(const Range& range, const QString& numberFormat)
{
    modifyFormat(range, [&](CellFormat& f) { f.numberFormat = numberFormat; });
}

void Sheet::setBorders(const Range& range, const BorderSpec& spec)
{
    setBorders(range, spec, {});
}

void Sheet::setBorders(const Range& range0, const BorderSpec& spec, const std::function<void(CellFormat&)>& change)
{
    const Range range = range0.normalized();
    if (!range.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid range"));
    if (change && (range.isWholeRows() || ColumnFormatsRange(range))) {
        // the change goes to the lines' formats, not the cells'
        setBorders(range, spec);
        modifyFormat(range, change);
        return;
    }
    auto pick = [&](int side) { return side >= 0 ? side : spec.outline; };
    const int left = pick(spec.left), right = pick(spec.right), top = pick(spec.top), bottom = pick(spec.bottom);
    FormatTable& table = workbook_->formats();
    auto set = [&](BorderLine& line, int style) {
        if (style < 0)
            return;
        line.style = LineStyle(style);
        line.color = style == 0 ? AutoColor : spec.color;
    };
    // A cell's new format follows from its old one and the edges of the range it is on. Down a
    // column the cells mostly meet the same: each column keeps the last it met before the memo.
    FormatEditMemo<std::uint64_t> mapped;
    struct Met {
        std::uint64_t key;
        std::uint32_t format;
    };
    std::array<Met, MaxCols> lastMet; // set over the range's columns only: most ranges are narrow
    std::fill_n(lastMet.begin() + (range.col1 - 1), range.col2 - range.col1 + 1, Met{~std::uint64_t(0), 0});
    const int rowEnd = range.isWholeCols() ? std::max(range.row1, std::min(range.row2, lastRow())) : range.row2;
    const bool insideKept = !change && spec.insideVertical < 0 && spec.insideHorizontal < 0;
    editCells({range.row1, range.col1, rowEnd, range.col2}, [&](int row, Cell& cell) {
        const int col = cell.col;
        const unsigned edges = unsigned(col == range.col1) | unsigned(col == range.col2) << 1 |
                               unsigned(row == range.row1) << 2 | unsigned(row == range.row2) << 3;
        if (edges == 0 && insideKept)
            return; // an inner cell of an outline keeps its format
        const std::uint64_t key = std::uint64_t(cell.format) << 4 | edges;
        Met& met = lastMet[size_t(col - 1)];
        if (met.key == key) {
            cell.format = met.format;
            return;
        }
        met.key = key;
        if (const std::uint32_t* known = mapped.find(key)) {
            cell.format = met.format = *known;
            return;
        }
        CellFormat f = table.at(cell.format);
        set(f.borders.left, col == range.col1 ? left : spec.insideVertical);
        set(f.borders.right, col == range.col2 ? right : spec.insideVertical);
        set(f.borders.top, row == range.row1 ? top : spec.insideHorizontal);
        set(f.borders.bottom, row == range.row2 ? bottom : spec.insideHorizontal);
        if (change)
            change(f);
        cell.format = met.format = table.internEdit(cell.format, f);
        mapped.add(key, cell.format);
    });
    changed(range);
}

// Rows and columns

void Sheet::setLine(LineInfos& lines, int first, int last, const std::function<void(LineInfo&)>& change,
                    bool takesOff)
{
    if (first > last)
        std::swap(first, last);
    const int limit = &lines == &cols_info_ ? MaxCols : MaxRows;
    if (&lines == &cols_info_)
        colFormatsChanged();
    if (first < 1 || last > limit)
        throw Error(ErrBadReference, QStringLiteral("Row or column out of the sheet"));
    if (takesOff) {
        for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last;) {
            change(it->second);
            it = it->second.isDefault() ? lines.erase(it) : std::next(it);
        }
        return;
    }
    for (int i = first; i <= last; ++i) {
        auto it = lines.find(i);
        LineInfo info = it != lines.end() ? it->second : LineInfo{};
        change(info);
        if (info.isDefault()) {
            if (it != lines.end())
                lines.erase(it);
        } else if (it != lines.end()) {
            it->second = info;
        } else {
            lines.emplace_hint(lines.end(), i, info);
        }
    }
}

void Sheet::setDefaultRowHeight(int twips)
{
    defaultRowHeight_ = std::max(0, twips);
    layoutChanged();
}

void Sheet::setDefaultColWidth(int twips)
{
    defaultColWidth_ = std::max(0, twips);
    layoutChanged();
}

const LineInfo* Sheet::rowInfo(int row) const
{
    const auto it = rows_info_.find(row);
    return it != rows_info_.end() ? &it->second : nullptr;
}

const LineInfo* Sheet::colInfo(int col) const
{
    const auto it = cols_info_.find(col);
    return it != cols_info_.end() ? &it->second : nullptr;
}

int Sheet::rowHeightSetting(int row) const
{
    const LineInfo* l = rowInfo(row);
    return l && l->size >= 0 ? l->size : defaultRowHeight_;
}

int Sheet::rowHeight(int row) const
{
    const LineInfo* l = rowInfo(row);
    if (l && l->hidden)
        return 0;
    return l && l->size >= 0 ? l->size : defaultRowHeight_;
}

void Sheet::setRowHeight(int row1, int row2, int twips)
{
    setLine(
        rows_info_, row1, row2, [&](LineInfo& l) { l.size = twips < 0 ? -1 : twips; }, twips < 0);
    layoutChanged();
}

int Sheet::colWidthSetting(int col) const
{
    const LineInfo* l = colInfo(col);
    return l && l->size >= 0 ? l->size : defaultColWidth_;
}

int Sheet::colWidth(int col) const
{
    const LineInfo* l = colInfo(col);
    if (l && l->hidden)
        return 0;
    return l && l->size >= 0 ? l->size : defaultColWidth_;
}

void Sheet::setColWidth(int col1, int col2, int twips)
{
    setLine(
        cols_info_, col1, col2, [&](LineInfo& l) { l.size = twips < 0 ? -1 : twips; }, twips < 0);
    layoutChanged();
}

int Sheet::colWidthChars256(int col) const
{
    const int pixels = colWidthSetting(col) / kTwipsPerPixel;
    if (pixels <= kPaddingPixels)
        return 0;
    return int(std::lround(double(pixels - kPaddingPixels) * 256.0 / kDigitPixels));
}

void Sheet::setColWidthChars256(int col1, int col2, int width)
{
    const int twips =
        width <= 0 ? 0 : int(std::lround((width / 256.0 * kDigitPixels + kPaddingPixels))) * kTwipsPerPixel;
    setColWidth(col1, col2, twips);
}

bool Sheet::rowHidden(int row) const
{
    const LineInfo* l = rowInfo(row);
    return l && l->hidden;
}

void Sheet::setRowHidden(int row1, int row2, bool hidden)
{
    setLine(
        rows_info_, row1, row2, [&](LineInfo& l) { l.hidden = hidden; }, !hidden);
    layoutChanged();
}

bool Sheet::colHidden(int col) const
{
    const LineInfo* l = colInfo(col);
    return l && l->hidden;
}

void Sheet::setColHidden(int col1, int col2, bool hidden)
{
    setLine(
        cols_info_, col1, col2, [&](LineInfo& l) { l.hidden = hidden; }, !hidden);
    layoutChanged();
}

QString Sheet::rowHeading(int row) const
{
    const LineInfo* l = rowInfo(row);
    return l && !l->heading.isEmpty() ? l->heading : QString::number(row);
}

void Sheet::setRowHeading(int row, const QString& text)
{
    setLine(rows_info_, row, row, [&](LineInfo& l) { l.heading = text; });
    layoutChanged();
}

QString Sheet::colHeading(int col) const
{
    const LineInfo* l = colInfo(col);
    return l && !l->heading.isEmpty() ? l->heading : ColumnName(col);
}

void Sheet::setColHeading(int col, const QString& text)
{
    setLine(cols_info_, col, col, [&](LineInfo& l) { l.heading = text; });
    layoutChanged();
}

void Sheet::autoFitRows(int row1, int row2)
{
    if (row1 > row2)
        std::swap(row1, row2);
    const FormatTable& table = workbook_->formats();
    for (int row = row1; row <= row2; ++row) {
        int height = 0;
        if (row <= int(rows_.size()))
            for (const Cell& cell : rows_[size_t(row - 1)]) {
                const CellFormat& f = table.at(cell.format);
                const double lineTwips = f.font.size * 1.275; // line height of the font, in twips
                int lines = 1;
                if (cell.value.isText() || cell.formula) {
                    const QString shown = FormatValue(cell.value, f.numberFormat, workbook_->formatSettings()).text;
                    lines = int(shown.count(QLatin1Char('\n'))) + 1;
                    if (f.alignment.wrap) {
                        const double charTwips = f.font.size * 0.5;
                        const double width = std::max(1, colWidthSetting(cell.col) - kPaddingPixels * kTwipsPerPixel);
                        lines = 0;
                        for (const QString& part : shown.split(QLatin1Char('\n')))
                            lines += std::max(1, int(std::ceil(part.size() * charTwips / width)));
                    }
                }
                height = std::max(height, int(std::lround(lines * lineTwips)));
            }
        setLine(rows_info_, row, row, [&](LineInfo& l) { l.size = height > 0 ? height : -1; });
    }
    layoutChanged();
}

int Sheet::rowAtOffset(int topRow, int twips) const
{
    int row = std::max(1, topRow);
    int y = 0;
    while (row < MaxRows) {
        y += rowHeight(row);
        if (y > twips)
            break;
        ++row;
    }
    return row;
}

int Sheet::lastRow() const
{
    return int(rows_.size());
}

int Sheet::lastCol() const
{
    int col = 0;
    for (const auto& cells : rows_)
        if (!cells.empty())
            col = std::max<int>(col, cells.back().col);
    return col;
}

Range Sheet::usedRange() const
{
    Range r{0, 0, 0, 0};
    for (int row = 1; row <= int(rows_.size()); ++row) {
        const auto& cells = rows_[size_t(row - 1)];
        if (cells.empty())
            continue;
        if (r.row1 == 0) {
            r = {row, cells.front().col, row, cells.back().col};
        } else {
            r.row2 = row;
            r.col1 = std::min<int>(r.col1, cells.front().col);
            r.col2 = std::max<int>(r.col2, cells.back().col);
        }
    }
    return r;
}

int Sheet::lastRowInCol(int col) const
{
    for (int row = int(rows_.size()); row >= 1; --row)
        if (cellAt(row, col))
            return row;
    return 0;
}

void Sheet::forEachCell(const Range& range, const std::function<void(int, const Cell&)>& fn) const
{
    visitCells(range, fn);
}

// Protection and view

void Sheet::setProtected(bool on)
{
    protected_ = on;
    viewChanged();
}

bool Sheet::canEdit(int row, int col) const
{
    return !protected_ || !format(row, col).locked;
}

void Sheet::setShowGrid(bool on)
{
    showGrid_ = on;
    viewChanged();
}

void Sheet::setShowRowHeaders(bool on)
{
    showRowHeaders_ = on;
    viewChanged();
}

void Sheet::setShowColHeaders(bool on)
{
    showColHeaders_ = on;
    viewChanged();
}

void Sheet::setZoom(int percent)
{
    zoom_ = std::clamp(percent, 10, 400);
    viewChanged();
}

void Sheet::setFrozen(int rows, int cols)
{
    frozenRows_ = std::clamp(rows, 0, MaxRows - 1);
    frozenCols_ = std::clamp(cols, 0, MaxCols - 1);
    viewChanged();
}

void Sheet::setRowCount(int rows)
{
    rowCount_ = std::clamp(rows, 1, MaxRows);
    layoutChanged();
}

void Sheet::setColCount(int cols)
{
    colCount_ = std::clamp(cols, 1, MaxCols);
    layoutChanged();
}

void Sheet::setTopLeft(int row, int col)
{
    topRow_ = std::clamp(row, 1, MaxRows);
    leftCol_ = std::clamp(col, 1, MaxCols);
    viewChanged();
}

void Sheet::setSelection(const Range& range0)
{
    const Range range = range0.normalized();
    if (!range.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid selection"));
    Selection s;
    s.areas = {range};
    s.active = {range.row1, range.col1};
    setSelection(s);
}

void Sheet::setSelection(const Selection& selection)
{
    if (selection.areas.empty() || !selection.active.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid selection"));
    for (const Range& r : selection.areas)
        if (!r.isValid())
            throw Error(ErrBadReference, QStringLiteral("Invalid selection"));
    selection_ = selection;
    if (workbook_->repaint())
        Q_EMIT workbook_->selectionChanged(index());
}

void Sheet::setActiveCell(int row, int col)
{
    checkCell(row, col);
    for (const Range& r : selection_.areas)
        if (r.contains(row, col)) {
            selection_.active = {row, col};
            if (workbook_->repaint())
                Q_EMIT workbook_->selectionChanged(index());
            return;
        }
    setSelection(Range::cell(row, col));
}

QString Sheet::selectionText() const
{
    QStringList parts;
    for (const Range& r : selection_.areas)
        parts << RangeText(r);
    return parts.join(QLatin1Char(','));
}

void Sheet::setSelectionText(const QString& text)
{
    Selection s;
    s.areas.clear();
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString body = part.trimmed();
        const qsizetype bang = body.lastIndexOf(QLatin1Char('!'));
        if (bang >= 0)
            body = body.mid(bang + 1);
        const auto r = ParseRange(body);
        if (!r)
            throw Error(ErrBadReference, QStringLiteral("Invalid selection \"%1\"").arg(text));
        s.areas.push_back(*r);
    }
    if (s.areas.empty())
        throw Error(ErrBadReference, QStringLiteral("Invalid selection \"%1\"").arg(text));
    s.active = {s.areas.front().row1, s.areas.front().col1};
    setSelection(s);
}

// Drawing objects

int Sheet::addObject(DrawingObject object)
{
    object.id = nextObjectId_++;
    if (object.name.isEmpty()) {
        static const char* const kinds[] = {"",          "Line",     "Rectangle", "Oval", "Text Box",
                                            "Check Box", "List Box", "Picture",   "Chart"};
        object.name = QStringLiteral("%1 %2").arg(QLatin1String(kinds[int(object.kind)])).arg(object.id);
    }
    objects_.push_back(std::move(object));
    viewChanged();
    return objects_.back().id;
}

DrawingObject* Sheet::object(int id)
{
    for (DrawingObject& o : objects_)
        if (o.id == id)
            return &o;
    return nullptr;
}

const DrawingObject* Sheet::object(int id) const
{
    return const_cast<Sheet*>(this)->object(id);
}

DrawingObject* Sheet::objectByName(const QString& name)
{
    for (DrawingObject& o : objects_)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

void Sheet::moveObject(int id, double x1, double y1, double x2, double y2)
{
    DrawingObject* o = object(id);
    if (!o)
        throw Error(ErrBadArgument, QStringLiteral("No drawing object %1").arg(id));
    o->x1 = x1;
    o->y1 = y1;
    o->x2 = x2;
    o->y2 = y2;
    viewChanged();
}

void Sheet::deleteObject(int id)
{
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](const DrawingObject& o) { return o.id == id; }),
                   objects_.end());
    selectedObjects_.erase(std::remove(selectedObjects_.begin(), selectedObjects_.end(), id), selectedObjects_.end());
    viewChanged();
}

void Sheet::bringToFront(int id)
{
    const auto it = std::find_if(objects_.begin(), objects_.end(), [&](const DrawingObject& o) { return o.id == id; });
    if (it != objects_.end())
        std::rotate(it, it + 1, objects_.end());
    viewChanged();
}

void Sheet::selectObjects(const std::vector<int>& ids)
{
    selectedObjects_.clear();
    for (int id : ids)
        if (object(id))
            selectedObjects_.push_back(id);
    viewChanged();
}

void Sheet::changed(const Range& range)
{
    workbook_->emitCells(this, range);
}

void Sheet::layoutChanged()
{
    if (workbook_->repaint())
        Q_EMIT workbook_->layoutChanged(index());
}

void Sheet::viewChanged()
{
    if (workbook_->repaint())
        Q_EMIT workbook_->viewChanged(index());
}

} // namespace sheet
