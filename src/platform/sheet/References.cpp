/*
 * Converts between A1-notation text and numeric rows, columns and ranges, both ways. ParseRange
 * splits the text at the first colon and has ParsePart read each side; which of row and column
 * both sides carry then decides between cells, whole columns and whole rows. RangeText goes back
 * to text through CellName and ColumnName. Text that cannot be read gives 0 or nullopt, not an
 * exception.
 */
#include "platform/sheet/References.h"

namespace sheet {

QString ColumnName(int col)
{
    if (col < 1 || col > MaxCols)
        return {};
    QString name;
    while (col > 0) {
        // Letters count 1 to 26 with no zero, hence the - 1 here and in the division: 28 gives
        // 'B', then 1 gives 'A', so "AB".
        const int rem = (col - 1) % 26;
        name.prepend(QChar('A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

int ColumnNumber(QStringView letters)
{
    // Three letters reach at most 18278, so the sum below cannot overflow before it is checked
    // against MaxCols.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int col = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < 'A' || c > 'Z')
            return 0;
        col = col * 26 + (c - 'A' + 1);
    }
    return col <= MaxCols ? col : 0;
}

QString CellName(int row, int col, bool absRow, bool absCol)
{
    QString s;
    if (absCol)
        s += QLatin1Char('$');
    s += ColumnName(col);
    if (absRow)
        s += QLatin1Char('$');
    s += QString::number(row);
    return s;
}

QString RangeText(const Range& r)
{
    if (r.row1 == r.row2 && r.col1 == r.col2)
        return CellName(r.row1, r.col1);
    // The whole sheet passes both tests, so neither short form takes it.
    if (r.isWholeCols() && !r.isWholeRows())
        return ColumnName(r.col1) + QLatin1Char(':') + ColumnName(r.col2);
    if (r.isWholeRows() && !r.isWholeCols())
        return QString::number(r.row1) + QLatin1Char(':') + QString::number(r.row2);
    return CellName(r.row1, r.col1) + QLatin1Char(':') + CellName(r.row2, r.col2);
}

namespace {

// One part of a reference: "$B$3", "B", "3" (kind tells which were present).
struct Part {
    int row = 0;
    int col = 0;
};

std::optional<Part> ParsePart(QStringView s)
{
    Part p;
    qsizetype i = 0;
    if (i < s.size() && s[i] == QLatin1Char('$'))
        ++i;
    const qsizetype letters = i;
    while (i < s.size() && s[i].isLetter())
        ++i;
    if (i > letters) {
        p.col = ColumnNumber(s.mid(letters, i - letters));
        if (p.col == 0)
            return std::nullopt;
    } else if (i > 0 && i == s.size()) {
        // A "$" without letters may belong to the row, as in "$3", but alone it names nothing.
        return std::nullopt;
    }
    if (i < s.size() && s[i] == QLatin1Char('$'))
        ++i;
    const qsizetype digits = i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    // Leftover characters fail here, including a second colon: "A1:B2:C3" leaves "B2:C3" as the
    // second part.
    if (i != s.size())
        return std::nullopt;
    if (i > digits) {
        bool ok = false;
        p.row = s.mid(digits, i - digits).toInt(&ok);
        if (!ok || p.row < 1 || p.row > MaxRows)
            return std::nullopt;
    }
    if (p.row == 0 && p.col == 0)
        return std::nullopt;
    return p;
}

} // namespace

std::optional<Range> ParseRange(QStringView text)
{
    text = text.trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const auto a = ParsePart(colon < 0 ? text : text.left(colon));
    if (!a)
        return std::nullopt;
    if (colon < 0) {
        if (a->row == 0 || a->col == 0)
            return std::nullopt;
        return Range::cell(a->row, a->col);
    }
    const auto b = ParsePart(text.mid(colon + 1));
    if (!b)
        return std::nullopt;
    Range r;
    if (a->row && a->col && b->row && b->col)
        r = {a->row, a->col, b->row, b->col};
    else if (!a->row && !b->row)
        r = Range::cols(a->col, b->col);
    else if (!a->col && !b->col)
        r = Range::rows(a->row, b->row);
    else
        return std::nullopt;
    // Corners may come in any order: "C5:B3" becomes B3:C5.
    return r.normalized();
}

} // namespace sheet
