#include "platform/sheet/NumberFormat.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace sheet {

FormatSettings::FormatSettings()
    : monthNames{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                 QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                 QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                 QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")},
      dayNames{QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"),
               QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
               QStringLiteral("Saturday")}
{
}

FormatSettings FormatSettings::ForDecimalSeparator(QChar decimal)
{
    FormatSettings s;
    s.decimalSeparator = decimal;
    s.thousandsSeparator = decimal == QLatin1Char(',') ? QChar(0x00A0) : QLatin1Char(',');
    return s;
}

double DateToSerial(const QDate& date)
{
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(date));
}

double DateTimeToSerial(const QDateTime& dt)
{
    const QTime t = dt.time();
    return DateToSerial(dt.date()) + (t.msecsSinceStartOfDay() / 86400000.0);
}

QDate SerialToDate(double serial)
{
    static const QDate epoch(1899, 12, 30);
    return epoch.addDays(qint64(std::clamp(std::floor(serial), -1e9, 1e9)));
}

void SerialToTime(double serial, int& hour, int& minute, int& second, int& msec)
{
    double frac = serial - std::floor(serial);
    qint64 ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000)
        ms = 86399999;
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

namespace {

// Decimal digits of a non-negative number rounded half up at `decimals` places after
// 15 significant digits (what the spreadsheet shows): "123.45".
QString FixedText(double v, int decimals)
{
    if (v == 0 || !std::isfinite(v))
        return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, 14).ptr = '\0';
    // buf: d.dddddddddddddde[+-]xx
    QString mant;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p != '.')
            mant += QLatin1Char(*p);
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // digits of the number as integer part + fraction: value = 0.mant * 10^(exp+1)
    int intLen = exp + 1; // digits before the point
    QString digits = mant;
    if (intLen <= 0) {
        digits = QString(-intLen, QLatin1Char('0')) + digits;
        intLen = 0;
    }
    const int want = intLen + decimals; // digits to keep
    if (want < 0)
        return FixedText(0, decimals);
    if (digits.size() < want + 1)
        digits += QString(want + 1 - digits.size(), QLatin1Char('0'));
    bool carry = digits[want].unicode() >= '5';
    digits.truncate(want);
    for (int i = want - 1; carry && i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            carry = false;
        }
    }
    if (carry) {
        digits.prepend(QLatin1Char('1'));
        ++intLen;
    }
    QString intPart = digits.left(intLen);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    if (decimals <= 0)
        return intPart;
    return intPart + QLatin1Char('.') + digits.mid(intLen);
}

QString LocalizePoint(QString s, const FormatSettings& settings)
{
    if (settings.decimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), settings.decimalSeparator);
    return s;
}

enum class TokKind {
    Literal,
    Digit0,
    DigitHash,
    DigitQ,
    Point,
    Comma,
    Percent,
    Exponent, // text holds "+" or "-"
    Text,
    General,
    Year,
    Month, // resolved from M tokens
    Minute,
    M, // m/mm before resolution
    Day,
    Hour,
    Second,
    ElapsedHour,
    ElapsedMinute,
    ElapsedSecond,
    SecondFraction, // .0 .00 .000 after seconds
    AmPm,           // text holds the pattern "AM/PM" or "A/P" as written
    Slash,          // the bar of a fraction, right after the numerator's placeholders
    Denominator,    // a fixed denominator written in digits ("/16"); text holds it
};

struct Tok {
    TokKind kind;
    QString text;
    int count = 1; // letters in a date code
};

struct Section {
    std::vector<Tok> toks;
    int colorIndex = 0;
    bool hasCondition = false;
    QString condOp;
    double condValue = 0;
    bool isDate = false;
    bool isText = false; // contains @
    bool isGeneral = false;
    bool isFraction = false; // holds a Slash
    bool thousands = false;
    int scaleCommas = 0;
    int percents = 0;
    bool empty = true; // no tokens at all
};

struct ParsedFormat {
    std::vector<Section> sections;
};

