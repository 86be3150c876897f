// The calculation engine of a workbook: dependencies between cells, incremental and
// full recalculation in dependency order, circular references.
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/Functions.h"
#include "platform/sheet/NumberCode.h"
#include "platform/sheet/Prefetch.h"
#include "platform/sheet/Spans.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace sheet {

namespace {

std::uint64_t Key(std::uint32_t sheetUid, int row, int col)
{
    return CellKey(sheetUid, row, col);
}

// A formula first met by the pass of `stamp`: its walk and calculation start afresh.
void Meet(FormulaCell& f, std::uint32_t stamp)
{
    if (f.visit != stamp) {
        f.visit = stamp;
        f.walk = 0;
        f.calculated = false;
    }
}

// Whether the pass of `stamp` must still calculate the formula: a dirty one, or in a full
// pass any it has not calculated yet.
bool Due(const FormulaCell& f, bool fullPass, std::uint32_t stamp)
{
    return f.dirty || (fullPass && !(f.visit == stamp && f.calculated));
}

// A formula that is one reference and nothing else ("Sheet2!B7").
bool IsPlainReference(const CompiledFormula& code)
{
    return code.nodes.size() == 1 && code.nodes[0].op == Op::Ref;
}

// Ranges up to this many cells are kept cell by cell in the dependency index.
constexpr double kSmallRange = 16;
// A SUM of one range of at least this many cells keeps the range's numbers.
constexpr double kLongSumRange = 512;

// The sheet and range of a formula that is the SUM of one long range.
bool LongSumRange(const FormulaCell& f, Sheet*& sheet, Range& range)
{
    static const int sumId = FindFunction(u"SUM");
    const CompiledFormula& code = *f.code;
    const Node& root = code.nodes[size_t(code.root)];
    if (root.op != Op::Func || root.func != sumId || root.argc != 1)
        return false;
    const Node& arg = code.nodes[size_t(code.kids[size_t(root.index)])];
    if (arg.op != Op::Ref)
        return false;
    const CompiledRef& ref = code.refs[size_t(arg.index)];
    if (!ref.resolve(f.codeRow, f.codeCol, range))
        return false;
    sheet = ref.sheet ? ref.sheet : f.sheet;
    return double(range.rowCount()) * range.colCount() >= kLongSumRange;
}

} // namespace

std::shared_ptr<const CompiledFormula> Workbook::compile(const QString& body, Sheet*, int row, int col)
{
    return CompileFormula(body, *this, row, col, &codeCache_);
}

template <class F> bool Workbook::forEachPrecedent(const FormulaCell& f, F&& fn) const
{
    const CompiledFormula& code = *f.code;
    for (const CompiledRef& ref : code.refs) {
        Range r;
        if (ref.resolve(f.codeRow, f.codeCol, r))
            fn(ref.sheet ? ref.sheet : f.sheet, r);
    }
    if (code.usesNames)
        forEachNamePrecedent(code, f, f.sheet, 0, fn);
    return !MayReadSpans(code) || ForEachSpan(*this, f, std::ref(fn));
}

// The references reached through the defined names of `code` (names of names too, a few levels deep).
template <class F>
void Workbook::forEachNamePrecedent(const CompiledFormula& code, const FormulaCell& f, Sheet* host, int depth,
                                    F& fn) const
{
    if (depth > 8)
        return;
    for (const Node& n : code.nodes) {
        if (n.op != Op::Name)
            continue;
        Sheet* scope = size_t(n.index) < code.nameScopes.size() ? code.nameScopes[size_t(n.index)] : nullptr;
        const DefinedName* dn = findName(code.strings[size_t(n.index)], scope ? scope : host);
        if (!dn || !dn->code)
            continue;
        Sheet* nameHost = dn->scope ? dn->scope : host;
        for (const CompiledRef& ref : dn->code->refs) {
            Range r;
            if (ref.resolve(f.row, f.col, r))
                fn(ref.sheet ? ref.sheet : nameHost, r);
        }
        if (dn->code->usesNames)
            forEachNamePrecedent(*dn->code, f, nameHost, depth + 1, fn);
    }
}

