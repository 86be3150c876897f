/*
 * Turns a list of article records into a line-based text file and back, and builds the
 * fixed-column head that group records carry in front of their description. The format is purely
 * positional: a title, the count, then a fixed run of lines per record, so the writer's value
 * order and the reader's line numbers must change together. Numbers of the file go out with the
 * decimal separator held in startup::G() and come back through startup::ParseLocalNumber, while
 * quantities in a group head keep a dot.
 */
#include "transfer/TransferFile.h"

#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace transfer {

namespace {

constexpr int TransferDescriptionSize = 255;
constexpr int TransferCommentSize = 250;
constexpr int TransferLabelSize = 40;
constexpr int GroupHeadFieldSize = 10;
constexpr int GroupHeadBaseSize = 80;

// One text line: no double quote (the minute reader quotes its texts with
// them) and no line break (it would shift every line after it).
QString TransferTextLine(const QString& text, int size = -1)
{
    QString line = startup::ReplaceQuotesWithApostrophes(text);
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    // The cut comes after the removals, so it counts only characters that reach the file; a
    // negative size leaves the line uncut.
    return size < 0 ? line : line.left(size);
}

int TransferWholeNumber(const QString& line)
{
    const double value = startup::ParseLocalNumber(line);
    // The clamp keeps the rounded value inside int, and the finite test comes first because a NaN
    // would pass through the clamp. Halves round away from zero: a parsed 2.5 gives 3.
    return std::isfinite(value) ? int(std::lround(std::clamp(value, -1e9, 1e9))) : 0;
}

double TransferDouble(const QString& line)
{
    const double value = startup::ParseLocalNumber(line);
    return std::isfinite(value) ? value : 0;
}

} // namespace

QString TransferFilePath()
{
    return startup::G().TempFolder + QLatin1String(TransferFileName);
}

QString TransferNumberText(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Ten decimals, rounded as the C locale writes them, whatever the user's
    // locale, without the zeros that end them; a blank before a value not
    // below zero and after every value.
    char digits[400];
    // One character stays free in front for the leading blank and one behind for the trailing one.
    // The largest double has 309 digits before its point, so with sign, point and ten decimals it
    // still fits.
    char* begin = digits + 1;
    char* end = std::to_chars(begin, digits + sizeof digits - 1, value, std::chars_format::fixed, 10).ptr;
    // The point stops this loop, so zeros of the whole part survive: 100 is written
    // "100.0000000000", shrinks to "100." and then loses its point.
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    // A tiny negative such as -0.00000000001 rounds to "-0.0000000000" and is trimmed to "-0"; it
    // must read as plain zero.
    if (end - begin == 2 && begin[0] == '-' && begin[1] == '0')
        ++begin;
    // The second test serves that same case: the value is still below zero, but its text is now
    // "0" and needs the blank.
    if (value >= 0 || (end - begin == 1 && *begin == '0'))
        *--begin = ' ';
    *end++ = ' ';
    const char* const point = std::find(begin, end, '.');
    if (point == end)
        return QString::fromLatin1(begin, end - begin);
    // Only the point is exchanged, so with a comma as separator 1.5 becomes " 1,5 ".
    const QString& separator = startup::G().DecimalSeparator;
    QString text;
    text.reserve((end - begin) + separator.size());
    text.append(QLatin1String(begin, point)).append(separator).append(QLatin1String(point + 1, end));
    return text;
}

QString GroupRecordHead(double quantity, int directory, const QString& baseFile, const QString& description)
{
    // A quantity too long even without decimals comes back empty and leaves the ten columns blank.
    return GroupRecordHead(GroupQuantityText(quantity, 3), directory, baseFile, description);
}

QString GroupRecordHead(const QString& quantity, int directory, const QString& baseFile, const QString& description)
{
    // The reader takes the directory's digits from columns 12 and 13.
    return quantity.leftJustified(GroupHeadFieldSize, u' ', true) +
           (QLatin1Char(' ') + QString::number(directory)).leftJustified(GroupHeadFieldSize, u' ', true) +
           baseFile.leftJustified(GroupHeadBaseSize, u' ', true) + description;
}

QString GroupQuantityText(double quantity, int decimals)
{
    if (!std::isfinite(quantity))
        quantity = 0;
    // Decimals are given up one at a time until the text fits: 1234567.891 takes 11 characters
    // with three decimals, so "1234567.89" is returned.
    for (int d = decimals; d >= 0; --d) {
        QString text = QLocale::c().toString(quantity, 'f', d);
        if (text.size() <= GroupHeadFieldSize)
            return text;
    }
    return {};
}

