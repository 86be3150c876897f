// Workbook files: our own .VTS format, .xlsx (written with libxlsxwriter, read with a
// small reader over libzip and QXmlStreamReader) and delimited text.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace sheet {

class Sheet;
class Workbook;
struct Range;

// .VTS: versioned, compressed; keeps everything the model holds.
void WriteVts(const Workbook& workbook, const QString& path);
void ReadVts(Workbook& workbook, const QString& path);
bool IsVtsFile(const QString& path);

void WriteXlsx(const Workbook& workbook, const QString& path);
void ReadXlsx(Workbook& workbook, const QString& path);

// Delimited text into the first sheet; `separator` 0 guesses among ";", "," and tab.
// Fields are read as typed entries (numbers with the workbook's decimal separator, dates ...).
void ReadCsv(Workbook& workbook, const QString& path, QChar separator = QChar());
// The separator of delimited text when none is given: ";" where the decimal separator is ",", else ",".
QChar DefaultCsvSeparator(QChar decimalSeparator);

struct CsvOptions {
    int sheet = 0;       // 0: the current sheet
    QChar separator;     // null: DefaultCsvSeparator of the workbook's decimal separator
    bool asShown = true; // texts as shown through the number formats, else values as typed
};
// Rows 1 to the last used row, columns 1 to the last used column, in UTF-8 with CR LF lines.
// Fields holding the separator, a quote or a line break are quoted; with raw values, so is a
// text that would read back as something else.
void WriteCsv(const Workbook& workbook, const QString& path, const CsvOptions& options = {});
// The texts of a range as shown, delimited the same way, one line ("\n") per row.
QString DelimitedText(const Sheet& sheet, const Range& range, QChar separator);

// .xls workbooks are read by converting them to .xlsx with LibreOffice, run headless in a
// private temporary folder. Error(ErrNoConverter) when the program is not installed.
void ReadXls(Workbook& workbook, const QString& path);
// The converting program: set by the application from its settings; by default "soffice"
// found on the search path (empty when there is none). An empty setting restores that.
QString XlsConverterProgram();
void SetXlsConverterProgram(const QString& program);
// The converter's arguments for `source`, written into `outputFolder` with its own profile in
// `profileFolder`.
QStringList XlsConversionArguments(const QString& source, const QString& outputFolder, const QString& profileFolder);

} // namespace sheet
