#include "platform/sheet/Spans.h"

#include "platform/sheet/Evaluator.h"
#include "platform/sheet/Functions.h"

namespace sheet {

namespace {

// The defined name a Name node of `code` calls, as the evaluator finds it.
const DefinedName* NameOf(const Workbook& wb, const CompiledFormula& code, const Node& n, Sheet* host)
{
    if (n.number == 1)
        return nullptr; // unknown sheet prefix
    Sheet* scope = size_t(n.index) < code.nameScopes.size() ? code.nameScopes[size_t(n.index)] : nullptr;
    const DefinedName* dn = wb.findName(code.strings[size_t(n.index)], scope ? scope : host);
    return dn && (!scope || dn->scope == scope) && dn->code ? dn : nullptr;
}

// The cells an argument giving a reference may read, at most: a reference, a name of one, the
// range between two, an intersection, INDEX within its first argument; false for others. `depth`:
// inside names, whose references count from the formula's own cell, as the evaluator reads them.
bool Bounds(const Workbook& wb, const CompiledFormula& code, int node, const FormulaCell& f, Sheet* host, int depth,
            Area& out)
{
    static const int indexId = FindFunction(u"INDEX");
    const Node& n = code.nodes[size_t(node)];
    const auto kid = [&](int k) { return code.kids[n.index + k]; };
    switch (n.op) {
    case Op::Ref: {
        const CompiledRef& ref = code.refs[size_t(n.index)];
        out.sheet = ref.sheet ? ref.sheet : host;
        return ref.resolve(depth == 0 ? f.codeRow : f.row, depth == 0 ? f.codeCol : f.col, out.range);
    }
    case Op::Name: {
        const DefinedName* dn = depth <= 8 ? NameOf(wb, code, n, host) : nullptr;
        return dn && Bounds(wb, *dn->code, dn->code->root, f, dn->scope ? dn->scope : host, depth + 1, out);
    }
    case Op::RangeOp: {
        Area b;
        if (!Bounds(wb, code, kid(0), f, host, depth, out) || !Bounds(wb, code, kid(1), f, host, depth, b) ||
            out.sheet != b.sheet)
            return false;
        out.range = out.range.united(b.range);
        return true;
    }
    case Op::Intersect: // within either
        return Bounds(wb, code, kid(0), f, host, depth, out) || Bounds(wb, code, kid(1), f, host, depth, out);
    case Op::Func: return n.func == indexId && n.argc > 0 && Bounds(wb, code, kid(0), f, host, depth, out);
    default: return false;
    }
}

// The spans of `code` and of the names it calls; false when one is not found or a name is volatile.
bool Walk(const Workbook& wb, const CompiledFormula& code, const FormulaCell& f, Sheet* host, int depth,
          const std::function<void(Sheet*, const Range&)>& fn)
{
    static const int sumIfId = FindFunction(u"SUMIF");
    bool found = true;
    for (qsizetype i = 0; i < code.nodes.size(); ++i) {
        const Node& n = code.nodes[i];
        Area area;
        if (n.op == Op::RangeOp) {
            if (Bounds(wb, code, int(i), f, host, depth, area))
                fn(area.sheet, area.range);
            else
                found = false;
        } else if (n.op == Op::Func && n.func == sumIfId && n.argc == 3) {
            Area criteria;
            if (!Bounds(wb, code, code.kids[n.index], f, host, depth, criteria) ||
                !Bounds(wb, code, code.kids[n.index + 2], f, host, depth, area)) {
                found = false;
                continue;
            }
            // from whichever cell of its bounds the sum range starts
            const Range& w = area.range;
            const Range sum = SumIfRange(criteria.range, w)
                                  .united(SumIfRange(criteria.range, Range::cell(w.row2, w.col2)))
                                  .intersected(Range::wholeSheet());
            if (sum.isValid())
                fn(area.sheet, sum);
        } else if (n.op == Op::Name && depth < 8) {
            const DefinedName* dn = NameOf(wb, code, n, host);
            if (dn && dn->code->isVolatile)
                found = false;
            if (dn && MayReadSpans(*dn->code))
                found = Walk(wb, *dn->code, f, dn->scope ? dn->scope : host, depth + 1, fn) && found;
        }
    }
    return found;
}

} // namespace

bool ForEachSpan(const Workbook& wb, const FormulaCell& f, const std::function<void(Sheet*, const Range&)>& fn)
{
    return Walk(wb, *f.code, f, f.sheet, 0, fn);
}

} // namespace sheet