int NamedColor(QStringView name)
{
    static const char* const names[] = {"Black", "White", "Red", "Green", "Blue", "Yellow", "Magenta", "Cyan"};
    for (int i = 0; i < 8; ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    if (name.startsWith(QLatin1String("Color"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = name.mid(5).toInt(&ok);
        if (ok && n >= 1 && n <= 56)
            return n;
    }
    return 0;
}

bool IsDigitTok(TokKind k)
{
    return k == TokKind::Digit0 || k == TokKind::DigitHash || k == TokKind::DigitQ;
}

bool IsDateTok(TokKind k)
{
    return k >= TokKind::Year && k <= TokKind::AmPm;
}

Section ParseSection(QStringView s)
{
    Section sec;
    auto lit = [&](const QString& t) {
        if (!sec.toks.empty() && sec.toks.back().kind == TokKind::Literal)
            sec.toks.back().text += t;
        else
            sec.toks.push_back({TokKind::Literal, t});
    };
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        const char16_t u = c.toLower().unicode();
        if (c == QLatin1Char('"')) {
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            lit(s.mid(i + 1, stop - i - 1).toString());
            i = stop + 1;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < n)
                lit(QString(s[i + 1]));
            i += 2;
        } else if (c == QLatin1Char('_')) {
            lit(QStringLiteral(" "));
            i += 2;
        } else if (c == QLatin1Char('*')) {
            i += 2; // fill character: the model has no column width to fill
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = s.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            const QStringView inner = s.mid(i + 1, stop - i - 1);
            i = stop + 1;
            if (inner.isEmpty())
                continue;
            if (const int color = NamedColor(inner)) {
                sec.colorIndex = color;
            } else if (inner[0] == QLatin1Char('<') || inner[0] == QLatin1Char('>') || inner[0] == QLatin1Char('=')) {
                qsizetype k = 0;
                while (k < inner.size() && QStringView(u"<>=").contains(inner[k]))
                    ++k;
                sec.hasCondition = true;
                sec.condOp = inner.left(k).toString();
                sec.condValue = inner.mid(k).trimmed().toDouble();
            } else if (inner[0] == QLatin1Char('$')) {
                const qsizetype dash = inner.indexOf(QLatin1Char('-'));
                lit(inner.mid(1, dash < 0 ? -1 : dash - 1).toString());
            } else {
                const QChar l = inner[0].toLower();
                bool same = true;
                for (QChar ch : inner)
                    same = same && ch.toLower() == l;
                if (same && l == QLatin1Char('h'))
                    sec.toks.push_back({TokKind::ElapsedHour, {}, int(inner.size())});
                else if (same && l == QLatin1Char('m'))
                    sec.toks.push_back({TokKind::ElapsedMinute, {}, int(inner.size())});
                else if (same && l == QLatin1Char('s'))
                    sec.toks.push_back({TokKind::ElapsedSecond, {}, int(inner.size())});
            }
        } else if (c == QLatin1Char('0')) {
            sec.toks.push_back({TokKind::Digit0, {}});
            ++i;
        } else if (c == QLatin1Char('#')) {
            sec.toks.push_back({TokKind::DigitHash, {}});
            ++i;
        } else if (c == QLatin1Char('?')) {
            sec.toks.push_back({TokKind::DigitQ, {}});
            ++i;
        } else if (c == QLatin1Char('/') && !sec.toks.empty() && IsDigitTok(sec.toks.back().kind)) {
            sec.toks.push_back({TokKind::Slash, {}});
            ++i;
            if (i < n && s[i] >= QLatin1Char('1') && s[i] <= QLatin1Char('9')) {
                const qsizetype start = i;
                while (i < n && s[i].isDigit())
                    ++i;
                sec.toks.push_back({TokKind::Denominator, s.mid(start, i - start).toString()});
            }
        } else if (c == QLatin1Char('.')) {
            // fractional seconds: .0 .00 .000 right after seconds
            bool fraction = false;
            for (auto it = sec.toks.rbegin(); it != sec.toks.rend(); ++it) {
                if (it->kind == TokKind::Literal)
                    continue;
                fraction = it->kind == TokKind::Second || it->kind == TokKind::ElapsedSecond;
                break;
            }
            if (fraction && i + 1 < n && s[i + 1] == QLatin1Char('0')) {
                int k = 0;
                ++i;
                while (i < n && s[i] == QLatin1Char('0')) {
                    ++k;
                    ++i;
                }
                sec.toks.push_back({TokKind::SecondFraction, {}, k});
            } else {
                sec.toks.push_back({TokKind::Point, {}});
                ++i;
            }
        } else if (c == QLatin1Char(',')) {
            sec.toks.push_back({TokKind::Comma, {}});
            ++i;
        } else if (c == QLatin1Char('%')) {
            sec.toks.push_back({TokKind::Percent, {}});
            ++i;
        } else if ((u == 'e') && i + 1 < n && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
            sec.toks.push_back({TokKind::Exponent, QString(s[i + 1])});
            i += 2;
        } else if (c == QLatin1Char('@')) {
            sec.toks.push_back({TokKind::Text, {}});
            ++i;
        } else if (s.mid(i).startsWith(QLatin1String("General"), Qt::CaseInsensitive)) {
            sec.toks.push_back({TokKind::General, {}});
            i += 7;
        } else if (s.mid(i).startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive)) {
            sec.toks.push_back({TokKind::AmPm, s.mid(i, 5).toString()});
            i += 5;
        } else if (s.mid(i).startsWith(QLatin1String("A/P"), Qt::CaseInsensitive)) {
            sec.toks.push_back({TokKind::AmPm, s.mid(i, 3).toString()});
            i += 3;
        } else if (u == 'y' || u == 'm' || u == 'd' || u == 'h' || u == 's') {
            int k = 0;
            while (i < n && s[i].toLower().unicode() == u) {
                ++k;
                ++i;
            }
            const TokKind kind = u == 'y'   ? TokKind::Year
                                 : u == 'm' ? TokKind::M
                                 : u == 'd' ? TokKind::Day
                                 : u == 'h' ? TokKind::Hour
                                            : TokKind::Second;
            sec.toks.push_back({kind, {}, k});
        } else {
            lit(QString(c));
            ++i;
        }
    }
    sec.empty = sec.toks.empty();
    // Resolve m: minutes right after hours or right before seconds, months otherwise.
    for (size_t k = 0; k < sec.toks.size(); ++k) {
        if (sec.toks[k].kind != TokKind::M)
            continue;
        bool minute = false;
        for (size_t j = k; j-- > 0;) {
            const TokKind pk = sec.toks[j].kind;
            if (pk == TokKind::Literal)
                continue;
            minute = pk == TokKind::Hour || pk == TokKind::ElapsedHour;
            break;
        }
        for (size_t j = k + 1; !minute && j < sec.toks.size(); ++j) {
            const TokKind nk = sec.toks[j].kind;
            if (nk == TokKind::Literal)
                continue;
            minute = nk == TokKind::Second || nk == TokKind::ElapsedSecond;
            break;
        }
        sec.toks[k].kind = minute && sec.toks[k].count <= 2 ? TokKind::Minute : TokKind::Month;
    }
    for (const Tok& t : sec.toks) {
        sec.isDate = sec.isDate || IsDateTok(t.kind);
        sec.isText = sec.isText || t.kind == TokKind::Text;
        sec.isGeneral = sec.isGeneral || t.kind == TokKind::General;
        sec.isFraction = sec.isFraction || t.kind == TokKind::Slash;
    }
    if (!sec.isDate) {
        // Commas: between digit placeholders a thousands separator; after the last placeholder
        // of the integer part (or of the number) a scaling by 1000 each. Others are literal.
        int lastDigit = -1, point = -1;
        for (int k = 0; k < int(sec.toks.size()); ++k) {
            if (IsDigitTok(sec.toks[k].kind))
                lastDigit = k;
            if (sec.toks[k].kind == TokKind::Point && point < 0)
                point = k;
            if (sec.toks[k].kind == TokKind::Exponent)
                break;
        }
        for (int k = 0; k < int(sec.toks.size()); ++k) {
            Tok& t = sec.toks[k];
            if (t.kind == TokKind::Percent)
                ++sec.percents;
            if (t.kind != TokKind::Comma)
                continue;
            bool digitBefore = false, digitAfter = false;
            for (int j = k - 1; j >= 0 && !digitBefore; --j)
                digitBefore = IsDigitTok(sec.toks[j].kind);
            const int limit = point >= 0 ? point : int(sec.toks.size());
            for (int j = k + 1; j < limit && !digitAfter; ++j)
                digitAfter = IsDigitTok(sec.toks[j].kind);
            if (digitBefore && digitAfter && (point < 0 || k < point)) {
                sec.thousands = true;
                t.kind = TokKind::Literal;
                t.text.clear();
            } else if (digitBefore && !digitAfter && (k > lastDigit || (point >= 0 && k < point))) {
                ++sec.scaleCommas;
                t.kind = TokKind::Literal;
                t.text.clear();
            } else {
                t.kind = TokKind::Literal;
                t.text = QStringLiteral(",");
            }
        }
    }
    return sec;
}

