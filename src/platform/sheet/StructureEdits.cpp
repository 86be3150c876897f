// Structure edits of a sheet: inserting and deleting rows, columns and cells, moving
// and sorting ranges. References in every formula and name of the workbook follow.
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/Prefetch.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Spans.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <span>

namespace sheet {

// Friend of Sheet and Workbook: the parts of the edits that reach into both.
class SheetEditor {
    // A walk over every formula of a workbook waits on memory: the cells of the rows a few
    // rows on, the formulas of the rows two on and the codes of the next row's are asked for ahead
    // (the codes of formulas that read cells of other rows than theirs are rarely shared).
    static constexpr size_t kRowsAhead = 8;
    static constexpr size_t kFormulaRowsAhead = 2;
    static constexpr size_t kCodeRowsAhead = 1;
    template <class T> static void PrefetchAll(const std::vector<T>& items)
    {
        const char* const begin = reinterpret_cast<const char*>(items.data());
        const char* const end = begin + items.size() * sizeof(T);
        for (const char* p = begin; p < end; p += 64)
            Prefetch(p);
    }
    // The cells of a row that hold formulas, in room that only grows: a row's pointers are
    // written over those of rows before, never cleared first.
    struct RowFormulas {
        std::vector<Cell*> room;
        size_t count = 0;
        std::span<Cell* const> cells() const { return {room.data(), count}; }
    };
    // A row's cells holding formulas, their formulas asked for: the walk reads each row's cells
    // once, and its formulas from then on.
    static void GatherFormulas(std::vector<Cell>& cells, RowFormulas& out)
    {
        if (out.room.size() < cells.size())
            out.room.resize(cells.size());
        Cell** next = out.room.data();
        for (Cell& c : cells)
            if (c.formula) {
                Prefetch(c.formula.get());
                *next++ = &c;
            }
        out.count = size_t(next - out.room.data());
    }
    static void PrefetchCodes(std::span<Cell* const> cells)
    {
        for (const Cell* c : cells)
            Prefetch(c->formula->code.get());
    }

public:
    // Cells move along rows (down/up) when `alongRows`, else along columns; only cells
    // whose other coordinate lies in [band1, band2] move.
    struct Shift {
        bool alongRows = true;
        int pos = 1;
        int count = 1;
        bool insert = true;
        int band1 = 1;
        int band2 = MaxCols;
        bool whole() const { return band1 == 1 && band2 == (alongRows ? MaxCols : MaxRows); }
        int by() const { return insert ? count : -count; }            // how far the lines after the edit move
        int firstMoved() const { return insert ? pos : pos + count; } // the first line that moves
    };

    static int MapCoord(const Shift& s, int p, bool& deleted)
    {
        deleted = false;
        if (s.insert)
            return p >= s.pos ? p + s.count : p;
        if (p >= s.pos && p < s.pos + s.count) {
            deleted = true;
            return p;
        }
        return p >= s.pos + s.count ? p - s.count : p;
    }

    // Whether the formula's cell moves with the shift, or goes with the deleted lines.
    static bool Moves(const Shift& s, const Sheet* target, const FormulaCell& f)
    {
        const int along = s.alongRows ? f.row : f.col, other = s.alongRows ? f.col : f.row;
        return f.sheet == target && along >= s.pos && other >= s.band1 && other <= s.band2;
    }
    static bool Deletes(const Shift& s, const Sheet* target, const FormulaCell& f)
    {
        return !s.insert && Moves(s, target, f) && (s.alongRows ? f.row : f.col) < s.pos + s.count;
    }

    static RefEdit EditRef(const Shift& s, Sheet* target, Sheet* host, const RefInfo& r)
    {
        RefEdit e;
        Sheet* refSheet = r.sheet ? r.sheet : host;
        if (refSheet != target || r.badSheet)
            return e;
        if (s.alongRows ? r.kind == RefInfo::Kind::Cols : r.kind == RefInfo::Kind::Rows)
            return e;
        const int o1 = s.alongRows ? std::min(r.col1, r.col2) : std::min(r.row1, r.row2);
        const int o2 = s.alongRows ? std::max(r.col1, r.col2) : std::max(r.row1, r.row2);
        if (o1 < s.band1 || o2 > s.band2)
            return e;
        int a = s.alongRows ? r.row1 : r.col1;
        int b = s.alongRows ? r.row2 : r.col2;
        if (a > b)
            std::swap(a, b);
        const int limit = s.alongRows ? MaxRows : MaxCols;
        int na, nb;
        if (s.insert) {
            na = a >= s.pos ? a + s.count : a;
            nb = b >= s.pos ? b + s.count : b;
            if (na > limit) {
                e.action = RefEdit::Action::Delete;
                return e;
            }
            nb = std::min(nb, limit);
        } else {
            const int d1 = s.pos, d2 = s.pos + s.count - 1;
            if (a >= d1 && b <= d2) {
                e.action = RefEdit::Action::Delete;
                return e;
            }
            na = a < d1 ? a : (a > d2 ? a - s.count : d1);
            nb = b < d1 ? b : (b > d2 ? b - s.count : d1 - 1);
        }
        if (na == a && nb == b)
            return e;
        e.action = RefEdit::Action::Change;
        e.ref = r;
        if (s.alongRows) {
            e.ref.row1 = na;
            e.ref.row2 = nb;
        } else {
            e.ref.col1 = na;
            e.ref.col2 = nb;
        }
        return e;
    }