bool WriteTransferFile(const QString& path, const std::vector<TransferArticle>& records, TransferLayout layout)
{
    // In the group layout the description already begins with the head, so the limit grows from
    // 255 to 355 and the description proper keeps its 255 characters.
    const int firstLineSize =
        TransferDescriptionSize + (layout == TransferLayout::Group ? 2 * GroupHeadFieldSize + GroupHeadBaseSize : 0);
    QString text;
    const auto line = [&text](const QString& value) {
        text += value;
        text += QLatin1String("\r\n");
    };
    line(QLatin1String(TransferFileTitle));
    line(TransferNumberText(double(records.size())));
    for (const TransferArticle& a : records) {
        // This list must hold exactly TransferRecordLines values, in the order ReadTransferFile
        // takes them as line(1) to line(21); nothing checks this at compile time.
        for (const QString& value : {TransferTextLine(a.description, firstLineSize),
                                     TransferTextLine(a.reference),
                                     TransferTextLine(a.family),
                                     TransferTextLine(a.userField),
                                     TransferTextLine(a.supplier),
                                     TransferTextLine(a.unit),
                                     TransferTextLine(a.currency),
                                     TransferNumberText(a.supplyKind),
                                     TransferNumberText(a.workTime),
                                     TransferNumberText(a.labourKind),
                                     TransferNumberText(a.unitPrice),
                                     TransferNumberText(a.discount),
                                     TransferNumberText(a.baseDate),
                                     TransferNumberText(a.articleDate),
                                     TransferNumberText(a.quantity),
                                     TransferNumberText(a.forcedPrice),
                                     TransferTextLine(a.sourceLabel, TransferLabelSize),
                                     TransferTextLine(a.documentFile),
                                     TransferTextLine(a.workbookFile),
                                     TransferTextLine(a.comment, TransferCommentSize),
                                     TransferTextLine(a.extras)})
            line(value);
    }
    // The file is read back at once and removed: it goes through its
    // temporary file but is not forced to disk.
    const QByteArray bytes = text.toUtf8();
    const QString temp = path + QStringLiteral(".tmp");
    QFile file(temp);
    // A short write or a failed flush counts as failure, so a truncated file is not renamed into
    // place.
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // Until this rename the file at path is untouched, so a failed write leaves the earlier one as
    // it was.
    if (written && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile::remove(temp);
    return false;
}

std::optional<std::vector<TransferArticle>> ReadTransferFile(const QString& path)
{
    const std::optional<QStringList> lines = startup::ReadTextLines(path);
    if (!lines)
        return std::nullopt;
    std::vector<TransferArticle> records;
    // A file without a second line, or with a negative or unreadable count, gives an empty list,
    // which differs from the nullopt of a file that could not be read.
    const int count = lines->size() > 1 ? std::max(0, TransferWholeNumber(lines->at(1))) : 0;
    for (int r = 0; r < count; ++r) {
        // Record r = 1 starts at index 23, after title, count and 21 lines. The product is taken
        // in qsizetype because a count of up to 1e9 times 21 would overflow int.
        const qsizetype first = 2 + qsizetype(r) * TransferRecordLines;
        // This also bounds a count larger than the lines present.
        if (first + TransferRecordLines > lines->size())
            break;
        // Numbered from 1 within the record.
        const auto line = [&](int n) { return lines->at(first + n - 1); };
        TransferArticle a;
        a.description = line(1);
        a.reference = line(2);
        a.family = line(3);
        a.userField = line(4);
        a.supplier = line(5);
        a.unit = line(6);
        a.currency = line(7).trimmed();
        a.supplyKind = TransferWholeNumber(line(8));
        a.workTime = TransferDouble(line(9));
        a.labourKind = TransferWholeNumber(line(10));
        a.unitPrice = TransferDouble(line(11));
        a.discount = TransferDouble(line(12));
        a.baseDate = TransferDouble(line(13));
        a.articleDate = TransferDouble(line(14));
        a.quantity = TransferDouble(line(15));
        a.forcedPrice = TransferDouble(line(16));
        a.sourceLabel = line(17);
        a.documentFile = line(18);
        a.workbookFile = line(19);
        a.comment = line(20);
        a.extras = line(21);
        records.push_back(std::move(a));
    }
    return records;
}

} // namespace transfer