std::shared_ptr<const ParsedFormat> Parse(const QString& format)
{
    thread_local QHash<QString, std::shared_ptr<const ParsedFormat>> cache;
    if (const auto it = cache.constFind(format); it != cache.constEnd())
        return it.value();
    auto parsed = std::make_shared<ParsedFormat>();
    QStringView s(format);
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i < s.size()) {
            if (s[i] == QLatin1Char('"'))
                quoted = !quoted;
            if (s[i] == QLatin1Char('\\') && !quoted) {
                ++i;
                continue;
            }
            if (s[i] != QLatin1Char(';') || quoted)
                continue;
        }
        parsed->sections.push_back(ParseSection(s.mid(start, i - start)));
        start = i + 1;
        if (parsed->sections.size() == 4)
            break;
    }
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(format, parsed);
    return parsed;
}

bool Matches(const Section& sec, double v)
{
    const QString& op = sec.condOp;
    const double c = sec.condValue;
    if (op == QLatin1String("<"))
        return v < c;
    if (op == QLatin1String("<="))
        return v <= c;
    if (op == QLatin1String(">"))
        return v > c;
    if (op == QLatin1String(">="))
        return v >= c;
    if (op == QLatin1String("<>"))
        return v != c;
    return v == c;
}

QString FormatNumberSection(const Section& sec, double v, const FormatSettings& st)
{
    // v is non-negative here; the sign is the caller's.
    for (int k = 0; k < sec.percents; ++k)
        v *= 100;
    for (int k = 0; k < sec.scaleCommas; ++k)
        v /= 1000;
    if (!std::isfinite(v)) // a percentage past the largest number
        return QStringLiteral("########");
    int intCount = 0, intZeros = 0, fracCount = 0, expCount = 0;
    bool seenPoint = false, seenExp = false, intHash = false;
    for (const Tok& t : sec.toks) {
        if (t.kind == TokKind::Point && !seenExp)
            seenPoint = true;
        else if (t.kind == TokKind::Exponent)
            seenExp = true;
        else if (IsDigitTok(t.kind)) {
            if (seenExp)
                ++expCount;
            else if (seenPoint)
                ++fracCount;
            else {
                ++intCount;
                intZeros += t.kind != TokKind::DigitHash;
                intHash = intHash || t.kind == TokKind::DigitHash;
            }
        }
    }
    int exponent = 0;
    if (seenExp && v != 0) {
        const int e = int(std::floor(std::log10(v)));
        if (intHash && intCount > 1)
            exponent = int(std::floor(double(e) / intCount)) * intCount;
        else
            exponent = e - (std::max(intZeros, 1) - 1);
        double mant = v / std::pow(10.0, exponent);
        const QString check = FixedText(mant, fracCount);
        if (!(intHash && intCount > 1) && check.section(QLatin1Char('.'), 0, 0).size() > std::max(intZeros, 1))
            ++exponent;
        v = v / std::pow(10.0, exponent);
    }
    const QString fixed = FixedText(v, fracCount);
    QString intDigits = fixed.section(QLatin1Char('.'), 0, 0);
    const QString fracDigits = fracCount > 0 ? fixed.section(QLatin1Char('.'), 1, 1) : QString();
    if (intDigits == QLatin1String("0"))
        intDigits.clear();

    // Integer part, right to left.
    int firstInt = -1, pointIdx = -1, expIdx = -1;
    for (int k = 0; k < int(sec.toks.size()); ++k) {
        const TokKind kd = sec.toks[k].kind;
        if (kd == TokKind::Exponent && expIdx < 0)
            expIdx = k;
        if (kd == TokKind::Point && pointIdx < 0 && expIdx < 0)
            pointIdx = k;
        if (IsDigitTok(kd) && firstInt < 0 && pointIdx < 0 && expIdx < 0)
            firstInt = k;
    }
    const int intEnd = pointIdx >= 0 ? pointIdx : (expIdx >= 0 ? expIdx : int(sec.toks.size()));
    QString out; // built reversed for the integer part
    int remaining = int(intDigits.size());
    int emitted = 0;
    auto emitDigit = [&](QChar d) {
        if (sec.thousands && emitted > 0 && emitted % 3 == 0)
            out += st.thousandsSeparator;
        out += d;
        ++emitted;
    };
    for (int k = intEnd - 1; k >= 0; --k) {
        const Tok& t = sec.toks[k];
        if (IsDigitTok(t.kind)) {
            if (k == firstInt && remaining > 0) {
                while (remaining > 0)
                    emitDigit(intDigits[--remaining]);
            } else if (remaining > 0) {
                emitDigit(intDigits[--remaining]);
            } else if (t.kind == TokKind::Digit0) {
                emitDigit(QLatin1Char('0'));
            } else if (t.kind == TokKind::DigitQ) {
                out += QLatin1Char(' ');
            }
        } else if (t.kind == TokKind::Literal) {
            QString r = t.text;
            std::reverse(r.begin(), r.end());
            out += r;
        } else if (t.kind == TokKind::Percent) {
            out += QLatin1Char('%');
        } else if (t.kind == TokKind::Text) {
            // "@" in a number section shows nothing
        } else if (t.kind == TokKind::General) {
            QString g = FormatGeneral(v, st);
            std::reverse(g.begin(), g.end());
            out += g;
        }
    }
    std::reverse(out.begin(), out.end());
    if (firstInt < 0 && !intDigits.isEmpty() && !sec.isGeneral) {
        // no integer placeholder: digits still show before the point
        out += intDigits;
    }
    // Fraction and exponent, left to right.
    int fracPos = 0;
    // how many fraction digits keep their place ('#' trailing zeros drop, '?' become spaces)
    int keep = fracCount;
    {
        int idx = fracCount;
        std::vector<TokKind> fracKinds;
        bool inFrac = false;
        for (int k = intEnd; k < int(sec.toks.size()); ++k) {
            if (k == pointIdx)
                inFrac = true;
            else if (sec.toks[k].kind == TokKind::Exponent)
                break;
            else if (inFrac && IsDigitTok(sec.toks[k].kind))
                fracKinds.push_back(sec.toks[k].kind);
        }
        while (idx > 0 && fracKinds[idx - 1] != TokKind::Digit0 && fracDigits[idx - 1] == QLatin1Char('0'))
            --idx;
        keep = idx;
    }
    bool afterExp = false;
    QString expDigits;
    int expPos = 0;
    for (int k = intEnd; k < int(sec.toks.size()); ++k) {
        const Tok& t = sec.toks[k];
        if (k == pointIdx) {
            out += st.decimalSeparator;
        } else if (t.kind == TokKind::Exponent) {
            afterExp = true;
            out += QLatin1Char('E');
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.text == QLatin1String("+"))
                out += QLatin1Char('+');
            expDigits = QString::number(std::abs(exponent));
            if (expDigits.size() < expCount)
                expDigits = QString(expCount - expDigits.size(), QLatin1Char('0')) + expDigits;
        } else if (IsDigitTok(t.kind)) {
            if (afterExp) {
                if (expPos == 0)
                    out += expDigits;
                ++expPos;
            } else {
                if (fracPos < keep)
                    out += fracDigits[fracPos];
                else if (t.kind == TokKind::DigitQ)
                    out += QLatin1Char(' ');
                ++fracPos;
            }
        } else if (t.kind == TokKind::Literal) {
            out += t.text;
        } else if (t.kind == TokKind::Percent) {
            out += QLatin1Char('%');
        }
    }
    return out;
}

