/*
 * Turns typed text into a cell value by trying one reading after another and taking the first that
 * fits: booleans, error values, numbers, times, dates, then a date followed by a time. The parsers
 * return nothing when the text does not have their form, which lets the next one try, and text
 * that none accepts is kept as it was typed. The order matters where forms overlap, since a number
 * with separators may look like a date. Dates and times become day serials and day fractions, so
 * the two can be added. The functions at the end convert single characters to and from Windows
 * Latin codes.
 */
#include "platform/sheet/Entry.h"

#include <QRegularExpression>

#include <cmath>

namespace sheet {

namespace {

// The parsed value with the two facts about its spelling that choose a number format: how many
// digits followed the decimal separator, and whether a thousands separator was used.
struct NumberParse {
    double value = 0;
    int decimals = 0;
    bool thousands = false;
};

std::optional<NumberParse> ParsePlainNumber(QStringView s, const FormatSettings& st)
{
    NumberParse out;
    QString ascii;
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ascii += s[i++];
    // Counts the digits since the last group separator, or since the start when there was none; it
    // is what the grouping checks look at.
    int digitsInGroup = 0;
    bool anyDigit = false, seenPoint = false, groupStarted = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c.isDigit()) {
            ascii += QChar(u'0' + c.digitValue());
            anyDigit = true;
            ++digitsInGroup;
            if (seenPoint)
                ++out.decimals;
        } else if (c == st.decimalSeparator && !seenPoint) {
            if (groupStarted && digitsInGroup != 3)
                return std::nullopt;
            seenPoint = true;
            ascii += QLatin1Char('.');
        } else if (!seenPoint && anyDigit &&
                   (c == st.thousandsSeparator || (st.thousandsSeparator.isSpace() && c.isSpace()))) {
            // The first group holds one to three digits and each later one exactly three: with a
            // comma as separator, 1,234,567 passes while 1234,567 and 1,,234 are refused.
            if ((groupStarted && digitsInGroup != 3) || (!groupStarted && digitsInGroup > 3))
                return std::nullopt;
            groupStarted = true;
            out.thousands = true;
            digitsInGroup = 0;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && anyDigit) {
            ascii += QLatin1Char('e');
            ++i;
            if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
                ascii += s[i++];
            const qsizetype start = i;
            for (; i < n && s[i].isDigit(); ++i)
                ascii += s[i];
            // An exponent needs at least one digit and must end the text, so 1e and 1e5x are both
            // refused.
            if (i == start || i != n)
                return std::nullopt;
            break;
        } else {
            return std::nullopt;
        }
    }
    // The last group of a number without a decimal separator has not been checked yet: 1,23 fails
    // here. With a separator, the check was made when it was met.
    if (!anyDigit || (groupStarted && !seenPoint && digitsInGroup != 3))
        return std::nullopt;
    bool ok = false;
    out.value = ascii.toDouble(&ok);
    if (!ok || !std::isfinite(out.value))
        return std::nullopt;
    return out;
}

// Years of one or two digits fall in 1930 to 2029: 29 gives 2029 and 30 gives 1930. Longer years
// are taken as they are, and ParseDate refuses those before 1900.
int ExpandYear(int year, int digits)
{
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

// Gives the time as a fraction of a day, below 1: 10:30 is 37800 seconds of 86400, or 0.4375. The
// format is written only on success.
std::optional<double> ParseTime(QStringView s, QString* format)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d+))?)?\\s*([AaPp][Mm]?)?$"));
    const auto m = re.match(s.toString());
    if (!m.hasMatch())
        return std::nullopt;
    int h = m.capturedView(1).toInt();
    const int mi = m.capturedView(2).toInt();
    const int se = m.hasCaptured(3) ? m.capturedView(3).toInt() : 0;
    const double frac = m.hasCaptured(4) ? (QStringLiteral("0.") + m.captured(4)).toDouble() : 0.0;
    if (m.hasCaptured(5)) {
        const bool pm = m.capturedView(5).startsWith(QLatin1Char('p'), Qt::CaseInsensitive);
        if (h < 1 || h > 12)
            return std::nullopt;
        // On the 12-hour clock 12 counts as 0 before the afternoon's 12 hours are added: 12:30 am
        // becomes 0:30 and 12:30 pm stays 12:30.
        h = h % 12 + (pm ? 12 : 0);
    }
    if (h > 23 || mi > 59 || se > 59)
        return std::nullopt;
    if (format)
        *format = m.hasCaptured(3) ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
    return (h * 3600 + mi * 60 + se + frac) / 86400.0;
}

