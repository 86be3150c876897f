// Delimited text written from one sheet of a workbook.
#include "platform/sheet/Entry.h"
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Workbook.h"

#include <QSaveFile>

#include <functional>

namespace sheet {

namespace {

// The field as written: quoted when it holds the separator, a quote or a line break, or when
// `quote` asks for it.
void AppendCsvField(QString& line, const QString& text, QChar separator, bool quote)
{
    quote = quote || text.contains(separator) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
            text.contains(QLatin1Char('\r'));
    if (!quote) {
        line += text;
        return;
    }
    line += QLatin1Char('"');
    line += QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    line += QLatin1Char('"');
}

// Hands each line of a range (from its first row and column) to `emit`, line break included.
void EmitDelimitedLines(const Sheet& sheet, const Range& range, QChar separator, bool asShown, QLatin1String lineEnd,
                        const std::function<void(const QString&)>& emit)
{
    const FormatSettings& settings = sheet.workbook().formatSettings();
    QString line;
    int row = range.row1, col = range.col1;
    // closes rows up to `untilRow`, padding each with separators to the last column
    const auto endRows = [&](int untilRow) {
        for (; row < untilRow; ++row, col = range.col1) {
            for (; col < range.col2; ++col)
                line += separator;
            line += lineEnd;
            emit(line);
            line.clear();
        }
    };
    sheet.visitCells(range, [&](int r, const Cell& cell) {
        endRows(r);
        for (; col < cell.col; ++col)
            line += separator;
        if (asShown) {
            AppendCsvField(line, sheet.text(r, cell.col), separator, false);
        } else {
            const QString text = Evaluator::ToText(cell.value, settings);
            // a text that would read back as a number, date or error keeps its quotes
            const bool keepText = cell.value.isText() && !ParseEntry(text, settings).isText();
            AppendCsvField(line, text, separator, keepText);
        }
    });
    endRows(range.row2 + 1);
}

} // namespace

QString DelimitedText(const Sheet& sheet, const Range& range, QChar separator)
{
    QString text;
    EmitDelimitedLines(sheet, range, separator, true, QLatin1String("\n"), [&](const QString& line) { text += line; });
    return text;
}

void WriteCsv(const Workbook& workbook, const QString& path, const CsvOptions& options)
{
    const Sheet& sheet = workbook.sheet(options.sheet ? options.sheet : workbook.currentSheet());
    const QChar separator = options.separator.isNull() ? DefaultCsvSeparator(workbook.formatSettings().decimalSeparator)
                                                       : options.separator;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write("\xEF\xBB\xBF");
    if (sheet.lastRow() > 0)
        EmitDelimitedLines(sheet, Range{1, 1, sheet.lastRow(), sheet.lastCol()}, separator, options.asShown,
                           QLatin1String("\r\n"), [&](const QString& line) { file.write(line.toUtf8()); });
    if (!file.commit())
        throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace sheet