// The fraction nearest to `v` (0 <= v) whose denominator is at most `maxDenominator`;
// ties go to the smaller denominator.
std::pair<double, int> NearestFraction(double v, int maxDenominator)
{
    double bestNumerator = std::round(v);
    int bestDenominator = 1;
    double bestError = std::fabs(v - bestNumerator);
    for (int d = 2; d <= maxDenominator && bestError > 0; ++d) {
        const double numerator = std::round(v * d);
        const double error = std::fabs(v - numerator / d);
        if (error < bestError - 1e-12) {
            bestNumerator = numerator;
            bestDenominator = d;
            bestError = error;
        }
    }
    return {bestNumerator, bestDenominator};
}

// "# ?/?", "?/?", "# ??/??", "# ?/16": an optional whole part, then a numerator and
// a denominator of at most as many digits as their placeholders (or the fixed one).
QString FormatFractionSection(const Section& sec, double v)
{
    const auto& toks = sec.toks;
    const int slash =
        int(std::find_if(toks.begin(), toks.end(), [](const Tok& t) { return t.kind == TokKind::Slash; }) -
            toks.begin());
    int numeratorStart = slash;
    while (numeratorStart > 0 && IsDigitTok(toks[size_t(numeratorStart - 1)].kind))
        --numeratorStart;
    bool hasWhole = false;
    for (int k = 0; k < numeratorStart; ++k)
        hasWhole = hasWhole || IsDigitTok(toks[size_t(k)].kind);
    int denominatorEnd = slash + 1;
    int denominatorDigits = 0;
    int fixedDenominator = 0;
    if (denominatorEnd < int(toks.size()) && toks[size_t(denominatorEnd)].kind == TokKind::Denominator) {
        fixedDenominator = toks[size_t(denominatorEnd)].text.toInt();
        ++denominatorEnd;
    } else {
        while (denominatorEnd < int(toks.size()) && IsDigitTok(toks[size_t(denominatorEnd)].kind)) {
            ++denominatorEnd;
            ++denominatorDigits;
        }
    }

    double whole = hasWhole ? std::floor(v) : 0;
    double numerator = 0;
    int denominator = 1;
    if (fixedDenominator > 0) {
        denominator = fixedDenominator;
        numerator = std::round((v - whole) * denominator);
    } else {
        const int maxDenominator = int(std::pow(10, std::min(std::max(denominatorDigits, 1), 7))) - 1;
        std::tie(numerator, denominator) = NearestFraction(v - whole, maxDenominator);
    }
    if (hasWhole && numerator >= denominator) {
        whole += 1;
        numerator -= denominator;
    }

    // The placeholders a number's digits leave free show '0', ' ' or nothing;
    // `alignRight` leaves the first ones free, else the last ones.
    auto fill = [](const QString& digits, const std::vector<TokKind>& placeholders, bool alignRight) {
        const size_t free = placeholders.size() > size_t(digits.size()) ? placeholders.size() - size_t(digits.size()) : 0;
        const size_t first = alignRight ? 0 : placeholders.size() - free;
        QString pad;
        for (size_t k = first; k < first + free; ++k) {
            if (placeholders[k] == TokKind::Digit0)
                pad += QLatin1Char('0');
            else if (placeholders[k] == TokKind::DigitQ)
                pad += QLatin1Char(' ');
        }
        return alignRight ? pad + digits : digits + pad;
    };
    auto kinds = [&](int from, int to) {
        std::vector<TokKind> result;
        for (int k = from; k < to; ++k)
            if (IsDigitTok(toks[size_t(k)].kind))
                result.push_back(toks[size_t(k)].kind);
        return result;
    };
    const bool fractionShown = numerator != 0 || !hasWhole;
    QString out;
    if (hasWhole) {
        const auto wholeKinds = kinds(0, numeratorStart);
        QString digits = QString::number(whole, 'f', 0);
        if (whole == 0 && fractionShown)
            digits.clear();
        QString wholeText = fill(digits, wholeKinds, true);
        if (wholeText.isEmpty() && !fractionShown)
            wholeText = QStringLiteral("0");
        // literals between the whole part's placeholders and the numerator stay in place
        int lastWholeDigit = -1;
        for (int k = 0; k < numeratorStart; ++k)
            if (IsDigitTok(toks[size_t(k)].kind))
                lastWholeDigit = k;
        for (int k = 0; k < numeratorStart; ++k) {
            if (k == lastWholeDigit)
                out += wholeText;
            else if (toks[size_t(k)].kind == TokKind::Literal)
                out += toks[size_t(k)].text;
        }
    }
    QString fraction = fill(QString::number(numerator, 'f', 0), kinds(numeratorStart, slash), true) +
                       QLatin1Char('/') +
                       (fixedDenominator > 0
                            ? QString::number(fixedDenominator)
                            : fill(QString::number(denominator), kinds(slash + 1, denominatorEnd), false));
    if (!fractionShown)
        fraction = QString(fraction.size(), QLatin1Char(' '));
    out += fraction;
    for (int k = denominatorEnd; k < int(toks.size()); ++k)
        if (toks[size_t(k)].kind == TokKind::Literal)
            out += toks[size_t(k)].text;
    return out;
}