// The caller forgets the order of the cells (its precedents change).
void Workbook::linkFormula(FormulaCell* f)
{
    const bool known = forEachPrecedent(*f, [&](Sheet* s, const Range& r) {
        if (double(r.rowCount()) * r.colCount() <= kSmallRange) {
            for (int row = r.row1; row <= r.row2; ++row)
                for (int col = r.col1; col <= r.col2; ++col)
                    cellDeps_.add(Key(s->uid_, row, col), f);
        } else {
            rangeDeps_.add(s->uid_, r, f);
        }
    });
    if (f->code->isVolatile || !known)
        volatiles_.push_back(f);
    if (f->code->usesNames)
        nameUsers_.insert(f);
}

void Workbook::unlinkFormula(FormulaCell* f)
{
    forgetOrder(); // its precedents change
    forEachPrecedent(*f, [&](Sheet* s, const Range& r) {
        if (double(r.rowCount()) * r.colCount() <= kSmallRange) {
            for (int row = r.row1; row <= r.row2; ++row)
                for (int col = r.col1; col <= r.col2; ++col)
                    cellDeps_.remove(Key(s->uid_, row, col), f);
        } else {
            rangeDeps_.remove(s->uid_, r, f);
        }
    });
    volatiles_.erase(std::remove(volatiles_.begin(), volatiles_.end(), f), volatiles_.end());
    nameUsers_.erase(f);
}

void Workbook::formulaAdded(FormulaCell* f)
{
    forgetOrder(); // linked at the end of a bulk write
    if (!bulk_)
        linkFormula(f);
}

void Workbook::formulaRemoved(FormulaCell* f)
{
    forgetOrder();
    dropSums(f);
    if (!bulk_)
        unlinkFormula(f);
}

void Workbook::addCellLinks(const FormulaCell& f, std::vector<size_t>& links) const
{
    // a reference repeated close by (as in IF(A1>0,A1,-A1)) links once
    constexpr std::ptrdiff_t kRepeatSought = 16;
    const auto& refs = f.code->refs;
    const int host = sheetNumber(f.sheet);
    for (auto it = refs.begin(); it != refs.end(); ++it) {
        const CompiledRef& ref = *it;
        Range r;
        if (!ref.resolve(f.codeRow, f.codeCol, r) || double(r.rowCount()) * r.colCount() > kSmallRange)
            continue;
        const bool repeated =
            std::any_of(it - std::min<std::ptrdiff_t>(it - refs.begin(), kRepeatSought), it, [&](const CompiledRef& o) {
                return o.sheet == ref.sheet && o.r1 == ref.r1 && o.c1 == ref.c1 && o.r2 == ref.r2 && o.c2 == ref.c2 &&
                       o.absFlags == ref.absFlags && o.bad == ref.bad;
            });
        const int read = ref.sheet ? sheetNumber(ref.sheet) : 0; // 0: the formula's own
        if (const int counted = read > 0 ? read : host; !repeated && counted > 0)
            links[size_t(counted - 1)] += size_t(r.rowCount()) * size_t(r.colCount());
    }
}

std::vector<size_t> Workbook::cellLinkCount() const
{
    std::vector<size_t> links(sheets_.size(), 0);
    for (const auto& s : sheets_)
        for (const auto& row : s->rows_)
            for (const Cell& cell : row)
                if (cell.formula)
                    addCellLinks(*cell.formula, links);
    return links;
}

