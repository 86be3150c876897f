// Delimited text read into the first sheet of a workbook.
#include "platform/sheet/Entry.h"
#include "platform/sheet/files/FileAccess.h"
#include "platform/sheet/files/Files.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

namespace sheet {

namespace {

// Strict UTF-8 is tried before the code page because a code page turns any byte into some
// character and so could not reveal a wrong guess. A byte order mark settles the matter: the rest
// is then read as UTF-8 even if it holds malformed sequences.
QString Decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // not UTF-8: the Windows Latin code page
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes)
        text += Cp1252Char(static_cast<unsigned char>(c));
    return text;
}

// Counts candidates outside quotes, up to the first '\n' only. A doubled quote flips the state
// twice and so leaves it unchanged.
QChar GuessSeparator(const QString& text, QChar decimal)
{
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    int best = -1;
    QChar sep = DefaultCsvSeparator(decimal);
    for (QChar c : {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')}) {
        bool quoted = false;
        int n = 0;
        for (QChar x : firstLine) {
            if (x == QLatin1Char('"'))
                quoted = !quoted;
            else if (x == c && !quoted)
                ++n;
        }
        // Ties keep the earlier candidate: "a;b,c" has one of each and gives ';'. With no
        // candidate found, the default stays.
        if (n > best && n > 0) {
            best = n;
            sep = c;
        }
    }
    return sep;
}

} // namespace

// Where the comma is the decimal separator, 1,5 would otherwise split into two fields.
QChar DefaultCsvSeparator(QChar decimalSeparator)
{
    return decimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
}

// Cells go into a workbook of its own that the target adopts last, so an error thrown while
// reading leaves the target's cells as they were.
void ReadCsv(Workbook& target, const QString& path, QChar separator)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(ErrFileUnreadable, QCoreApplication::translate("sheet", "Cannot open %1: %2").arg(path, file.errorString()));
    const QString text = Decode(file.readAll());
    Workbook wb;
    VtsAccess::BeginLoad(wb);
    // Must precede the parsing: the separator guess and ParseEntry both read these settings.
    VtsAccess::SetSettings(wb, target.formatSettings());
    const FormatSettings& st = wb.formatSettings();
    if (separator.isNull())
        separator = GuessSeparator(text, st.decimalSeparator);
    Sheet& sh = wb.sheet(1);
    int row = 1, col = 1;
    QString field;
    bool quoted = false, wasQuoted = false;
    bool any = false;
    auto flush = [&] {
        if (row > MaxRows || col > MaxCols)
            throw Error(ErrFileUnreadable, QStringLiteral("%1 does not fit in a sheet").arg(path));
        if (!field.isEmpty()) {
            QString format;
            // Quotes keep a field as text: "12" in quotes is not parsed as an entry, while a bare
            // 12 is.
            Value v = wasQuoted ? Value::text(field) : ParseEntry(field, st, &format);
            std::uint32_t fmt = 0;
            if (!format.isEmpty()) {
                CellFormat cf;
                cf.numberFormat = format;
                fmt = wb.formats().intern(cf);
            }
            VtsAccess::SetCell(sh, row, col, v, QString(), fmt);
        }
        field.clear();
        wasQuoted = false;
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Within quotes, separators and line breaks belong to the field, and a doubled quote
        // yields one: "a""b" reads as a"b.
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens only at the start of a field, so the one in 5" is an ordinary character.
        if (c == QLatin1Char('"') && field.isEmpty() && !any) {
            quoted = wasQuoted = any = true;
        } else if (c == separator) {
            flush();
            ++col;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one break; taken separately, they would put an empty row after each
            // line.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            flush();
            ++row;
            col = 1;
        } else {
            field += c;
            any = true;
        }
    }
    // Stores the last field when the text does not end in a line break.
    flush();
    VtsAccess::EndLoad(wb, false);
    VtsAccess::Adopt(target, wb);
}

} // namespace sheet
