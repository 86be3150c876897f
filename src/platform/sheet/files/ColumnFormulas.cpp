#include "platform/sheet/files/ColumnFormulas.h"

#include "platform/sheet/files/FileAccess.h"
#include "platform/sheet/Formula.h"

#include <charconv>

namespace sheet {

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

void ColumnFormulas::compile(FormulaCell& f, const QString& text)
{
    if (auto code = find(f.row, f.col, text)) {
        f.code = std::move(code);
        return;
    }
    VtsAccess::Compile(f, text);
    keep(f.row, f.col, text, f.code);
}

std::shared_ptr<const CompiledFormula> ColumnFormulas::find(int row, int col, QStringView text) const
{
    if (col < 1 || size_t(col) > columns_.size())
        return nullptr;
    const Kept& k = columns_[size_t(col - 1)];
    if (!k.code)
        return nullptr;
    // the kept text and this one alike but for the relative rows, each moved by `moved`
    const qint64 moved = qint64(row) - k.row;
    const QStringView kept(k.text);
    qsizetype from = 0, at = 0; // in the kept text, in this one
    char digits[16];
    for (const RowDigits& d : k.rows) {
        const qsizetype same = d.at - from;
        if (at + same > text.size() || kept.sliced(from, same) != text.sliced(at, same))
            return nullptr;
        at += same;
        const qint64 to = d.row + moved;
        if (to < 1 || to > MaxRows)
            return nullptr;
        const char* end = std::to_chars(digits, digits + sizeof digits, to).ptr;
        for (const char* c = digits; c != end; ++c, ++at)
            if (at >= text.size() || text[at] != QLatin1Char(*c))
                return nullptr;
        from = d.at + d.size;
    }
    if (kept.size() - from != text.size() - at || kept.sliced(from) != text.sliced(at))
        return nullptr;
    return k.code;
}

void ColumnFormulas::keep(int row, int col, const QString& text, const std::shared_ptr<const CompiledFormula>& code)
{
    if (col < 1 || col > MaxCols)
        return;
    if (columns_.size() < size_t(col))
        columns_.resize(size_t(col));
    Kept& k = columns_[size_t(col - 1)];
    k.code.reset();
    k.rows.clear();
    std::vector<PlacedRef> refs;
    try {
        refs = PlaceReferences(text, wb_);
    } catch (const Error&) {
        return;
    }
    for (const PlacedRef& p : refs) {
        // the reference's text after its sheet: letters, '$', ':' and the digits of its rows
        const QStringView ref = QStringView(text).sliced(p.start, p.length);
        if (!ref.startsWith(p.ref.prefix))
            return;
        int runs = 0;
        for (qsizetype i = p.ref.prefix.size(); i < ref.size();) {
            if (!IsDigit(ref[i])) {
                ++i;
                continue;
            }
            const qsizetype start = i;
            while (i < ref.size() && IsDigit(ref[i]))
                ++i;
            ++runs;
            if (start > 0 && ref[start - 1] == QLatin1Char('$'))
                continue;
            const QStringView number = ref.sliced(start, i - start);
            bool ok = false;
            const int value = number.toInt(&ok);
            // digits as a number is written, or the text is compiled each time
            if (!ok || number[0] == QLatin1Char('0'))
                return;
            k.rows.push_back({p.start + start, i - start, value});
        }
        const int expected = p.ref.kind == RefInfo::Kind::Cell ? 1 : p.ref.kind == RefInfo::Kind::Cols ? 0 : 2;
        if (runs != expected)
            return;
    }
    k.text = text;
    k.row = row;
    k.code = code;
}

} // namespace sheet