// The links reserved once, as many as the formulas' own references take: the pool grows only
// for those reached through names and spans. A full calculation pending in automatic mode (a
// file just read) is made meanwhile: its pass walks the formulas' references itself and reads
// nothing of the indexes, which are built on a thread of their own that writes nothing else.
void Workbook::rebuildDependencies(const std::vector<size_t>& links)
{
    forgetOrder();
    cellDeps_.clear();
    rangeDeps_.clear();
    volatiles_.clear();
    nameUsers_.clear();
    cellDeps_.reserve(std::accumulate(links.begin(), links.end(), size_t(0)));
    for (size_t i = 0; i < sheets_.size() && i < links.size(); ++i)
        cellDeps_.reserveCells(sheets_[i]->uid_, links[i]);
    sums_.clear();
    const bool calculate = pendingAll_ && autoRecalc_;
    const auto linkAll = [this, calculate] {
        // formulas mostly refer to their own row: the cells of a row some way on are asked for
        // ahead of its links
        constexpr size_t kRowsAhead = 8;
        for (const auto& s : sheets_)
            for (size_t r = 0; r < s->rows_.size(); ++r) {
                if (const size_t ahead = r + kRowsAhead; ahead < s->rows_.size() && !s->rows_[ahead].empty())
                    cellDeps_.prefetchRow(s->uid_, int(ahead + 1), s->rows_[ahead].front().col,
                                          s->rows_[ahead].back().col);
                for (Cell& cell : s->rows_[r])
                    if (cell.formula) {
                        // cells may have moved or changed unseen (a full pass drops them itself)
                        if (!calculate)
                            cell.formula->keepsSums = false;
                        linkFormula(cell.formula.get());
                    }
            }
        cellDeps_.fit();
    };
    if (!calculate) {
        linkAll();
        return;
    }
    std::exception_ptr failed;
    {
        std::jthread linking;
        try {
            linking = std::jthread([&] {
                try {
                    linkAll();
                } catch (...) {
                    failed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            linkAll(); // no thread to be had
        }
        recalcAll();
    }
    if (failed)
        std::rethrow_exception(failed);
}

void Workbook::compileNames()
{
    for (auto& dn : names_) {
        try {
            dn->code = CompileFormula(dn->definition, *this, 1, 1);
        } catch (const Error&) {
            dn->code.reset();
        }
    }
}

bool Workbook::compileText(FormulaCell& f)
{
    f.codeRow = f.row;
    f.codeCol = f.col;
    try {
        f.code = compile(f.text(), f.sheet, f.row, f.col);
        return true;
    } catch (const Error&) {
        // a text made invalid: keep it, evaluate to #NAME?
        f.code = compile(QStringLiteral("#NAME?"), f.sheet, f.row, f.col);
        return false;
    }
}

std::vector<FormulaCell*> Workbook::recompileAll()
{
    std::vector<FormulaCell*> unsettled;
    codeCache_.clear();
    compileNames();
    for (const auto& s : sheets_)
        for (auto& cells : s->rows_)
            for (Cell& cell : cells)
                if (cell.formula) {
                    FormulaCell& f = *cell.formula;
                    if ((!f.code && !compileText(f)) || f.code->isPositional)
                        unsettled.push_back(&f);
                }
    return unsettled;
}

void Workbook::evaluate(FormulaCell* f, Cell* cell)
{
    if (fullPass_) {
        Meet(*f, passStamp_);
        f->calculated = true;
    }
    f->inProgress = true;
    Value v;
    if (!keptSums_ || !sumFromNumbers(*f, v)) {
        dropSums(f);
        const NumberCode* numbers = NumberCodeOf(*f->code);
        double d = 0;
        if (numbers && RunNumberCode(*numbers, *this, *f, d)) {
            v = Value::number(d);
        } else {
            Evaluator ev(*this, *f);
            v = ev.run(*f->code);
        }
    }
    f->inProgress = false;
    store(f, cell, std::move(v));
}

void Workbook::copyReference(FormulaCell* f, Cell* cell, const Cell* source)
{
    Meet(*f, passStamp_);
    f->calculated = true;
    store(f, cell, Evaluator::ForCell(source ? source->value : Value()));
}

void Workbook::store(FormulaCell* f, Cell* cell, Value&& v)
{
    f->dirty = false;
    ++evaluations_;
    if (!cell)
        cell = f->sheet->findCell(f->row, f->col);
    if (cell)
        cell->value = std::move(v);
    // a pass in cell order gathers what changed itself, sheet by sheet
    if (tellsViews() && !referencesSettled_)
        noteChanged(f->sheet, Range::cell(f->row, f->col));
}

void Workbook::noteChanged(Sheet* sheet, const Range& range)
{
    for (auto& [s, box] : changedValues_)
        if (s == sheet) {
            if (!box.contains(range))
                box = box.united(range);
            return;
        }
    changedValues_.emplace_back(sheet, range);
}

// A SUM of one long range, from its numbers kept since the last pass with the changed cells
// patched in (taken first when none are kept). The numbers are added in the order the SUM
// reads the range, so the result is the same to the last bit. False: evaluate it.
void Workbook::dropSums(FormulaCell* f)
{
    if (f->keepsSums) {
        sums_.erase(f);
        f->keepsSums = false;
    }
}

bool Workbook::sumFromNumbers(FormulaCell& f, Value& out)
{
    Sheet* s = nullptr;
    Range r;
    if (!LongSumRange(f, s, r))
        return false;
    const size_t cols = size_t(r.colCount());
    const auto number = [&](const Cell* c) {
        if (!c)
            return 0.0;
        const Value& v = c->formula ? valueForEvaluation(s, *c) : c->value;
        return v.isNumber() ? v.asNumber() : v.isError() ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    };
    const auto put = [&](RangeNumbers& k, int row, int col, double d) {
        const size_t i = size_t(row - r.row1) * cols + size_t(col - r.col1);
        if (i >= k.numbers.size())
            k.numbers.resize(i + 1, 0.0);
        k.errors += int(std::isnan(d)) - int(std::isnan(k.numbers[i]));
        k.numbers[i] = d;
    };
    const auto [kept, made] = sums_.try_emplace(&f);
    RangeNumbers& sums = kept->second;
    if (made || !f.keepsSums) {
        sums = RangeNumbers{};
        f.keepsSums = true;
        const int last = std::min(r.row2, int(s->rows_.size()));
        sums.numbers.reserve(size_t(std::max(0, last - r.row1 + 1)) * cols);
        s->visitCells(r, [&](int row, const Cell& c) { put(sums, row, c.col, number(&c)); });
    } else {
        for (const auto& [row, col] : sums.changed)
            put(sums, row, col, number(s->cellAt(row, col)));
    }
    sums.changed.clear();
    if (sums.errors > 0)
        return false;
    double sum = 0;
    for (const double d : sums.numbers)
        sum += d;
    out = std::isfinite(sum) ? Value::number(sum) : Value::error(CellError::Num);
    return true;
}

const Value& Workbook::valueForEvaluation(Sheet*, const Cell& cell)
{
    FormulaCell* f = cell.formula.get();
    if (passActive_ && Due(*f, fullPass_, passStamp_) && !f->inProgress && evalDepth_ < 200) {
        ++evalDepth_;
        evaluate(f);
        --evalDepth_;
    }
    return cell.value;
}

void Workbook::evaluateNow(FormulaCell* f)
{
    evaluate(f);
    notifyValues();
}

// The formulas referring to a cell, marked dirty and added to `list` (those not dirty yet).
void Workbook::addDependents(std::uint32_t sheetUid, int row, int col, std::vector<FormulaCell*>& list)
{
    const auto mark = [&](FormulaCell* d) {
        if (!d->dirty) {
            d->dirty = true;
            list.push_back(d);
        }
    };
    cellDeps_.forEach(Key(sheetUid, row, col), mark);
    rangeDeps_.forEachContaining(sheetUid, row, col, [&](FormulaCell* d) {
        if (const auto kept = d->keepsSums ? sums_.find(d) : sums_.end(); kept != sums_.end()) {
            // many changes: reading the range again costs less
            if (kept->second.changed.size() * 8 > kept->second.numbers.size())
                dropSums(d);
            else
                kept->second.changed.emplace_back(row, col);
        }
        mark(d);
    });
}

// Everything that depends on the formulas of `list`, added to it and marked dirty.
void Workbook::markDependents(std::vector<FormulaCell*>& list)
{
    // the formulas asked for ahead, and the slots of their cells once they are at hand
    constexpr size_t kAhead = 8, kSlotsAhead = 4;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i + kAhead < list.size())
            Prefetch(list[i + kAhead]);
        if (i + kSlotsAhead < list.size()) {
            const FormulaCell& next = *list[i + kSlotsAhead];
            cellDeps_.prefetchRow(next.sheet->uid_, next.row, next.col, next.col);
        }
        const FormulaCell* f = list[i];
        addDependents(f->sheet->uid_, f->row, f->col, list);
    }
}

void Workbook::runInCellOrder()
{
    ++passStamp_;
    circular_ = {};
    passActive_ = fullPass_ = referencesSettled_ = true;
    // every formula is stored: what changed is each sheet's box of formulas, not each cell told apart
    for (const auto& s : sheets_) {
        int row1 = MaxRows + 1, col1 = MaxCols + 1, row2 = 0, col2 = 0;
        for (auto& cells : s->rows_)
            for (Cell& cell : cells)
                if (FormulaCell* f = cell.formula.get()) {
                    row1 = std::min(row1, f->row);
                    row2 = std::max(row2, f->row);
                    col1 = std::min(col1, f->col);
                    col2 = std::max(col2, f->col);
                    if (Due(*f, true, passStamp_))
                        evaluate(f, &cell);
                }
        if (tellsViews() && row2 > 0)
            noteChanged(s.get(), Range{row1, col1, row2, col2});
    }
    passActive_ = fullPass_ = referencesSettled_ = false;
    notifyValues();
}

void Workbook::runPass(std::vector<FormulaCell*>& list, bool all)
{
    if (all) {
        if (cellOrder_ && !iteration_) {
            runInCellOrder();
            return;
        }
        if (!hasFormulas())
            return;
    } else {
        for (FormulaCell* v : volatiles_)
            if (!v->dirty) {
                v->dirty = true;
                list.push_back(v);
            }
        markDependents(list);
        if (list.empty())
            return;
    }
    ++passStamp_;
    circular_ = {};
    // order: precedents first (depth-first walk over precedents that are dirty); a full pass
    // calculates as it walks and needs it only to iterate
    const bool keepOrder = !all || iteration_;
    std::vector<FormulaCell*> order;
    // in an incremental pass, the cell each plain reference of `order` reads, at its place
    std::vector<std::optional<const Cell*>> sources;
    if (keepOrder)
        order.reserve(list.size());
    if (!all)
        sources.reserve(list.size());
    bool inCellOrder = all; // each formula ordered at its own cell's turn, none as a precedent

    struct Frame {
        FormulaCell* f;
        Cell* cell;                        // nullptr: looked up when calculated
        std::optional<const Cell*> source; // the cell a plain reference reads
        size_t begin, end, next;
    };
    std::vector<Frame> stack;
    std::vector<FormulaCell*> precs;
    bool circular = false;
    auto state = [&](const FormulaCell* f) { return f->visit == passStamp_ ? f->walk : std::uint8_t(0); };
    // A full pass calculates each formula as soon as it is ordered, while it is still in the
    // cache: those it refers to are done by then. Every formula is ordered, so the walk goes
    // the same way whether or not one is calculated yet; one ordered already is passed over.
    const auto toOrder = [&](const FormulaCell* f) { return (all || f->dirty) && state(f) != 2; };
    // the cell read by the last reference to one cell collected (nullptr: none there)
    std::optional<const Cell*> cellRead;
    auto collect = [&](FormulaCell* f) {
        forEachPrecedent(*f, [&](Sheet* s, const Range& r) {
            if (r.row1 == r.row2 && r.col1 == r.col2) {
                const Cell* c = s->cellAt(r.row1, r.col1);
                cellRead = c;
                if (c && c->formula && toOrder(c->formula.get()))
                    precs.push_back(c->formula.get());
                return;
            }
            // a large range: look among the few formulas to calculate rather than at every cell
            if (!all && double(r.rowCount()) * r.colCount() > double(list.size())) {
                for (FormulaCell* d : list)
                    if (toOrder(d) && d->sheet == s && r.contains(d->row, d->col))
                        precs.push_back(d);
                return;
            }
            s->visitCells(r, [&](int, const Cell& c) {
                if (c.formula && toOrder(c.formula.get()))
                    precs.push_back(c.formula.get());
            });
        });
    };
    // `source`: the one cell a plain reference reads; its value is taken as it is once settled
    // (a formula there calculated, not left out by a circular reference)
    const auto calculate = [&](FormulaCell* f, Cell* cell, std::optional<const Cell*> source) {
        const auto settled = [&](const Cell* c) {
            return !c || !c->formula || !Due(*c->formula, fullPass_, passStamp_);
        };
        if (source && settled(*source))
            copyReference(f, cell, *source);
        else
            evaluate(f, cell);
    };
    const auto ordered = [&](FormulaCell* f, Cell* cell, std::optional<const Cell*> source) {
        f->walk = 2;
        if (keepOrder)
            order.push_back(f);
        if (!all)
            sources.push_back(source);
        inCellOrder = inCellOrder && cell;
        if (all && Due(*f, true, passStamp_))
            calculate(f, cell, source);
    };
    // a formula with no formula to calculate first is ordered at once, without a frame
    auto enter = [&](FormulaCell* f, Cell* cell) {
        Meet(*f, passStamp_);
        const size_t b = precs.size();
        cellRead.reset();
        collect(f);
        const std::optional<const Cell*> source = IsPlainReference(*f->code) ? cellRead : std::nullopt;
        if (precs.size() == b) {
            ordered(f, cell, source);
        } else {
            f->walk = 1;
            stack.push_back({f, cell, source, b, precs.size(), b});
        }
    };
    const auto walkFrom = [&](FormulaCell* root, Cell* cell) {
        if (state(root) == 0)
            enter(root, cell);
        while (!stack.empty()) {
            Frame& fr = stack.back();
            if (fr.next < fr.end) {
                FormulaCell* p = precs[fr.next++];
                const std::uint8_t st = state(p);
                if (st == 1) {
                    circular = true;
                    circular_ = {p->sheet->index(), p->row, p->col};
                } else if (st == 0) {
                    enter(p, nullptr);
                }
                continue;
            }
            ordered(fr.f, fr.cell, fr.source);
            precs.resize(fr.begin);
            stack.pop_back();
        }
    };
    passActive_ = fullPass_ = all;
    // a full pass starts from every formula in sheet, row and column order, as their cells come
    if (all) {
        for (const auto& s : sheets_)
            for (auto& cells : s->rows_)
                for (Cell& cell : cells)
                    if (cell.formula)
                        walkFrom(cell.formula.get(), &cell);
    } else {
        // the formulas a few places on, and the codes of those nearer, are asked for ahead
        constexpr size_t kRootsAhead = 8, kCodesAhead = 4;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i + kRootsAhead < list.size())
                Prefetch(list[i + kRootsAhead]);
            if (i + kCodesAhead < list.size())
                Prefetch(list[i + kCodesAhead]->code.get());
            walkFrom(list[i], nullptr);
        }
    }
    fullPass_ = false;
    if (all)
        cellOrder_ = inCellOrder && !circular && !iteration_;
    if (!all) {
        passActive_ = true;
        keptSums_ = !circular;
        // the formulas a few places on, and further on the start of their rows and their own
        // cells (where the value is stored), are asked for ahead; so are the cells their plain
        // references read, and nearer the formulas there
        constexpr size_t kCellsAhead = 4, kFormulasAhead = 8;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + kFormulasAhead < order.size()) {
                Prefetch(order[i + kFormulasAhead]);
                if (const auto& source = sources[i + kFormulasAhead]; source && *source)
                    Prefetch(*source);
            }
            if (i + kCellsAhead < order.size()) {
                if (const auto& source = sources[i + kCellsAhead]; source && *source && (*source)->formula)
                    Prefetch((*source)->formula.get());
                const FormulaCell& next = *order[i + kCellsAhead];
                if (size_t(next.row - 1) < next.sheet->rows_.size()) {
                    const auto& cells = next.sheet->rows_[size_t(next.row - 1)];
                    Prefetch(cells.data());
                    if (const size_t at = size_t(next.col - 1); at < cells.size())
                        Prefetch(&cells[at]);
                }
            }
            if (order[i]->dirty)
                calculate(order[i], nullptr, sources[i]);
        }
        keptSums_ = false;
    }
    if (circular && iteration_) {
        for (int it = 1; it < maxIterations_; ++it) {
            double change = 0;
            for (FormulaCell* f : order) {
                const Cell* cell = f->sheet->cellAt(f->row, f->col);
                const double before = cell ? cell->value.asNumber() : 0;
                evaluate(f);
                const double after = cell ? cell->value.asNumber() : 0;
                change = std::max(change, std::fabs(after - before));
            }
            if (change < maxChange_)
                break;
        }
    }
    passActive_ = false;
    notifyValues();
}