QString FormatDateSection(const Section& sec, double v, const FormatSettings& st)
{
    if (v < 0 || v > 2958465.99999)
        return QStringLiteral("########");
    int fracDigits = 0;
    bool ampm = false;
    for (const Tok& t : sec.toks) {
        if (t.kind == TokKind::SecondFraction)
            fracDigits = std::max(fracDigits, t.count);
        ampm = ampm || t.kind == TokKind::AmPm;
    }
    // round to what is shown
    const double unit = 86400.0 * std::pow(10.0, fracDigits);
    v = std::round(v * unit) / unit;
    const QDate date = SerialToDate(v);
    int h = 0, mi = 0, se = 0, ms = 0;
    SerialToTime(v, h, mi, se, ms);
    const double totalSeconds = std::round(v * 86400.0 * std::pow(10.0, fracDigits)) / std::pow(10.0, fracDigits);
    auto pad = [](qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); };
    QString out;
    for (const Tok& t : sec.toks) {
        switch (t.kind) {
        case TokKind::Year:
            out += t.count <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        case TokKind::Month:
            if (t.count == 1)
                out += QString::number(date.month());
            else if (t.count == 2)
                out += pad(date.month(), 2);
            else if (t.count == 3)
                out += st.monthNames.value(date.month() - 1).left(3);
            else if (t.count == 5)
                out += st.monthNames.value(date.month() - 1).left(1);
            else
                out += st.monthNames.value(date.month() - 1);
            break;
        case TokKind::Day:
            if (t.count == 1)
                out += QString::number(date.day());
            else if (t.count == 2)
                out += pad(date.day(), 2);
            else if (t.count == 3)
                out += st.dayNames.value(date.dayOfWeek() % 7).left(3);
            else
                out += st.dayNames.value(date.dayOfWeek() % 7);
            break;
        case TokKind::Hour: {
            int hh = h;
            if (ampm) {
                hh = h % 12;
                if (hh == 0)
                    hh = 12;
            }
            out += t.count >= 2 ? pad(hh, 2) : QString::number(hh);
            break;
        }
        case TokKind::Minute: out += t.count >= 2 ? pad(mi, 2) : QString::number(mi); break;
        case TokKind::Second: out += t.count >= 2 ? pad(se, 2) : QString::number(se); break;
        case TokKind::ElapsedHour: out += pad(qint64(std::floor(totalSeconds / 3600)), t.count); break;
        case TokKind::ElapsedMinute: out += pad(qint64(std::floor(totalSeconds / 60)), t.count); break;
        case TokKind::ElapsedSecond: out += pad(qint64(std::floor(totalSeconds)), t.count); break;
        case TokKind::SecondFraction:
            out += st.decimalSeparator + pad(ms, 3).left(t.count);
            break;
        case TokKind::AmPm: {
            const bool pm = h >= 12;
            if (t.text.size() == 5)
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            else
                out += pm ? t.text.mid(2, 1) : t.text.left(1);
            break;
        }
        case TokKind::Literal: out += t.text; break;
        case TokKind::Point: out += st.decimalSeparator; break;
        case TokKind::Comma: out += QLatin1Char(','); break;
        case TokKind::Percent: out += QLatin1Char('%'); break;
        case TokKind::Digit0: out += QLatin1Char('0'); break;
        default: break;
        }
    }
    return out;
}

