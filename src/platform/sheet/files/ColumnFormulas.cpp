#include "platform/sheet/files/ColumnFormulas.h"

#include "platform/sheet/files/FileAccess.h"
#include "platform/sheet/Formula.h"

namespace sheet {

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

void ColumnFormulas::compile(FormulaCell& f)
{
    const std::string_view written = f.writtenUtf8();
    if (auto code = find(f.row, f.col, written)) {
        f.code = std::move(code);
        return;
    }
    const QString text = QString::fromUtf8(written.data(), qsizetype(written.size()));
    VtsAccess::Compile(f, text);
    keep(f.row, f.col, text, written, f.code);
}

std::shared_ptr<const CompiledFormula> ColumnFormulas::find(int row, int col, std::string_view text) const
{
    if (col < 1 || size_t(col) > columns_.size())
        return nullptr;
    const Kept& k = columns_[size_t(col - 1)];
    if (!k.code)
        return nullptr;
    // the kept text and this one alike but for the relative rows, each moved by `moved`; the bytes
    // between are a few each, compared in place
    const qint64 moved = qint64(row) - k.row;
    const auto same = [&](size_t at, size_t from, size_t size) {
        if (at + size > text.size())
            return false;
        for (size_t i = 0; i < size; ++i)
            if (text[at + i] != k.text[from + i])
                return false;
        return true;
    };
    size_t from = 0, at = 0; // in the kept text, in this one
    for (const RowDigits& d : k.rows) {
        if (!same(at, from, d.at - from))
            return nullptr;
        at += d.at - from;
        // the row written here: digits as a number is written, the kept one's moved
        const size_t first = at;
        qint64 written = 0;
        for (; at < text.size() && at - first < 8 && text[at] >= '0' && text[at] <= '9'; ++at)
            written = written * 10 + (text[at] - '0');
        if (at == first || text[first] == '0' || written > MaxRows || written != d.row + moved)
            return nullptr;
        from = d.at + d.size;
    }
    if (text.size() - at != k.text.size() - from || !same(at, from, k.text.size() - from))
        return nullptr;
    return k.code;
}

void ColumnFormulas::keep(int row, int col, const QString& text, std::string_view utf8,
                          const std::shared_ptr<const CompiledFormula>& code)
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
    // where a place in the text stands in its UTF-8 bytes
    const bool ascii = size_t(text.size()) == utf8.size();
    const auto byteAt = [&](qsizetype at) {
        return ascii ? size_t(at) : size_t(QStringView(text).first(at).toUtf8().size());
    };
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
            k.rows.push_back({byteAt(p.start + start), size_t(i - start), value});
        }
        const int expected = p.ref.kind == RefInfo::Kind::Cell ? 1 : p.ref.kind == RefInfo::Kind::Cols ? 0 : 2;
        if (runs != expected)
            return;
    }
    k.text = utf8;
    k.row = row;
    k.code = code;
}

} // namespace sheet
