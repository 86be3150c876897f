// Delimited text written from one sheet of a workbook.
#include "platform/sheet/Entry.h"
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/Files.h"
#include "platform/sheet/Workbook.h"

#include <QSaveFile>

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

} // namespace

void WriteCsv(const Workbook& workbook, const QString& path, const CsvOptions& options)
{
    const Sheet& sheet = workbook.sheet(options.sheet ? options.sheet : workbook.currentSheet());
    const FormatSettings& settings = workbook.formatSettings();
    const QChar separator =
        options.separator.isNull() ? DefaultCsvSeparator(settings.decimalSeparator) : options.separator;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write("\xEF\xBB\xBF");
    const int lastRow = sheet.lastRow(), lastCol = sheet.lastCol();
    QString line;
    int row = 1, col = 1;
    // closes rows up to `untilRow`, padding each with separators to the last column
    const auto endRows = [&](int untilRow) {
        for (; row < untilRow; ++row, col = 1) {
            for (; col < lastCol; ++col)
                line += separator;
            line += QLatin1String("\r\n");
            file.write(line.toUtf8());
            line.clear();
        }
    };
    sheet.visitCells(Range{1, 1, lastRow, lastCol}, [&](int r, const Cell& cell) {
        endRows(r);
        for (; col < cell.col; ++col)
            line += separator;
        if (options.asShown) {
            AppendCsvField(line, sheet.text(r, cell.col), separator, false);
        } else {
            const QString text = Evaluator::ToText(cell.value, settings);
            // a text that would read back as a number, date or error keeps its quotes
            const bool keepText = cell.value.isText() && !ParseEntry(text, settings).isText();
            AppendCsvField(line, text, separator, keepText);
        }
    });
    if (lastRow > 0)
        endRows(lastRow + 1);
    if (!file.commit())
        throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace sheet