QString FormatTextSection(const Section& sec, const QString& text)
{
    QString out;
    for (const Tok& t : sec.toks) {
        if (t.kind == TokKind::Text)
            out += text;
        else if (t.kind == TokKind::Literal)
            out += t.text;
    }
    return out;
}

// Whether a number section shows `magnitude` with no digit but zeros, as 0.004 at two decimals.
bool ShowsAsZero(const Section& sec, double magnitude, const FormatSettings& st)
{
    if (sec.empty || sec.isDate || sec.isFraction ||
        std::none_of(sec.toks.begin(), sec.toks.end(), [](const Tok& t) { return IsDigitTok(t.kind); }))
        return false;
    const QString body = FormatNumberSection(sec, magnitude, st);
    return std::none_of(body.begin(), body.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
}

} // namespace

QString FormatGeneral(double v, const FormatSettings& st)
{
    if (!std::isfinite(v))
        return ErrorText(CellError::Num);
    if (v == 0)
        return QStringLiteral("0");
    const bool neg = v < 0;
    const double a = std::fabs(v);
    QString body;
    const int e = int(std::floor(std::log10(a)));
    if (e >= 11 || e < -9) {
        int exp = e;
        double mant = a / std::pow(10.0, exp);
        QString m = FixedText(mant, 5);
        if (m.startsWith(QLatin1String("10"))) {
            ++exp;
            m = FixedText(a / std::pow(10.0, exp), 5);
        }
        while (m.endsWith(QLatin1Char('0')))
            m.chop(1);
        if (m.endsWith(QLatin1Char('.')))
            m.chop(1);
        body = m + (exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
               QStringLiteral("%1").arg(std::abs(exp), 2, 10, QLatin1Char('0'));
    } else {
        const int intDigits = std::max(1, e + 1);
        const int decimals = std::max(0, 10 - intDigits);
        body = FixedText(a, decimals);
        if (body.contains(QLatin1Char('.'))) {
            while (body.endsWith(QLatin1Char('0')))
                body.chop(1);
            if (body.endsWith(QLatin1Char('.')))
                body.chop(1);
        }
    }
    if (body == QLatin1String("0"))
        return body;
    return LocalizePoint(neg ? QLatin1Char('-') + body : body, st);
}

bool IsDateFormat(const QString& format)
{
    const auto parsed = Parse(format);
    return !parsed->sections.empty() && parsed->sections.front().isDate;
}

bool IsNumberOnlyFormat(const QString& format)
{
    const auto parsed = Parse(format);
    const auto& secs = parsed->sections;
    if (secs.empty() || secs.size() >= 4)
        return false;
    for (const Section& sec : secs)
        if (sec.isText || sec.isGeneral)
            return false;
    const Section& first = secs.front();
    return first.isDate ||
           std::any_of(first.toks.begin(), first.toks.end(), [](const Tok& tok) { return IsDigitTok(tok.kind); });
}

FormattedText FormatValue(const Value& value, const QString& format, const FormatSettings& st)
{
    FormattedText result;
    switch (value.type()) {
    case Value::Type::Empty: return result;
    case Value::Type::Boolean:
        result.text = value.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return result;
    case Value::Type::Error: result.text = ErrorText(value.asError()); return result;
    case Value::Type::Text: {
        const auto parsed = Parse(format);
        const auto& secs = parsed->sections;
        const Section* sec = nullptr;
        if (secs.size() >= 4)
            sec = &secs[3];
        else
            for (const Section& s : secs)
                if (s.isText)
                    sec = &s;
        if (!sec) {
            result.text = value.asText();
            return result;
        }
        result.text = FormatTextSection(*sec, value.asText());
        result.colorIndex = sec->colorIndex;
        return result;
    }
    case Value::Type::Number: break;
    }
    double v = value.asNumber();
    if (!std::isfinite(v)) {
        result.text = ErrorText(CellError::Num);
        return result;
    }
    const auto parsed = Parse(format);
    const auto& secs = parsed->sections;
    if (secs.empty() || (secs.size() == 1 && (secs[0].empty || secs[0].isGeneral) && !secs[0].colorIndex &&
                         secs[0].toks.size() <= 1)) {
        result.text = FormatGeneral(v, st);
        return result;
    }
    // Choose the section.
    const Section* sec = &secs[0];
    bool absolute = false; // the section shows the magnitude; no automatic minus sign
    const bool conditional = secs[0].hasCondition || (secs.size() > 1 && secs[1].hasCondition);
    if (conditional) {
        if (secs[0].hasCondition ? Matches(secs[0], v) : v >= 0) {
            sec = &secs[0];
        } else if (secs.size() > 1 && (!secs[1].hasCondition || Matches(secs[1], v)) &&
                   !(secs.size() > 2 && !secs[1].hasCondition && v >= 0)) {
            sec = &secs[1];
        } else if (secs.size() > 2 && !secs[2].isText) {
            sec = &secs[2];
        } else {
            result.text = QStringLiteral("########");
            return result;
        }
        absolute = sec->hasCondition && (sec->condOp.startsWith(QLatin1Char('<')) && sec->condValue <= 0);
    } else {
        int count = int(secs.size());
        while (count > 1 && secs[count - 1].isText && count == 4)
            --count;
        if (v < 0 && count >= 2 && ShowsAsZero(secs[1], -v, st)) {
            v = 0; // "-0.00" would show a sign on nothing
            sec = count >= 3 ? &secs[2] : &secs[0];
        } else if (v < 0 && count >= 2) {
            sec = &secs[1];
            absolute = true;
        } else if (v == 0 && count >= 3) {
            sec = &secs[2];
        } else if (secs[0].isText && count == 1) {
            result.text = FormatGeneral(v, st);
            return result;
        }
    }
    result.colorIndex = sec->colorIndex;
    if (sec->empty) {
        return result;
    }
    QString body;
    if (sec->isDate) {
        body = FormatDateSection(*sec, absolute ? std::fabs(v) : v, st);
        result.text = body;
        return result;
    }
    bool anyDigit = false;
    for (const Tok& t : sec->toks)
        anyDigit = anyDigit || IsDigitTok(t.kind) || t.kind == TokKind::General;
    if (!anyDigit) {
        // literal-only section
        for (const Tok& t : sec->toks)
            if (t.kind == TokKind::Literal)
                body += t.text;
            else if (t.kind == TokKind::Percent)
                body += QLatin1Char('%');
        result.text = (v < 0 && !absolute ? QStringLiteral("-") : QString()) + body;
        return result;
    }
    body = sec->isFraction ? FormatFractionSection(*sec, std::fabs(v)) : FormatNumberSection(*sec, std::fabs(v), st);
    if (v < 0 && !absolute) {
        // no minus sign when the shown value rounds to zero
        bool nonZero = false;
        for (QChar c : body)
            nonZero = nonZero || (c.isDigit() && c != QLatin1Char('0'));
        if (nonZero)
            body.prepend(QLatin1Char('-'));
    }
    result.text = body;
    return result;
}

} // namespace sheet