    // Whether the reference, edited to `e` by the shift, reads other cells than before or more
    // or fewer: moved cells inside it and the reference not moved by as many lines as a whole.
    static bool Reshapes(const Shift& s, Sheet* target, Sheet* host, const RefInfo& r, const RefEdit& e)
    {
        if ((r.sheet ? r.sheet : host) != target || r.badSheet)
            return false;
        const Range was = r.range();
        const int last = s.alongRows ? was.row2 : was.col2;
        const int other1 = s.alongRows ? was.col1 : was.row1, other2 = s.alongRows ? was.col2 : was.row2;
        if (last < s.pos || other2 < s.band1 || other1 > s.band2)
            return false;
        if (e.action != RefEdit::Action::Change)
            return true;
        const int by = s.by();
        Range moved = was;
        (s.alongRows ? moved.row1 : moved.col1) += by;
        (s.alongRows ? moved.row2 : moved.col2) += by;
        return e.ref.range() != moved;
    }

    // New texts of every formula and name for a reference edit; applied by Apply. For a shift,
    // `reshaped`: the formulas with a reference that Reshapes; `recounted`: those whose code still
    // holds counted from elsewhere (the cells they read moved by as many lines and columns), and
    // `movedTexts` those whose text besides is left as written, its references moved when read;
    // `stale`: those whose code must be compiled again from their text.
    struct Recounted {
        Cell* cell;
        int rows, cols;
    };
    struct Rewrite {
        std::vector<std::pair<Cell*, QString>> formulas;
        std::vector<QString> names;
        std::vector<Cell*> reshaped;
        std::vector<Recounted> recounted;
        std::vector<Recounted> movedTexts;
        std::vector<Cell*> stale;
        // For a shift, besides: the formulas whose links in the dependency indexes do not simply
        // move with the cells (texts rewritten, code compiled again, references resized, names),
        // those of the deleted lines, and the positional ones moved or reading moved cells.
        std::vector<Cell*> relinked;
        std::vector<Cell*> deleted;
        std::vector<Cell*> positional;
        // For a shift of whole rows, the formulas collected that move with their rows; the walk
        // gives those it leaves alone their new row itself.
        std::vector<Cell*> moving;
    };

    // A compiled reference as written by a formula whose code counts from (row, col); whole
    // rows and whole columns read as the area they cover.
    static RefInfo Written(const CompiledRef& c, int row, int col)
    {
        RefInfo r;
        r.kind = RefInfo::Kind::Area;
        r.sheet = c.sheet;
        r.badSheet = c.bad;
        r.absRow1 = c.absFlags & 1;
        r.absCol1 = c.absFlags & 2;
        r.absRow2 = c.absFlags & 4;
        r.absCol2 = c.absFlags & 8;
        r.row1 = r.absRow1 ? c.r1 : row + c.r1;
        r.col1 = r.absCol1 ? c.c1 : col + c.c1;
        r.row2 = r.absRow2 ? c.r2 : row + c.r2;
        r.col2 = r.absCol2 ? c.c2 : col + c.c2;
        return r;
    }

    // Whether a compiled reference may be whole columns for a shift of rows (whole rows for a
    // shift of columns), which the shift keeps as written while it edits a like area.
    static bool MaySpanLines(const Shift& s, const CompiledRef& c)
    {
        if (s.alongRows)
            return (c.absFlags & 5) == 5 && c.r1 == 1 && c.r2 == MaxRows;
        return (c.absFlags & 10) == 10 && c.c1 == 1 && c.c2 == MaxCols;
    }

