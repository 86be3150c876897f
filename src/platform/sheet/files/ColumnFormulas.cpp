#include "platform/sheet/files/ColumnFormulas.h"

#include "platform/sheet/files/FileAccess.h"
#include "platform/sheet/Formula.h"

#include <algorithm>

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
    const char16_t* const kept = reinterpret_cast<const char16_t*>(k.text.utf16());
    const char16_t* const t = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype from = 0, at = 0; // in the kept text, in this one
    for (const RowDigits& d : k.rows) {
        const qsizetype same = d.at - from;
        if (at + same > size || !std::equal(kept + from, kept + d.at, t + at))
            return nullptr;
        at += same;
        qint64 to = d.row + moved;
        if (to < 1 || to > MaxRows)
            return nullptr;
        char16_t digits[8]; // from the last
        int count = 0;
        for (; to > 0; to /= 10)
            digits[count++] = char16_t(u'0' + to % 10);
        if (at + count > size)
            return nullptr;
        while (count > 0)
            if (t[at++] != digits[--count])
                return nullptr;
        from = d.at + d.size;
    }
    if (k.text.size() - from != size - at || !std::equal(kept + from, kept + k.text.size(), t + at))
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