void Workbook::cellChanged(Sheet* sheet, int row, int col)
{
    const std::pair<int, int> cell{row, col};
    cellChanged(sheet, {&cell, 1});
}

void Workbook::cellChanged(Sheet* sheet, std::span<const std::pair<int, int>> cells)
{
    if (bulk_ || cells.empty())
        return;
    std::vector<FormulaCell*> list;
    for (const auto& [row, col] : cells) {
        const Cell* cell = sheet->cellAt(row, col);
        FormulaCell* own = cell && cell->formula ? cell->formula.get() : nullptr;
        if (!autoRecalc_) {
            // No formula reads a cell: none ever asks for this change, since a formula linked later
            // is calculated as it is placed, or the whole workbook is left to calculate.
            if (formulasReadCells())
                pendingChanges_.push_back(Key(sheet->uid_, row, col));
            if (own)
                evaluateNow(own);
            continue;
        }
        if (own) {
            own->dirty = true;
            list.push_back(own);
        }
        addDependents(sheet->uid_, row, col, list);
    }
    if (autoRecalc_)
        runPass(list, false);
}

void Workbook::recalc()
{
    if (pendingAll_) {
        recalcAll();
        return;
    }
    std::vector<FormulaCell*> list;
    // no formula reads a cell (a workbook of values): the changed cells have no dependents to seek
    if (formulasReadCells()) {
        std::unordered_set<std::uint64_t> seen;
        for (const std::uint64_t key : pendingChanges_) {
            if (seen.insert(key).second)
                addDependents(std::uint32_t(key >> 32), int((key >> 9) & 0x7FFFFF), int(key & 0x1FF), list);
        }
    }
    pendingChanges_.clear();
    runPass(list, false);
}