// The form with a four-digit year first and hyphens is read the same under every date order; other
// forms follow the settings. The format may be written before the date is refused, so a caller
// must not use it when nothing is returned.
std::optional<double> ParseDate(QStringView s, const FormatSettings& st, QString* format)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    // The back reference asks for the same separator twice, so 1/2-2024 is no date. The last part
    // is optional: 1/2 gets the current year.
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,2})(?:\\2(\\d{1,4}))?$"));
    int y = 0, mo = 0, d = 0;
    if (const auto m = iso.match(s.toString()); m.hasMatch()) {
        y = m.capturedView(1).toInt();
        mo = m.capturedView(2).toInt();
        d = m.capturedView(3).toInt();
        if (format)
            *format = QStringLiteral("yyyy-mm-dd");
    } else if (const auto m2 = dmy.match(s.toString()); m2.hasMatch()) {
        // A separator that is also the decimal one never makes a date: 1.2.2024 is a date only
        // where the decimal separator is not a point.
        if (m2.capturedView(2) == QStringView(&st.decimalSeparator, 1))
            return std::nullopt;
        const QString a = m2.captured(1), b = m2.captured(3), c = m2.captured(4);
        const bool hasYear = m2.hasCaptured(4);
        switch (st.dateOrder) {
        case FormatSettings::DateOrder::DayMonthYear:
            if (a.size() > 2)
                return std::nullopt;
            d = a.toInt();
            mo = b.toInt();
            y = hasYear ? ExpandYear(c.toInt(), int(c.size())) : QDate::currentDate().year();
            if (format)
                *format = hasYear ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("d-mmm");
            break;
        case FormatSettings::DateOrder::MonthDayYear:
            if (a.size() > 2)
                return std::nullopt;
            mo = a.toInt();
            d = b.toInt();
            y = hasYear ? ExpandYear(c.toInt(), int(c.size())) : QDate::currentDate().year();
            if (format)
                *format = hasYear ? QStringLiteral("mm/dd/yyyy") : QStringLiteral("d-mmm");
            break;
        case FormatSettings::DateOrder::YearMonthDay:
            if (!hasYear)
                return std::nullopt;
            y = ExpandYear(a.toInt(), int(a.size()));
            mo = b.toInt();
            d = c.toInt();
            if (format)
                *format = QStringLiteral("yyyy-mm-dd");
            break;
        }
    } else {
        return std::nullopt;
    }
    const QDate date(y, mo, d);
    // Day and month were only checked for their number of digits, so impossible dates such as
    // 31/2/2024 are caught here.
    if (!date.isValid() || y < 1900 || y > 9999)
        return std::nullopt;
    return DateToSerial(date);
}

} // namespace

// Shares ParseEntry's reading, so text used as a number in a formula accepts the same forms as
// typing does. Empty or blank text gives nothing rather than 0.
std::optional<double> ParseNumberText(const QString& text, const FormatSettings& st)
{
    QString dummy;
    const Value v = ParseEntry(text, st, &dummy);
    if (v.isNumber())
        return v.asNumber();
    return std::nullopt;
}

Value ParseEntry(const QString& text, const FormatSettings& st, QString* impliedFormat)
{
    if (impliedFormat)
        impliedFormat->clear();
    const QString s = text.trimmed();
    // Blank text is not an empty cell: its spaces are kept as text.
    if (s.isEmpty())
        return text.isEmpty() ? Value() : Value::text(text);
    if (s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return Value::boolean(true);
    if (s.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return Value::boolean(false);
    if (const auto e = ParseErrorText(s))
        return Value::error(*e);
    // numbers, with a percent sign or in parentheses for negatives
    {
        QStringView body(s);
        bool percent = false, paren = false;
        if (body.endsWith(QLatin1Char('%'))) {
            percent = true;
            body = body.chopped(1).trimmed();
        }
        // The percent sign is taken off first, so (5)% is read as -0.05. The size check leaves an
        // empty pair of parentheses as text.
        if (body.size() > 2 && body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')'))) {
            paren = true;
            body = body.mid(1, body.size() - 2);
        }
        if (const auto n = ParsePlainNumber(body, st)) {
            double v = n->value;
            if (paren)
                v = -v;
            if (percent) {
                v /= 100;
                // The percent format keeps the decimals typed: 12.50% is stored as 0.125 with the
                // format 0.00%.
                if (impliedFormat)
                    *impliedFormat = n->decimals > 0 ? QStringLiteral("0.") + QString(n->decimals, QLatin1Char('0')) +
                                                           QLatin1Char('%')
                                                     : QStringLiteral("0%");
            } else if (n->thousands && impliedFormat) {
                *impliedFormat = n->decimals > 0 ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
            }
            return Value::number(v);
        }
    }
    // time, date, or date and time
    if (const auto t = ParseTime(s, impliedFormat))
        return Value::number(*t);
    if (const auto d = ParseDate(s, st, impliedFormat))
        return Value::number(*d);
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    if (space > 0) {
        QString df, tf;
        const auto d = ParseDate(QStringView(s).left(space), st, &df);
        // The time is everything after the first space, so an am or pm set off by another space
        // still belongs to it.
        const auto t = d ? ParseTime(QStringView(s).mid(space + 1).trimmed(), &tf) : std::nullopt;
        if (d && t) {
            if (impliedFormat)
                *impliedFormat = df + QLatin1Char(' ') + tf;
            return Value::number(*d + *t);
        }
    }
    // A refused date, such as 31/2/2024, may have left its format behind; text must not carry one.
    if (impliedFormat)
        impliedFormat->clear();
    return Value::text(text);
}

namespace {
// Characters 128..159 of the Windows Latin code page; the others are those of Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

// Codes 128 to 159 index the table from 0, so 128 gives its first entry; other codes are their own
// character.
QChar Cp1252Char(unsigned char code)
{
    return QChar(code >= 128 && code < 160 ? kCp1252High[code - 128] : char16_t(code));
}

// Searches the table only for characters that are not their own code. One from 128 to 159 that is
// absent from the table, such as U+0080, has no code and gives -1.
int Cp1252Code(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128 || (u >= 160 && u < 256))
        return u;
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == u)
            return 128 + k;
    return -1;
}

} // namespace sheet