    // Whether a formula text may hold a reference: each has a digit or a colon. A text as written
    // is read where it lies, in one pass, up to a digit, a colon or a character out of plain ASCII
    // (then a string is made of it).
    static bool MayHoldReference(const FormulaCell& f)
    {
        if (f.textRows == 0 && f.textCols == 0) {
            const std::string_view written = f.writtenUtf8();
            const auto stop = std::find_if(written.begin(), written.end(), [](char c) {
                return (c >= '0' && c <= '9') || c == ':' || static_cast<unsigned char>(c) >= 0x80;
            });
            if (stop == written.end() || static_cast<unsigned char>(*stop) < 0x80)
                return stop != written.end();
        }
        const QString text = f.text();
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char(':'); });
    }

    // References to other sheets only, none of them whole lines: the shift changes none of them.
    static bool ReadsOtherSheetsOnly(const Shift& s, const Sheet* target, const Sheet* host,
                                     const CompiledFormula& code)
    {
        for (const CompiledRef& c : code.refs)
            if (((c.sheet ? c.sheet : host) == target && !c.bad) || MaySpanLines(s, c))
                return false;
        return true;
    }

    // How many rows every reference of the code moves by when a shift of whole rows moves each
    // of them whole, all of them on the edited sheet, their rows relative and in order: the
    // edit then only counts the code and the text from further on. 0: not so.
    static int RowsMovedWhole(const Shift& s, const Sheet* target, const Sheet* host, const FormulaCell& f,
                              const CompiledFormula& code)
    {
        if (!s.alongRows || !s.whole())
            return 0;
        const int first = std::max(s.firstMoved(), 1);
        const int last = s.insert ? MaxRows - s.count : MaxRows; // the last row left on the sheet
        for (const CompiledRef& c : code.refs) {
            // relative rows in order: rows codeRow + r1 to codeRow + r2, within the sheet as resolved
            if ((c.sheet ? c.sheet : host) != target || (c.absFlags & 5) != 0 || c.r1 > c.r2 || c.bad ||
                f.codeRow + c.r1 < first || f.codeRow + c.r2 > last)
                return 0;
            const int col1 = (c.absFlags & 2) ? c.c1 : f.codeCol + c.c1;
            const int col2 = (c.absFlags & 8) ? c.c2 : f.codeCol + c.c2;
            if (std::min(col1, col2) < 1 || std::max(col1, col2) > MaxCols)
                return 0;
        }
        return s.by();
    }

    // A formula's part in a shift, told by its code (its text compiled where the code counts
    // from): its text is read only when a reference changes, and its code keeps when the lines
    // its references count from all move by one amount, absolute ones staying. False when the
    // code cannot tell (no reference in a text that may hold some, or a reference that may be
    // whole lines): the text tells.
    static bool ShiftedByCode(const Shift& s, Workbook& wb, Sheet* target, Sheet* host, Cell& cell, Rewrite& out)
    {
        const FormulaCell& f = *cell.formula;
        const CompiledFormula& code = *f.code;
        if (code.refs.empty())
            return !MayHoldReference(f);
        if (ReadsOtherSheetsOnly(s, target, host, code))
            return true;
        if (const int rows = RowsMovedWhole(s, target, host, f, code); rows != 0 && f.textMoveFits(rows, 0)) {
            out.movedTexts.push_back({&cell, rows, 0});
            return true;
        }
        const auto edit = [&](const RefInfo& r) { return EditRef(s, target, host, r); };
        const int absFirst = s.alongRows ? 1 : 2, absLast = s.alongRows ? 4 : 8;
        std::optional<int> by; // how far the relative coordinates along the shift move
        bool changed = false, lost = false, reshaped = false, alike = true;
        for (const CompiledRef& c : code.refs) {
            if (MaySpanLines(s, c))
                return false;
            const RefInfo r = Written(c, f.codeRow, f.codeCol);
            const RefEdit e = edit(r);
            reshaped = reshaped || Reshapes(s, target, host, r, e);
            if (e.action != RefEdit::Action::Keep) {
                changed = true;
                lost = lost || e.action == RefEdit::Action::Delete || !e.ref.range().isValid();
            }
            const RefInfo& now = e.action == RefEdit::Action::Change ? e.ref : r;
            const auto follow = [&](bool absolute, int was, int is) {
                if (absolute)
                    alike = alike && is == was;
                else if (!by)
                    by = is - was;
                else
                    alike = alike && is - was == *by;
            };
            follow(c.absFlags & absFirst, s.alongRows ? r.row1 : r.col1, s.alongRows ? now.row1 : now.col1);
            follow(c.absFlags & absLast, s.alongRows ? r.row2 : r.col2, s.alongRows ? now.row2 : now.col2);
        }
        if (reshaped)
            out.reshaped.push_back(&cell);
        // the text moves its references when read (as the rewrite would) when they all moved alike
        const int rows = s.alongRows && by ? *by : 0, cols = !s.alongRows && by ? *by : 0;
        const bool textMoves = changed && alike && !lost && by && f.textMoveFits(rows, cols);
        if (textMoves)
            out.movedTexts.push_back({&cell, rows, cols});
        else if (changed)
            out.formulas.emplace_back(&cell, RewriteFormula(f.text(), wb, edit));
        if (lost || !alike)
            out.stale.push_back(&cell);
        else if (!textMoves && by && *by != 0)
            out.recounted.push_back({&cell, rows, cols});
        return true;
    }

    static void CollectFormula(Workbook& wb, Sheet* target,
                               const std::function<RefEdit(const RefInfo&, Sheet* host)>& edit, const Shift* shift,
                               Sheet* host, Cell& cell, Rewrite& out)
    {
        if (shift && ShiftedByCode(*shift, wb, target, host, cell, out))
            return;
        const QString text = cell.formula->text();
        // without a sheet prefix, a formula refers to its own sheet only
        if (host != target && !text.contains(QLatin1Char('!')))
            return;
        bool reshaped = false;
        QString t = RewriteFormula(text, wb, [&](const RefInfo& r) {
            RefEdit e = edit(r, host);
            reshaped = reshaped || (shift && Reshapes(*shift, target, host, r, e));
            return e;
        });
        if (reshaped)
            out.reshaped.push_back(&cell);
        const bool moves = shift && Moves(*shift, target, *cell.formula);
        if (shift && (t != text || (moves && !cell.formula->code->refs.empty())))
            out.stale.push_back(&cell);
        if (t != text)
            out.formulas.emplace_back(&cell, t);
    }

    // How many formulas each list of a Rewrite held before one formula was collected.
    struct Counts {
        size_t formulas, reshaped, recounted, movedTexts, stale;
    };
    static Counts CountsOf(const Rewrite& rw)
    {
        return {rw.formulas.size(), rw.reshaped.size(), rw.recounted.size(), rw.movedTexts.size(), rw.stale.size()};
    }

    // Whether cells the formula reads past or between its references move or go with the shift:
    // its links there do not simply move, and it may read other cells.
    static bool SpanShifts(const Shift& s, const Sheet* target, const FormulaCell& f)
    {
        bool shifts = false;
        const auto crossed = [&](Sheet* sheet, const Range& r) {
            const int last = s.alongRows ? r.row2 : r.col2;
            const int o1 = s.alongRows ? r.col1 : r.row1, o2 = s.alongRows ? r.col2 : r.row2;
            shifts = shifts || (sheet == target && last >= s.pos && o2 >= s.band1 && o1 <= s.band2);
        };
        if (MayReadSpans(*f.code))
            ForEachSpan(target->workbook(), f, std::cref(crossed));
        return shifts;
    }

    // The formula's part in the dependency indexes and the calculation after a shift, from
    // what collecting it added to `out`.
    static void Classify(const Shift& s, const Sheet* target, Cell& cell, const Counts& before, Rewrite& out)
    {
        const FormulaCell& f = *cell.formula;
        if (Deletes(s, target, f)) {
            out.deleted.push_back(&cell);
            return;
        }
        const Counts now = CountsOf(out);
        const bool relinked = now.formulas > before.formulas || now.stale > before.stale ||
                              now.reshaped > before.reshaped || f.code->usesNames || SpanShifts(s, target, f);
        if (relinked)
            out.relinked.push_back(&cell);
        if (f.code->isPositional &&
            (relinked || Moves(s, target, f) || now.recounted > before.recounted || now.movedTexts > before.movedTexts))
            out.positional.push_back(&cell);
    }

    // The dependency indexes after cells moved: the links to moved cells move with them, those
    // to the deleted ones go (the formulas reading other cells than before were unlinked first).
    static void ShiftIndexes(Workbook& wb, const Sheet& sheet, const Shift& s)
    {
        const std::uint32_t uid = sheet.uid_;
        const int limit = s.alongRows ? MaxRows : MaxCols;
        wb.cellDeps_.rekey(uid, [&](std::uint64_t key) -> std::uint64_t {
            const int row = KeyRow(key), col = KeyCol(key);
            const int along = s.alongRows ? row : col, other = s.alongRows ? col : row;
            if (along < s.pos || other < s.band1 || other > s.band2)
                return key;
            bool deleted = false;
            const int n = MapCoord(s, along, deleted);
            if (deleted || n > limit)
                return 0;
            return s.alongRows ? CellKey(uid, n, col) : CellKey(uid, row, n);
        });
        // a range left here starting in the moved cells lies wholly in them
        const int by = s.by();
        wb.rangeDeps_.remap(uid, [&](Range& r) {
            int& a1 = s.alongRows ? r.row1 : r.col1;
            int& a2 = s.alongRows ? r.row2 : r.col2;
            const int o1 = s.alongRows ? r.col1 : r.row1, o2 = s.alongRows ? r.col2 : r.row2;
            if (a1 < s.pos || o1 < s.band1 || o2 > s.band2)
                return false;
            a1 += by;
            a2 += by;
            return true;
        });
    }

    // Whether a shift leaves a formula of the code as it is, unless it goes with the deleted lines:
    // it reads other sheets only, no whole lines, names or spans, and its value does not hang on
    // where it sits. Collecting it would add it nowhere.
    static bool CodeUntouched(const Shift& s, const Sheet* target, const Sheet* host, const CompiledFormula& code)
    {
        return !code.refs.empty() && !code.isPositional && !MayReadSpans(code) &&
               ReadsOtherSheetsOnly(s, target, host, code);
    }

    // CodeUntouched of the codes of one sheet's formulas, remembered by code: a sheet's hundreds of
    // thousands of formulas share a few hundred codes. Each slot holds a code's address, its verdict
    // in the low bit.
    class CodeVerdicts {
    public:
        CodeVerdicts(const Shift& s, const Sheet* target) : shift_(s), target_(target) {}
        void startSheet(const Sheet* host)
        {
            host_ = host;
            slots_.fill(0);
        }
        bool untouched(const CompiledFormula& code)
        {
            static_assert(alignof(CompiledFormula) > 1);
            const auto address = reinterpret_cast<std::uintptr_t>(&code);
            std::uintptr_t& slot = slots_[size_t((std::uint64_t(address) * 0x9E3779B97F4A7C15ull) >> (64 - kBits))];
            if ((slot & ~std::uintptr_t(1)) != address)
                slot = address | std::uintptr_t(CodeUntouched(shift_, target_, host_, code));
            return slot & 1;
        }

    private:
        static constexpr int kBits = 11;
        const Shift& shift_;
        const Sheet* target_;
        const Sheet* host_ = nullptr;
        std::array<std::uintptr_t, size_t(1) << kBits> slots_{};
    };

    // `edit` keeps every reference to another sheet than `target`; `shift`: the edit's. Of a shift
    // of whole rows, the formulas it leaves alone that move are given their new row meanwhile.
    static Rewrite Collect(Workbook& wb, Sheet* target, const std::function<RefEdit(const RefInfo&, Sheet* host)>& edit,
                           const Shift* shift = nullptr)
    {
        Rewrite out;
        const auto collect = [&](Sheet* host, Cell& cell) {
            const Counts before = CountsOf(out);
            CollectFormula(wb, target, edit, shift, host, cell, out);
            if (shift)
                Classify(*shift, target, cell, before, out);
        };
        // the formula cells of the row and of the rows ahead, by row modulo their count (cells stay
        // where they are meanwhile)
        std::array<RowFormulas, kFormulaRowsAhead + 1> formulas;
        const auto of = [&](size_t row) -> RowFormulas& { return formulas[row % formulas.size()]; };
        // of a shift of whole rows, the edited sheet's formulas from row firstMoved on move by `by` rows
        const bool rowsMove = shift && shift->alongRows && shift->whole();
        const int firstMoved = shift ? shift->firstMoved() : 0, by = shift ? shift->by() : 0;
        std::optional<CodeVerdicts> verdicts;
        if (shift)
            verdicts.emplace(*shift, target);
        for (const auto& sheet : wb.sheets_) {
            Sheet* s = sheet.get();
            auto& rows = s->rows_;
            if (verdicts)
                verdicts->startSheet(s);
            const bool movesRows = rowsMove && s == target;
            for (size_t row = 0; row < kFormulaRowsAhead && row < rows.size(); ++row)
                GatherFormulas(rows[row], of(row));
            for (size_t row = 0; row < rows.size(); ++row) {
                if (row + kRowsAhead < rows.size())
                    PrefetchAll(rows[row + kRowsAhead]);
                if (row + kFormulaRowsAhead < rows.size())
                    GatherFormulas(rows[row + kFormulaRowsAhead], of(row + kFormulaRowsAhead));
                if (row + kCodeRowsAhead < rows.size())
                    PrefetchCodes(of(row + kCodeRowsAhead).cells());
                for (Cell* cell : of(row).cells()) {
                    FormulaCell& f = *cell->formula;
                    const bool moves = movesRows && f.row >= firstMoved;
                    if (verdicts && verdicts->untouched(*f.code) && !Deletes(*shift, target, f)) {
                        if (moves) // left alone, read now: given the row its cell moves to
                            f.row += by;
                        continue;
                    }
                    collect(s, *cell);
                    if (moves)
                        out.moving.push_back(cell);
                }
            }
        }
        for (const auto& n : wb.names_) {
            Sheet* host = n->scope;
            out.names.push_back(RewriteFormula(n->definition, wb, [&](const RefInfo& r) { return edit(r, host); }));
        }
        return out;
    }

    static void Apply(Workbook& wb, const Rewrite& rw)
    {
        for (const auto& [cell, t] : rw.formulas)
            cell->formula = cell->formula->withText(t);
        const auto recount = [](const Recounted& r) {
            r.cell->formula->codeRow += r.rows;
            r.cell->formula->codeCol += r.cols;
        };
        // the cells a few places on, and the formulas of those nearer, are asked for ahead
        const auto forEach = [](const std::vector<Recounted>& list, const auto& fn) {
            constexpr size_t kCellsAhead = 8, kFormulasAhead = 4;
            for (size_t i = 0; i < list.size(); ++i) {
                if (i + kCellsAhead < list.size())
                    Prefetch(list[i + kCellsAhead].cell);
                if (i + kFormulasAhead < list.size())
                    Prefetch(list[i + kFormulasAhead].cell->formula.get());
                fn(list[i]);
            }
        };
        forEach(rw.recounted, recount);
        forEach(rw.movedTexts, [&](const Recounted& r) {
            recount(r);
            r.cell->formula->moveText(r.rows, r.cols);
        });
        for (size_t i = 0; i < rw.names.size() && i < wb.names_.size(); ++i)
            wb.names_[i]->definition = rw.names[i];
    }

    // The lines from the edit on are given their new numbers in place: the edit shifts them all
    // alike, so their order holds. An insert first drops those pushed past `limit`, a deletion
    // those it deletes.
    static void MoveLines(LineInfos& lines, const Shift& s, int limit)
    {
        if (s.insert)
            lines.erase(lines.lower_bound(std::max(s.pos, limit - s.count + 1)), lines.end());
        else
            lines.erase(lines.lower_bound(s.pos), lines.lower_bound(s.pos + s.count));
        for (auto it = lines.lower_bound(s.pos); it != lines.end(); ++it)
            it->first.number += s.by();
    }

    static Range MapRange(const Shift& s, const Range& r, bool& deleted)
    {
        RefInfo ref;
        ref.kind = RefInfo::Kind::Area;
        ref.row1 = r.row1;
        ref.col1 = r.col1;
        ref.row2 = r.row2;
        ref.col2 = r.col2;
        ref.sheet = nullptr;
        const RefEdit e = EditRef(s, nullptr, nullptr, ref);
        deleted = e.action == RefEdit::Action::Delete;
        return e.action == RefEdit::Action::Change ? e.ref.range() : r;
    }

    static void Run(Sheet& sheet, const Shift& s)
    {
        Workbook& wb = *sheet.workbook_;
        const int limit = s.alongRows ? MaxRows : MaxCols;
        if (s.count < 1 || s.pos < 1 || s.pos > limit || (!s.insert && s.pos + s.count - 1 > limit))
            throw Error(ErrBadReference, QStringLiteral("Invalid rows or columns"));
        if (s.insert) {
            // cells pushed past the end of the sheet would be lost
            bool lost = false;
            const Range tail = s.alongRows ? Range{limit - s.count + 1, s.band1, limit, s.band2}
                                           : Range{s.band1, limit - s.count + 1, s.band2, limit};
            sheet.forEachCell(tail, [&](int, const Cell&) { lost = true; });
            if (lost)
                throw Error(ErrBadArgument, QStringLiteral("Cells would be pushed off the sheet"));
        }
        const Rewrite rw = Collect(
            wb, &sheet, [&](const RefInfo& r, Sheet* host) { return EditRef(s, &sheet, host, r); }, &s);
        // inside a bulk write the indexes are made at its end
        const bool keepIndexes = wb.bulk_ == 0;
        ++wb.bulk_;
        if (keepIndexes)
            for (const auto* cells : {&rw.relinked, &rw.deleted})
                for (Cell* cell : *cells)
                    wb.unlinkFormula(cell->formula.get());
        // The new texts go in while every collected cell is in place: a deletion frees some.
        Apply(wb, rw);
        std::vector<FormulaCell*> reshaped;
        for (Cell* cell : rw.reshaped)
            if (!Deletes(s, &sheet, *cell->formula))
                reshaped.push_back(cell->formula.get());
        for (Cell* cell : rw.positional)
            reshaped.push_back(cell->formula.get());
        std::vector<FormulaCell*> relinked;
        for (Cell* cell : rw.relinked)
            relinked.push_back(cell->formula.get());
        for (Cell* cell : rw.stale)
            cell->formula->code.reset();
        // move the cells
        if (s.alongRows && s.whole()) {
            if (s.insert) {
                if (s.pos <= int(sheet.rows_.size())) {
                    std::vector<std::vector<Cell>> blanks(static_cast<size_t>(s.count));
                    sheet.rows_.insert(sheet.rows_.begin() + (s.pos - 1), std::make_move_iterator(blanks.begin()),
                                       std::make_move_iterator(blanks.end()));
                }
            } else if (s.pos <= int(sheet.rows_.size())) {
                const int end = std::min(s.pos + s.count - 1, int(sheet.rows_.size()));
                sheet.rows_.erase(sheet.rows_.begin() + (s.pos - 1), sheet.rows_.begin() + end);
            }
        } else {
            std::vector<std::pair<int, Cell>> moved;
            for (int row = 1; row <= int(sheet.rows_.size()); ++row) {
                auto& cells = sheet.rows_[size_t(row - 1)];
                for (auto it = cells.begin(); it != cells.end();) {
                    const int along = s.alongRows ? row : it->col;
                    const int other = s.alongRows ? it->col : row;
                    if (other < s.band1 || other > s.band2 || along < s.pos) {
                        ++it;
                        continue;
                    }
                    bool deleted = false;
                    const int n = MapCoord(s, along, deleted);
                    if (!deleted) {
                        Cell c = std::move(*it);
                        if (!s.alongRows)
                            c.col = n;
                        moved.emplace_back(s.alongRows ? n : row, std::move(c));
                    }
                    it = cells.erase(it);
                }
            }
            for (auto& [row, c] : moved) {
                if (int(sheet.rows_.size()) < row)
                    sheet.rows_.resize(size_t(row));
                auto& cells = sheet.rows_[size_t(row - 1)];
                auto it = std::lower_bound(cells.begin(), cells.end(), c.col,
                                           [](const Cell& x, int col) { return x.col < col; });
                cells.insert(it, std::move(c));
            }
        }
        while (!sheet.rows_.empty() && sheet.rows_.back().empty())
            sheet.rows_.pop_back();
        // formulas know where they are (moved with whole rows, their cells stay where they were in memory)
        if (s.alongRows && s.whole()) {
            for (Cell* cell : rw.moving)
                cell->formula->row += s.by();
        } else {
            for (int row = s.alongRows ? s.pos : 1; row <= int(sheet.rows_.size()); ++row) {
                if (size_t(row - 1) + kRowsAhead < sheet.rows_.size())
                    PrefetchAll(sheet.rows_[size_t(row - 1) + kRowsAhead]);
                for (Cell& c : sheet.rows_[size_t(row - 1)])
                    if (c.formula) {
                        c.formula->row = row;
                        c.formula->col = c.col;
                    }
            }
        }
        if (s.whole()) {
            MoveLines(s.alongRows ? sheet.rows_info_ : sheet.cols_info_, s, limit);
            sheet.colFormatsChanged();
            // drawing objects of deleted lines stay at the cut, others move
            for (DrawingObject& o : sheet.objects_) {
                double& a = s.alongRows ? o.y1 : o.x1;
                double& b = s.alongRows ? o.y2 : o.x2;
                for (double* v : {&a, &b}) {
                    const double edge = s.pos - 1;
                    if (s.insert && *v >= edge)
                        *v += s.count;
                    else if (!s.insert && *v >= edge)
                        *v = std::max(edge, *v - s.count);
                }
            }
            PageSetup& ps = sheet.pageSetup_;
            std::vector<int>& breaks = s.alongRows ? ps.rowBreaks : ps.colBreaks;
            std::vector<int> nb;
            for (int b : breaks) {
                bool deleted = false;
                const int n = MapCoord(s, b, deleted);
                if (!deleted && n <= limit)
                    nb.push_back(n);
            }
            breaks = nb;
            if (ps.printArea.row1 > 0) {
                bool deleted = false;
                const Range r = MapRange(s, ps.printArea, deleted);
                ps.printArea = deleted ? Range{0, 0, 0, 0} : r;
            }
            int& t1 = s.alongRows ? ps.titleRow1 : ps.titleCol1;
            int& t2 = s.alongRows ? ps.titleRow2 : ps.titleCol2;
            if (t1 > 0) {
                bool d1 = false, d2 = false;
                const int n1 = MapCoord(s, t1, d1), n2 = MapCoord(s, t2, d2);
                if (d1 && d2)
                    t1 = t2 = 0;
                else {
                    t1 = d1 ? s.pos : n1;
                    t2 = d2 ? s.pos - 1 : n2;
                    if (t2 < t1)
                        t1 = t2 = 0;
                }
            }
        }
        // selection
        for (Range& r : sheet.selection_.areas) {
            bool deleted = false;
            const Range m = MapRange(s, r, deleted);
            r = deleted ? Range::cell(std::min(r.row1, MaxRows), std::min(r.col1, MaxCols)) : m;
        }
        if (!sheet.selection_.areas.front().contains(sheet.selection_.active.row, sheet.selection_.active.col))
            sheet.selection_.active = {sheet.selection_.areas.front().row1, sheet.selection_.areas.front().col1};
        if (keepIndexes)
            ShiftIndexes(wb, sheet, s);
        --wb.bulk_;
        if (keepIndexes)
            wb.structureShifted(relinked, std::move(reshaped));
        else
            wb.structureChanged(&reshaped);
        sheet.layoutChanged();
        sheet.changed(Range::wholeSheet());
    }

    // Text of a formula copied by (dr, dc): relative parts move; those leaving the sheet give #REF!.
    static QString Offset(Workbook& wb, const QString& text, int dr, int dc)
    {
        if (dr == 0 && dc == 0)
            return text;
        return Offset(text, PlaceReferences(text, wb), dr, dc, nullptr);
    }

    static QString Offset(const QString& text, const std::vector<PlacedRef>& refs, int dr, int dc, bool* refLost)
    {
        if (dr == 0 && dc == 0)
            return text;
        return RewriteFormula(text, refs, [&](const RefInfo& r) {
            RefEdit e;
            e.action = RefEdit::Action::Change;
            e.ref = r;
            const bool rowsMove = r.kind != RefInfo::Kind::Cols, colsMove = r.kind != RefInfo::Kind::Rows;
            if (rowsMove && !r.absRow1)
                e.ref.row1 += dr;
            if (rowsMove && !r.absRow2)
                e.ref.row2 += dr;
            if (colsMove && !r.absCol1)
                e.ref.col1 += dc;
            if (colsMove && !r.absCol2)
                e.ref.col2 += dc;
            if (e.ref.row1 < 1 || e.ref.row2 < 1 || e.ref.col1 < 1 || e.ref.col2 < 1 || e.ref.row1 > MaxRows ||
                e.ref.row2 > MaxRows || e.ref.col1 > MaxCols || e.ref.col2 > MaxCols)
                e.action = RefEdit::Action::Delete;
            if (refLost && (e.action == RefEdit::Action::Delete || !e.ref.range().isValid()))
                *refLost = true;
            return e;
        });
    }

    static void Move(Sheet& sheet, const Range& src0, int row, int col)
    {
        Workbook& wb = *sheet.workbook_;
        const Range src = src0.normalized();
        const int dr = row - src.row1, dc = col - src.col1;
        const Range dst{row, col, row + src.rowCount() - 1, col + src.colCount() - 1};
        if (!src.isValid() || !dst.isValid())
            throw Error(ErrBadReference, QStringLiteral("Invalid range to move"));
        if (dr == 0 && dc == 0)
            return;
        const Rewrite rw = Collect(wb, &sheet, [&](const RefInfo& r, Sheet* host) {
            RefEdit e;
            if ((r.sheet ? r.sheet : host) != &sheet || r.badSheet || !src.contains(r.range()))
                return e;
            e.action = RefEdit::Action::Change;
            e.ref = r;
            e.ref.row1 += dr;
            e.ref.row2 += dr;
            e.ref.col1 += dc;
            e.ref.col2 += dc;
            return e;
        });
        ++wb.bulk_;
        std::vector<std::pair<int, Cell>> taken;
        std::vector<std::pair<int, int>> positions;
        sheet.forEachCell(src, [&](int r, const Cell& c) { positions.emplace_back(r, c.col); });
        for (const auto& [r, c] : positions) {
            Cell* cell = sheet.findCell(r, c);
            taken.emplace_back(r, std::move(*cell));
            sheet.removeCell(r, c);
        }
        positions.clear();
        sheet.forEachCell(dst, [&](int r, const Cell& c) { positions.emplace_back(r, c.col); });
        for (const auto& [r, c] : positions)
            sheet.removeCell(r, c);
        for (auto& [r, c] : taken) {
            Cell& cell = sheet.cellForWrite(r + dr, c.col + dc);
            const int newCol = c.col + dc;
            cell = std::move(c);
            cell.col = newCol;
            if (cell.formula) {
                cell.formula->row = r + dr;
                cell.formula->col = newCol;
            }
        }
        Apply(wb, rw);
        --wb.bulk_;
        wb.structureChanged();
        sheet.changed(src.united(dst));
    }

    static int SortRank(const Value& v)
    {
        switch (v.type()) {
        case Value::Type::Number: return 0;
        case Value::Type::Text: return 1;
        case Value::Type::Boolean: return 2;
        case Value::Type::Error: return 3;
        case Value::Type::Empty: return 4;
        }
        return 4;
    }

    static void Sort(Sheet& sheet, const Range& range0, bool byRows, const std::vector<SortKey>& keys,
                     bool caseSensitive)
    {
        Workbook& wb = *sheet.workbook_;
        const Range range = range0.normalized();
        if (!range.isValid() || keys.empty() || keys.size() > 3)
            throw Error(ErrBadArgument, QStringLiteral("Invalid sort"));
        Range r = range;
        if (byRows && r.isWholeCols())
            r.row2 = std::max(r.row1, sheet.lastRow());
        if (!byRows && r.isWholeRows())
            r.col2 = std::max(r.col1, sheet.lastCol());
        const int n = byRows ? r.rowCount() : r.colCount();
        for (const SortKey& k : keys)
            if (byRows ? (k.index < r.col1 || k.index > r.col2) : (k.index < r.row1 || k.index > r.row2))
                throw Error(ErrBadArgument, QStringLiteral("Sort key outside the range"));
        // key values per line
        std::vector<std::vector<Value>> keyValues(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (const SortKey& k : keys)
                keyValues[size_t(i)].push_back(byRows ? sheet.value(r.row1 + i, k.index)
                                                      : sheet.value(k.index, r.col1 + i));
        std::vector<int> perm(static_cast<size_t>(n));
        std::iota(perm.begin(), perm.end(), 0);
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const Value& x = keyValues[size_t(a)][k];
                const Value& y = keyValues[size_t(b)][k];
                const int rx = SortRank(x), ry = SortRank(y);
                if (rx == 4 || ry == 4) { // blanks last either way
                    if (rx != ry)
                        return rx < ry;
                    continue;
                }
                int c = rx != ry ? (rx < ry ? -1 : 1)
                                 : (x.isError() ? int(x.asError()) - int(y.asError())
                                                : Evaluator::Compare(x, y, caseSensitive));
                if (!keys[k].ascending)
                    c = -c;
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        // take the lines out, put them back in order
        ++wb.bulk_;
        struct Taken {
            int along;
            int other;
            Cell cell;
        };
        std::vector<Taken> taken;
        std::vector<std::pair<int, int>> positions;
        sheet.forEachCell(r, [&](int row, const Cell& c) { positions.emplace_back(row, c.col); });
        for (const auto& [row, col] : positions) {
            Cell* cell = sheet.findCell(row, col);
            taken.push_back({byRows ? row - r.row1 : col - r.col1, byRows ? col : row, std::move(*cell)});
            sheet.removeCell(row, col);
        }
        std::vector<int> where(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            where[size_t(perm[size_t(i)])] = i;
        for (Taken& t : taken) {
            const int to = where[size_t(t.along)];
            const int row = byRows ? r.row1 + to : t.other;
            const int col = byRows ? t.other : r.col1 + to;
            Cell& cell = sheet.cellForWrite(row, col);
            cell = std::move(t.cell);
            cell.col = col;
            if (cell.formula) {
                const int d = to - t.along;
                cell.formula = cell.formula->withText(Offset(wb, cell.formula->text(), byRows ? d : 0, byRows ? 0 : d));
                cell.formula->row = row;
                cell.formula->col = col;
            }
        }
        --wb.bulk_;
        wb.structureChanged();
        sheet.changed(r);
    }
};

void Sheet::insertRows(int row, int count)
{
    SheetEditor::Run(*this, {true, row, count, true, 1, MaxCols});
}

void Sheet::deleteRows(int row, int count)
{
    SheetEditor::Run(*this, {true, row, count, false, 1, MaxCols});
}

void Sheet::insertCols(int col, int count)
{
    SheetEditor::Run(*this, {false, col, count, true, 1, MaxRows});
}

void Sheet::deleteCols(int col, int count)
{
    SheetEditor::Run(*this, {false, col, count, false, 1, MaxRows});
}

void Sheet::insertCells(const Range& range0, Shift shift)
{
    const Range r = range0.normalized();
    if (!r.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid range"));
    if (shift == Shift::Rows)
        SheetEditor::Run(*this, {true, r.row1, r.rowCount(), true, r.col1, r.col2});
    else
        SheetEditor::Run(*this, {false, r.col1, r.colCount(), true, r.row1, r.row2});
}

void Sheet::deleteCells(const Range& range0, Shift shift)
{
    const Range r = range0.normalized();
    if (!r.isValid())
        throw Error(ErrBadReference, QStringLiteral("Invalid range"));
    if (shift == Shift::Rows)
        SheetEditor::Run(*this, {true, r.row1, r.rowCount(), false, r.col1, r.col2});
    else
        SheetEditor::Run(*this, {false, r.col1, r.colCount(), false, r.row1, r.row2});
}

void Sheet::moveRange(const Range& source, int row, int col)
{
    SheetEditor::Move(*this, source, row, col);
}

void Sheet::sort(const Range& range, bool byRows, const std::vector<SortKey>& keys, bool caseSensitive)
{
    SheetEditor::Sort(*this, range, byRows, keys, caseSensitive);
}

int Sheet::replaceInFormulas(const QString& find, const QString& replace, const Range& range)
{
    if (find.isEmpty())
        return 0;
    std::vector<std::pair<int, int>> targets;
    forEachCell(range.normalized(), [&](int row, const Cell& c) {
        if (c.formula && c.formula->text().contains(find, Qt::CaseInsensitive))
            targets.emplace_back(row, c.col);
    });
    int changedCount = 0;
    for (const auto& [row, col] : targets) {
        QString text = formula(row, col);
        text.replace(find, replace, Qt::CaseInsensitive);
        try {
            setFormula(row, col, text);
            ++changedCount;
        } catch (const Error&) {
            // a replacement that breaks the formula leaves it as it was
        }
    }
    return changedCount;
}

QString OffsetFormula(Workbook& wb, const QString& text, int dr, int dc)
{
    return SheetEditor::Offset(wb, text, dr, dc);
}

QString OffsetFormula(const QString& text, const std::vector<PlacedRef>& refs, int rows, int cols, bool* refLost)
{
    return SheetEditor::Offset(text, refs, rows, cols, refLost);
}

} // namespace sheet