void Workbook::recalcAll()
{
    pendingAll_ = false;
    pendingChanges_.clear();
    std::vector<FormulaCell*> none;
    runPass(none, true);
}

bool Workbook::hasFormulas() const
{
    for (const auto& s : sheets_)
        for (const auto& cells : s->rows_)
            for (const Cell& cell : cells)
                if (cell.formula)
                    return true;
    return false;
}

void Workbook::beginBulkWrite()
{
    ++bulk_;
}

void Workbook::endBulkWrite()
{
    if (bulk_ == 0 || --bulk_ > 0)
        return;
    rebuildDependencies();
    if (autoRecalc_)
        recalcAll();
    else
        pendingAll_ = true;
}

void Workbook::setAutoRecalc(bool on)
{
    autoRecalc_ = on;
    if (on)
        recalc();
}

void Workbook::setIteration(bool on, int maxIterations, double maxChange)
{
    iteration_ = on;
    maxIterations_ = std::clamp(maxIterations, 1, MaxIterations);
    maxChange_ = std::isfinite(maxChange) ? std::max(0.0, maxChange) : 0.0;
}

void Workbook::structureChanged(const std::vector<FormulaCell*>* reshaped)
{
    if (!reshaped)
        for (const auto& s : sheets_)
            for (auto& cells : s->rows_)
                for (Cell& cell : cells)
                    if (cell.formula)
                        cell.formula->code.reset();
    std::vector<FormulaCell*> seeds = recompileAll();
    rebuildDependencies();
    if (reshaped)
        seeds.insert(seeds.begin(), reshaped->begin(), reshaped->end());
    calculateEdited(reshaped ? &seeds : nullptr);
}

