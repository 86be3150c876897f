/*
 * Reads and writes the numbering settings of a base and works out the next quotation number from
 * them. A proposal expands the codes in the prefix, collects the counters of the existing numbers
 * that begin with the result, picks the next counter and pads it with zeros. Nothing is reserved
 * or stored by a proposal. Because the expanded prefix selects the numbers that count, a prefix
 * carrying the month starts a new series each month.
 */
#include "management/QuotationNumbering.h"

#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <set>

namespace management {

namespace {

// Replaces the first `code` of `block` by `value`; true when there was one.
bool ReplaceFirst(QString& block, const QString& code, const QString& value)
{
    const qsizetype at = block.indexOf(code);
    if (at < 0)
        return false;
    block.replace(at, code.size(), value);
    return true;
}

// On 5 March 2024 with user "Dupont", "YYMM-LL" becomes "2403-Du"; a name shorter than the run is
// filled up with "X". "YYYY" must be tried before "YY", which would otherwise take its first half.
// The name goes in last and the loop stops at the longest run, so letters of the name are not
// themselves taken for codes.
QString ExpandBlock(QString block, const QDate& today, const QString& userName)
{
    ReplaceFirst(block, QStringLiteral("DD"), today.toString(QStringLiteral("dd")));
    ReplaceFirst(block, QStringLiteral("MM"), today.toString(QStringLiteral("MM")));
    if (!ReplaceFirst(block, QStringLiteral("YYYY"), today.toString(QStringLiteral("yyyy"))))
        ReplaceFirst(block, QStringLiteral("YY"), today.toString(QStringLiteral("yy")));
    const QString padded = userName + QString(10, QLatin1Char('X'));
    for (int run = 10; run >= 1; --run)
        if (ReplaceFirst(block, QString(run, QLatin1Char('L')), padded.left(run)))
            break;
    return block;
}

// The counter after `prefix` in `number`: up to 8 digits; nothing when they do not convert.
std::optional<int> CounterOf(const QString& number, const QString& prefix)
{
    if (!number.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    // Eight digits keep the value at 99999999 at most, well within an int.
    const QString digits = number.mid(prefix.size(), 8).trimmed();
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    if (!allDigits.match(digits).hasMatch())
        return std::nullopt;
    return digits.toInt();
}

} // namespace

NumberingSettings DefaultNumbering()
{
    NumberingSettings settings;
    settings.prefix = startup::Text(2193);
    settings.digits = 4;
    settings.firstNumber = 1;
    settings.editable = true;
    settings.afterHighest = true;
    return settings;
}

QString NumberingFilePath(const QString& basePath)
{
    return basePath.left(basePath.size() - 3) + QStringLiteral("tr2");
}

int CheckedDigits(int digits)
{
    return digits < 2 || digits > 7 ? 5 : digits;
}

std::optional<NumberingSettings> ReadNumberingFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream stream(&file);
    QStringList lines;
    while (!stream.atEnd() && lines.size() < 7)
        lines << stream.readLine();
    if (lines.size() < 6)
        return std::nullopt;
    const auto whole = [&](int line) { return lines.value(line - 1).trimmed().toInt(); };
    NumberingSettings settings;
    settings.firstFlag = whole(1) != 0;
    // The prefix is the one line taken untrimmed, so blanks at its ends remain part of it.
    settings.prefix = lines[1];
    settings.digits = CheckedDigits(whole(3));
    settings.firstNumber = whole(4);
    settings.editable = whole(5) != 0;
    settings.afterHighest = whole(6) == 1;
    // A file of six lines is accepted: the missing seventh reads as an empty text, hence 0, and
    // duplicates are not refused.
    settings.duplicatesRefused = whole(7) != 0;
    return settings;
}

bool WriteNumberingFile(const QString& path, const NumberingSettings& settings, QString* error)
{
    const auto flag = [](bool on) { return QString::number(on ? 1 : 0); };
    // The order of the lines is the format, since ReadNumberingFile finds each value by its
    // position.
    const QStringList lines{settings.firstFlag ? QStringLiteral("-1") : QStringLiteral("0"),
                            settings.prefix,
                            QString::number(settings.digits),
                            QString::number(settings.firstNumber),
                            flag(settings.editable),
                            flag(settings.afterHighest),
                            flag(settings.duplicatesRefused)};
    startup::FileFailure failure;
    if (startup::WriteTextLines(path, lines, {}, &failure))
        return true;
    if (error)
        *error = failure.description;
    return false;
}

QString ExpandPrefix(const QString& prefix, const QDate& today, const QString& userName)
{
    QString expanded;
    const QStringList pieces = prefix.split(QLatin1Char('\\'));
    // Odd pieces lie between two backslashes; a last piece without its closing one is plain text.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // "A\YY\B" splits into three pieces and the middle one is expanded; "A\YY" gives two, so
        // its last piece stays as the text "YY".
        const bool block = i % 2 == 1 && i + 1 < pieces.size();
        expanded += block ? ExpandBlock(pieces[i], today, userName) : pieces[i];
    }
    return expanded;
}

int ProposedCounter(const QStringList& numbers, const QString& expandedPrefix, const NumberingSettings& settings)
{
    // The set sorts the counters and drops duplicates. The search for a gap needs both, as it
    // stops at the first value that differs from the expected one. With 1, 2 and 5 used and a
    // first number of 1, the highest mode gives 6 and the other 3.
    std::set<int> used;
    for (const QString& number : numbers)
        if (const std::optional<int> counter = CounterOf(number.trimmed(), expandedPrefix))
            used.insert(*counter);
    const int start = std::max(settings.firstNumber, 1);
    if (settings.afterHighest)
        return used.empty() ? start : std::max(*used.rbegin() + 1, start);
    int counter = start;
    for (auto it = used.lower_bound(start); it != used.end() && *it == counter; ++it)
        ++counter;
    return counter;
}

QString FormatQuotationNumber(const QString& expandedPrefix, int counter, int digits)
{
    // The padding is a minimum width: with four digits 7 gives "0007" and 12345 stays whole. The
    // prefix is joined outside arg(), so a "%1" in it is not replaced.
    return expandedPrefix + QStringLiteral("%1").arg(counter, CheckedDigits(digits), 10, QLatin1Char('0'));
}

QString ProposeQuotationNumber(const dao::Database& base, const NumberingSettings& settings, const QDate& today,
                               const QString& userName)
{
    const QString prefix = ExpandPrefix(settings.prefix, today, userName);
    QStringList numbers;
    dao::Recordset quotations =
        base.OpenRecordset(QStringLiteral("SELECT [QUO-QuotationNumber] FROM Quotation"), {}, dao::dbOpenSnapshot);
    for (; !quotations.EOF_(); quotations.MoveNext())
        numbers << quotations(0).Value().toString();
    quotations.Close();
    return FormatQuotationNumber(prefix, ProposedCounter(numbers, prefix, settings), settings.digits);
}

} // namespace management