void Workbook::structureShifted(const std::vector<FormulaCell*>& relinked, std::vector<FormulaCell*> seeds)
{
    forgetOrder();
    compileNames();
    for (FormulaCell* f : relinked) {
        if (!f->code && !compileText(*f))
            seeds.push_back(f);
        dropSums(f);
        linkFormula(f);
    }
    calculateEdited(&seeds);
}

void Workbook::calculateEdited(const std::vector<FormulaCell*>* seeds)
{
    if (!autoRecalc_) {
        pendingAll_ = true;
        return;
    }
    if (!seeds || pendingAll_ || !pendingChanges_.empty() || iteration_) {
        recalcAll();
        return;
    }
    std::vector<FormulaCell*> list;
    const auto seed = [&](FormulaCell* f) {
        if (!f->dirty) {
            f->dirty = true;
            list.push_back(f);
        }
    };
    for (FormulaCell* f : *seeds)
        seed(f);
    for (FormulaCell* f : nameUsers_)
        seed(f);
    runPass(list, false);
}

void Workbook::notifyValues()
{
    if (changedValues_.empty())
        return;
    std::vector<std::pair<Sheet*, Range>> boxes;
    boxes.swap(changedValues_);
    for (const auto& [s, r] : boxes)
        emitCells(s, r);
}

} // namespace sheet
